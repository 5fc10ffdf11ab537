// The tick thread: every ten seconds it tells the main window's page the time has come to look
// at calendars, announces a focus deadline that has passed, and hands the reminder step to the
// event loop.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "host/shell.hpp"
#include "host/time_cells.hpp"

namespace sorvik::app {

class Ticker {
 public:
  // `on_main` runs on the event loop after each tick's events. `now_ms` reads the clock.
  Ticker(host::Shell& shell, host::TimeCells& cells, std::function<void()> on_main,
         std::chrono::milliseconds interval = std::chrono::seconds(10),
         std::function<std::uint64_t()> now_ms = host::unix_millis_now);
  // Wakes the thread and waits for it.
  ~Ticker();
  Ticker(const Ticker&) = delete;
  Ticker& operator=(const Ticker&) = delete;

  // One pass, as the thread makes it; false once the event loop is gone.
  bool pass();

 private:
  void run();
  host::Shell& shell_;
  host::TimeCells& cells_;
  std::function<void()> on_main_;
  std::chrono::milliseconds interval_;
  std::function<std::uint64_t()> now_ms_;
  std::mutex lock_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace sorvik::app
