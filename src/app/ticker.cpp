/*
 * Runs a background thread that waits out one interval at a time and then makes a pass with the
 * lock released. A pass sends its events first and then hands the reminder step to the event loop;
 * when that hand-over fails, the thread ends. The destructor sets the stop flag under the lock,
 * wakes the thread and joins it.
 */
#include "app/ticker.hpp"

#include <charconv>

#include "sorvik/identity.hpp"

namespace sorvik::app {

Ticker::Ticker(host::Shell& shell, host::TimeCells& cells, std::function<void()> on_main,
               std::chrono::milliseconds interval, std::function<std::uint64_t()> now_ms)
    : shell_(shell), cells_(cells), on_main_(std::move(on_main)), interval_(interval), now_ms_(std::move(now_ms)) {
  // The thread is the last member declared, so everything run() reads is already built here.
  thread_ = std::thread([this] { run(); });
}

Ticker::~Ticker() {
  {
    std::lock_guard g(lock_);
    stop_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool Ticker::pass() {
  shell_.emit(identity::kMainLabel, "calendar-tick", "null");
  if (auto deadline = cells_.take_passed_deadline(now_ms_())) {
    char digits[24];
    auto end = std::to_chars(digits, digits + sizeof digits, *deadline).ptr;
    shell_.emit(identity::kMainLabel, "focus-due", std::string(digits, end));
  }
  return shell_.post_to_main(on_main_);
}

void Ticker::run() {
  std::unique_lock g(lock_);
  for (;;) {
    // True means stop_ is set, even if it was set before the wait began; a timeout gives false and
    // leads to a pass.
    if (wake_.wait_for(g, interval_, [this] { return stop_; })) return;
    // Released so that the destructor can set stop_ during a pass.
    g.unlock();
    bool posted = pass();
    g.lock();
    if (!posted) return;
  }
}

}  // namespace sorvik::app
