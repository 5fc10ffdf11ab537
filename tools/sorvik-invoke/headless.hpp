// The shell of the command runner: no windows, an event loop on the thread that reads the input,
// a few worker threads for blocking work, and events and answers printed as JSON lines.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "commands/states.hpp"
#include "host/shell.hpp"
#include "host/worker_pool.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::invoke {

class HeadlessShell final : public host::Shell {
 public:
  explicit HeadlessShell(std::FILE* out);
  ~HeadlessShell() override;
  HeadlessShell(const HeadlessShell&) = delete;
  HeadlessShell& operator=(const HeadlessShell&) = delete;

  // Every label counts as a window: the event is printed with the label it was sent to.
  bool emit(std::string_view label, std::string_view event, std::string json) override;
  void emit_all(std::string_view event, std::string json) override;
  bool post_to_main(std::function<void()> work) override;
  void spawn_blocking(std::function<void()> work) override;
  host::ManagedStates& states() override { return states_; }

  // Event-loop thread only: one line of output, flushed.
  void print(std::string_view line);
  // Runs posted work on this (the event-loop) thread until `done` holds.
  void pump_until(const std::function<bool()>& done);
  // Runs posted work until no worker is busy and nothing is queued; later posts fail.
  void finish();

 private:
  std::FILE* out_;
  std::thread::id main_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  int busy_ = 0;
  bool closed_ = false;
  host::ManagedStates states_;
  // Last, so that its threads end before what their work uses.
  host::WorkerPool pool_{4};
};

struct Options {
  std::string window{identity::kMainLabel};
};

// Reads calls from `in` until its end and prints one line per call (and per event) to `out`.
// Returns 0, or 2 after a line that is no call (told on standard error).
int run(std::FILE* in, std::FILE* out, const Options& options);

}  // namespace sorvik::invoke
