#include "app/ticker.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

#include "commands/states.hpp"

namespace sorvik::app {
namespace {

// Records what the tick thread sends; the event loop is gone once `open` is false.
class RecordingShell final : public host::Shell {
 public:
  RecordingShell() { commands::register_states(states_, std::nullopt); }
  bool emit(std::string_view label, std::string_view event, std::string json) override {
    std::lock_guard g(lock);
    events.push_back(std::string(label) + " " + std::string(event) + " " + json);
    return open;
  }
  void emit_all(std::string_view event, std::string json) override { emit("*", event, std::move(json)); }
  bool post_to_main(std::function<void()> work) override {
    if (!open) return false;
    work();
    return true;
  }
  void spawn_blocking(std::function<void()> work) override { work(); }
  host::ManagedStates& states() override { return states_; }

  std::mutex lock;
  std::vector<std::string> events;
  std::atomic<bool> open{true};

 private:
  host::ManagedStates states_;
};

TEST(Ticker, EachPassTellsTheTimeAndHandsOverTheStep) {
  RecordingShell shell;
  host::TimeCells cells;
  std::uint64_t now = 5000;
  int steps = 0;
  // A long interval: only the passes made here run.
  Ticker t(
      shell, cells, [&] { ++steps; }, std::chrono::hours(1), [&] { return now; });

  EXPECT_TRUE(t.pass());
  cells.focus_deadline.store(4000);  // already past
  EXPECT_TRUE(t.pass());
  EXPECT_TRUE(t.pass());  // announced once only
  cells.focus_deadline.store(9000);
  EXPECT_TRUE(t.pass());  // not yet
  now = 9000;
  EXPECT_TRUE(t.pass());
  cells.focus_deadline.store(0);
  EXPECT_TRUE(t.pass());
  EXPECT_EQ(steps, 6);
  std::vector<std::string> want;
  for (int i = 0; i < 6; ++i) {
    want.push_back("main calendar-tick null");
    if (i == 1) want.push_back("main focus-due 4000");
    if (i == 4) want.push_back("main focus-due 9000");
  }
  EXPECT_EQ(shell.events, want);
  EXPECT_EQ(cells.focus_deadline.load(), 0u);
}

TEST(Ticker, TheThreadTicksAndEndsWithTheEventLoop) {
  RecordingShell shell;
  host::TimeCells cells;
  std::promise<void> three;
  std::atomic<int> steps{0};
  {
    Ticker t(
        shell, cells,
        [&] {
          if (++steps == 3) {
            shell.open = false;  // the loop ends: the next hand-over fails and the thread stops
            three.set_value();
          }
        },
        std::chrono::milliseconds(5));
    ASSERT_EQ(three.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
  }  // joins: the thread has ended, or ends at once
  EXPECT_EQ(steps.load(), 3);
}

TEST(Ticker, StopsAtOnceWhenDropped) {
  RecordingShell shell;
  host::TimeCells cells;
  auto start = std::chrono::steady_clock::now();
  {
    Ticker t(
        shell, cells, [] {}, std::chrono::hours(1));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(shell.events.empty());
}

}  // namespace
}  // namespace sorvik::app
