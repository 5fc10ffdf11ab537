/*
 * Runs Studio through whole shots against a window shell that only records what it is asked to do,
 * with a capture that returns a fixed three-byte frame. Blocking work is queued until a test calls
 * run_later, so a test can look at the studio before and after a spare window is made; answers to
 * a handed frame can be held back in the same way. Destroying a window calls back into release, as
 * ShotWindows::create demands, so closing a window also ends its shot. Pin clamping and message
 * routing are checked as free functions, without a studio.
 */
#include "shot/studio.hpp"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace sorvik::shot {
namespace {

struct FakeWindows : ShotWindows {
  // Must be set before the first destroy, which dereferences it; the fixture's SetUp does that.
  Studio* studio = nullptr;
  std::map<std::string, bool> open;  // label -> shown
  std::vector<std::string> log;
  bool fail_create = false, fail_present = false;
  std::optional<ScreenRect> placed;
  std::vector<std::function<void()>> later;
  // How a page takes a frame handed to it: refused at once (no extension), or answered later.
  bool answer_later = false;
  // Kept in the order the frames were handed over, and not removed once called, so answers[1]
  // belongs to the second handover of a test.
  std::vector<std::function<void(bool)>> answers;

  bool exists(std::string_view l) override { return open.count(std::string(l)) != 0; }
  void focus(std::string_view l) override { log.push_back("focus " + std::string(l)); }
  void destroy(std::string_view l) override {
    log.push_back("destroy " + std::string(l));
    open.erase(std::string(l));
    // The window is erased first, so a studio that asks exists during the release already finds it
    // gone.
    studio->release(l, *this);
  }
  Result<void> create(std::string_view l) override {
    // A failed create leaves neither a log line nor a window behind.
    if (fail_create) return unexpected(std::string("нет окна"));
    log.push_back("create " + std::string(l));
    open[std::string(l)] = false;
    return {};
  }
  Result<void> emit(std::string_view l, std::string_view e, std::string json) override {
    log.push_back(std::string(e) + " " + std::string(l) + " " + json);
    return {};
  }
  bool present(std::string_view l, ScreenRect r) override {
    if (fail_present) return false;
    placed = r;
    open[std::string(l)] = true;
    return true;
  }
  void spawn_blocking(std::function<void()> w) override { later.push_back(std::move(w)); }
  void hand_frame(std::string_view l, const Bytes& frame, std::function<void(bool)> done) override {
    log.push_back("hand " + std::string(l) + " " + std::to_string(frame.size()) + " bytes");
    // The refusal in the else branch runs inside the hand_frame call itself, so the studio must
    // not hold a lock here that its own answer handler takes.
    if (answer_later) answers.push_back(std::move(done));
    else done(false);
  }
  void run_later() {
    // The queue is moved out before it runs, because work may queue more work, and growing the
    // vector while looping over it would invalidate the loop. Anything queued meanwhile waits for
    // the next run_later.
    auto work = std::move(later);
    later.clear();
    for (auto& w : work) w();
  }
};

// The negative left edge stands for a desktop that starts left of the origin, so a test notices
// when coordinates are not offset by the bounds.
Result<Captured> fake_capture(std::string_view) { return Captured{{-100, 0, 1920, 1080}, Bytes{1, 2, 3}}; }

struct StudioTest : ::testing::Test {
  Studio studio;
  FakeWindows windows;
  void SetUp() override { windows.studio = &studio; }
};

// Without arm there is no spare, so start creates the window itself. The log holds no hand or
// shot-ready line: a window made for the shot asks for its frame on its own. The request from
// "main" must not use the frame up, since the next one still gets it.
TEST_F(StudioTest, WithoutSpareTheShotMakesItsWindowAndHandsTheFrameOnce) {
  ASSERT_TRUE(studio.start("area", fake_capture, windows));
  EXPECT_EQ(studio.shot_label(), "shot-1");
  EXPECT_EQ(windows.log, (std::vector<std::string>{"create shot-1"}));
  EXPECT_EQ(studio.take_frame("main"), Bytes{});
  EXPECT_EQ(studio.take_frame("shot-1"), (Bytes{1, 2, 3}));
  EXPECT_EQ(studio.take_frame("shot-1"), Bytes{});
  // A second start while the window is open only focuses it.
  ASSERT_TRUE(studio.start(
      "all",
      [](std::string_view) -> Result<Captured> {
        // With a shot under way, start has to return before it captures; reaching this line fails
        // the test.
        ADD_FAILURE();
        return Captured{};
      },
      windows));
  EXPECT_EQ(windows.log.back(), "focus shot-1");
}

TEST_F(StudioTest, SpareWindowGetsTheFrameByEvent) {
  studio.arm(windows);
  // arm only queues the work, so the spare appears after this call.
  windows.run_later();
  EXPECT_EQ(studio.spare_label(), "shot-1");
  ASSERT_TRUE(studio.start("window", fake_capture, windows));
  EXPECT_EQ(studio.spare_label(), std::nullopt);
  // Its page could not take the frame in shared memory: it is told to fetch it.
  EXPECT_EQ(windows.log, (std::vector<std::string>{"create shot-1", "hand shot-1 3 bytes", "shot-ready shot-1 null"}));
  EXPECT_EQ(studio.take_frame("shot-1"), (Bytes{1, 2, 3}));
  // Closing the shot prepares the next spare with a new number.
  windows.destroy("shot-1");
  // The shot ends at once through destroy and release, while its replacement is only queued until
  // run_later.
  EXPECT_EQ(studio.shot_label(), std::nullopt);
  windows.run_later();
  EXPECT_EQ(studio.spare_label(), "shot-2");
}

TEST_F(StudioTest, SparePageTakesTheFrameHandedToIt) {
  windows.answer_later = true;
  studio.arm(windows);
  windows.run_later();
  ASSERT_TRUE(studio.start("area", fake_capture, windows));
  ASSERT_EQ(windows.answers.size(), 1u);
  // While it is on its way the page cannot fetch it a second time.
  EXPECT_EQ(studio.take_frame("shot-1"), Bytes{});
  // Once the page took the frame the studio sends no shot-ready and has nothing left to fetch, but
  // the shot itself stays in progress until its window goes.
  windows.answers[0](true);
  EXPECT_EQ(windows.log, (std::vector<std::string>{"create shot-1", "hand shot-1 3 bytes"}));
  EXPECT_EQ(studio.take_frame("shot-1"), Bytes{});
  EXPECT_EQ(studio.shot_label(), "shot-1");
}

TEST_F(StudioTest, FrameRefusedLateIsFetchedUnlessTheShotEnded) {
  windows.answer_later = true;
  studio.arm(windows);
  windows.run_later();
  ASSERT_TRUE(studio.start("area", fake_capture, windows));
  // A late refusal makes the frame fetchable again, and shot-ready tells the page to ask for it.
  windows.answers[0](false);
  EXPECT_EQ(windows.log.back(), "shot-ready shot-1 null");
  EXPECT_EQ(studio.take_frame("shot-1"), (Bytes{1, 2, 3}));

  // The window went while its page was being handed the frame: nothing is announced to it.
  windows.destroy("shot-1");
  windows.run_later();
  ASSERT_TRUE(studio.start("area", fake_capture, windows));
  // The first answer belongs to shot-1 and was already used; the second is the one for shot-2.
  ASSERT_EQ(windows.answers.size(), 2u);
  windows.destroy("shot-2");
  windows.answers[1](false);
  // The destroy line stays last because the late answer finds its shot ended. The next spare
  // cannot add a line either, since its work is still queued.
  EXPECT_EQ(windows.log.back(), "destroy shot-2");
  EXPECT_EQ(studio.take_frame("shot-2"), Bytes{});
}

// Each start takes a new number even when it fails, so the three attempts here are shot-1, shot-2
// and shot-3.
TEST_F(StudioTest, FailuresReleaseTheShot) {
  auto r = studio.start(
      "area", [](std::string_view) -> Result<Captured> { return unexpected(std::string(kTooLarge)); }, windows);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), kTooLarge);
  EXPECT_EQ(studio.shot_label(), std::nullopt);
  // The window went away while the capture ran.
  auto cancelled = studio.start(
      "area",
      [&](std::string_view) -> Result<Captured> {
        // Calling release from inside the capture also shows that start holds no studio lock while
        // it captures; with a plain mutex this line would otherwise hang.
        studio.release("shot-2", windows);
        return fake_capture("area");
      },
      windows);
  ASSERT_FALSE(cancelled);
  EXPECT_EQ(cancelled.error(), kCancelled);
  EXPECT_EQ(studio.shot_label(), std::nullopt);
  windows.fail_create = true;
  auto no_window = studio.start("area", fake_capture, windows);
  EXPECT_EQ(no_window.error(), "нет окна");
  EXPECT_EQ(studio.shot_label(), std::nullopt);
  EXPECT_EQ(studio.take_frame("shot-3"), Bytes{});
}

// present accepts only the label of the shot in progress: it fails before any start and for the
// foreign label shot-9.
TEST_F(StudioTest, PresentPlacesAndPins) {
  EXPECT_EQ(studio.present("shot-1", std::nullopt, windows).error(), kNoShot);
  ASSERT_TRUE(studio.start("area", fake_capture, windows));
  EXPECT_EQ(studio.present("shot-9", std::nullopt, windows).error(), kNoShot);
  ASSERT_TRUE(studio.present("shot-1", std::nullopt, windows));
  EXPECT_EQ(*windows.placed, (ScreenRect{-100, 0, 1920, 1080}));
  ASSERT_TRUE(studio.present("shot-1", std::array<std::int32_t, 4>{-50, 20, 10, 5000}, windows));
  // Left -50 is clamped to 0, which gives x -100; top 20 stays. Width 10 is raised to 100, and
  // height 5000 is cut to 4096, which may still exceed the capture's 1080.
  EXPECT_EQ(*windows.placed, (ScreenRect{-100, 20, 100, 4096}));
  // A pinned picture stays open on its own and frees the studio.
  EXPECT_EQ(studio.shot_label(), std::nullopt);
  EXPECT_EQ(studio.present("shot-1", std::nullopt, windows).error(), kNoShot);
}

TEST_F(StudioTest, PresentBeforeTheFrameExists) {
  // While the capture runs the bounds are empty: nothing to place a window in.
  ASSERT_FALSE(studio.start(
      "area",
      [&](std::string_view) -> Result<Captured> {
        // The label is already the current one here, but no frame is stored yet, so present
        // answers as if there were no shot.
        EXPECT_EQ(studio.present("shot-1", std::array<std::int32_t, 4>{0, 0, 300, 200}, windows).error(), kNoShot);
        return unexpected(std::string("x"));
      },
      windows));
  windows.fail_present = true;
  ASSERT_TRUE(studio.start("area", fake_capture, windows));
  // The failed capture used up shot-1, so this shot is shot-2. Its frame exists, and the error now
  // tells of the window and not of a missing shot.
  EXPECT_EQ(studio.present("shot-2", std::nullopt, windows).error(), kPresentFailed);
}

TEST(StudioPin, Clamps) {
  ScreenRect b{-1920, 0, 1920, 1080};
  // The pin's corner is kept on the last pixel inside: 5000 becomes 1919, and -1920 + 1919 is -1.
  // The size is not cut at the capture's edge.
  EXPECT_EQ(pin_target(b, std::array<std::int32_t, 4>{5000, 0, 300, 200}), (ScreenRect{-1, 0, 300, 200}));
  // The corner becomes -1920 + 10 = -1910 and 1079; width 99999 is cut to 4096 and height 1 raised
  // to 64.
  EXPECT_EQ(pin_target(b, std::array<std::int32_t, 4>{10, 2000, 99999, 1}), (ScreenRect{-1910, 1079, 4096, 64}));
}

// The spare's work was queued before disarm, so it still creates its window, then finds spares
// unwanted and destroys it instead of keeping it.
TEST_F(StudioTest, DisarmedSpareDestroysItsWindow) {
  studio.arm(windows);
  studio.disarm();
  windows.run_later();
  EXPECT_EQ(studio.spare_label(), std::nullopt);
  EXPECT_EQ(windows.log, (std::vector<std::string>{"create shot-1", "destroy shot-1"}));
}

TEST(ShotMessage, Routes) {
  EXPECT_EQ(route_shot_message("main", "shot-3", "[1]")->label, "shot-3");
  EXPECT_EQ(route_shot_message("main", "shot-3", "[1]")->payload, "[1]");
  // A shot window's message goes to main whatever target it names, here "quick", and is wrapped
  // with its sender's label so that main can tell the shots apart.
  auto up = route_shot_message("shot-3", "quick", R"({"a":1})");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->label, "main");
  EXPECT_EQ(up->payload, R"({"source":"shot-3","payload":{"a":1}})");
  // Main may address shot windows only, and a window that is neither main nor a shot may not send
  // at all.
  EXPECT_FALSE(route_shot_message("main", "quick", "null"));
  EXPECT_FALSE(route_shot_message("quick", "shot-1", "null"));
}

}  // namespace
}  // namespace sorvik::shot
