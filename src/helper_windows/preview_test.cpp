/*
 * Checks the reminder popup against FakeShell: how it is made, when it accepts a sample, how its
 * answers reach the main window and where it appears. The popup's page is played by calling
 * preview_ready, and the end of its process by destroying the window. Many of the tests turn on
 * the order of those two, since a popup that has not reported ready refuses samples. Timers fire
 * when a test says so, so no test really waits.
 */
#include <gtest/gtest.h>

#include "helper_windows/fake_shell.hpp"
#include "json/json.hpp"

namespace sorvik::windows {
namespace {

using testing::FakeShell;
using Event = FakeShell::Event;

// Dereferences the result without a check, so it is for literals known to be valid JSON.
json::Value parse(std::string_view text) { return *json::parse(text); }

TEST(PreviewWindow, MadeHiddenAndClear) {
  FakeShell shell;
  ASSERT_TRUE(create_preview_window(shell));
  const auto* w = shell.win.find("kest-preview");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->spec.title, "Sorvik · Напоминание");
  EXPECT_EQ(std::pair(w->spec.width, w->spec.height), std::pair(416, 284));
  EXPECT_TRUE(w->spec.transparent && w->spec.skip_taskbar);
  EXPECT_FALSE(w->spec.always_on_top || w->spec.decorations || w->spec.resizable || w->spec.visible ||
               w->spec.focus_on_map);
  // The popup goes with the main window through the handler that create_preview_window attached.
  shell.win.destroy("main");
  EXPECT_FALSE(shell.win.exists("kest-preview"));
  EXPECT_EQ(create_preview_window(shell).error(), "Нет главного окна");
}

TEST(PreviewSample, OnlyFromTheMainWindowOnceThePopupListens) {
  FakeShell shell;
  shell.set_up();
  const auto sample = parse(R"({"title": "Позвонить"})");
  const std::string loading(kPreviewLoading);
  // set_up has made the popup, but its page has not reported yet.
  EXPECT_EQ(send_reminder_sample(shell, "main", sample, false).error(), loading);
  EXPECT_EQ(preview_ready(shell, "main").error(), std::string(kPreviewOnly));
  ASSERT_TRUE(preview_ready(shell, "kest-preview"));
  // Even with the popup ready a wrong caller hears "loading", because send_reminder_sample has a
  // single text for its refusals.
  EXPECT_EQ(send_reminder_sample(shell, "quick", sample, false).error(), loading);
  ASSERT_TRUE(send_reminder_sample(shell, "main", sample, true));
  // Comparing the whole list also proves that the three refused calls emitted nothing.
  EXPECT_EQ(shell.events, (std::vector<Event>{{"kest-preview", "kest-sample", R"([{"title":"Позвонить"},true])"}}));
  // Its page ended: a new popup is made, which must say again that it listens.
  shell.win.destroy("kest-preview");
  // The refused call itself makes the new popup, which is why the window exists on the next line
  // although the sample was not taken.
  EXPECT_EQ(send_reminder_sample(shell, "main", sample, false).error(), loading);
  EXPECT_TRUE(shell.win.exists("kest-preview"));
  ASSERT_TRUE(preview_ready(shell, "kest-preview"));
  EXPECT_TRUE(send_reminder_sample(shell, "main", sample, false));
}

// What a call waiting for the popup's page hears, by what happens to the page.
TEST(PreviewSample, ACallRightAfterStartWaitsForThePopupsPage) {
  enum class Then { ready, timeout, stale_timer_then_ready };
  const struct {
    Then then;
    bool waited_for_ready;  // the call ran only once the page said it listens
  } cases[] = {{Then::ready, true}, {Then::timeout, false}, {Then::stale_timer_then_ready, true}};
  for (const auto& c : cases) {
    FakeShell shell;
    shell.set_up();
    shell.win.timers_on = true;
    const auto sample = parse(R"({"title": "Проверка"})");
    std::vector<std::string> answers;
    // Asks as a real caller would: the sample is sent from inside the waiting call, so the answer
    // shows whether the page was ready when the call ran.
    auto ask = [&] {
      when_preview_ready(shell, [&] {
        auto sent = send_reminder_sample(shell, "main", sample, false);
        answers.push_back(sent ? "sent" : sent.error());
      });
    };
    if (c.then == Then::stale_timer_then_ready) {
      // An earlier wait ended by the page; its timer must not cut the next one short.
      ask();
      ASSERT_TRUE(preview_ready(shell, "kest-preview"));
      shell.win.destroy("kest-preview");  // its page process ended: a new popup must load again
      answers.clear();
      ask();
      // The first timer belongs to the round that the page ended, the second to the wait now
      // running. Erasing the second leaves the stale one alone to fire; its round number no longer
      // matches, so the waiting call must stay unanswered.
      ASSERT_EQ(shell.win.timers.size(), 2u);
      shell.win.timers.erase(shell.win.timers.begin() + 1);
      shell.win.fire_timers();
      EXPECT_TRUE(answers.empty());
      ASSERT_TRUE(preview_ready(shell, "kest-preview"));
    } else {
      ask();
      ask();  // two presses, one wait
      // The page start is asked for on each call, but the timer is set just once, by the call that
      // found the list empty.
      EXPECT_EQ(shell.win.started, (std::vector<std::string>{"kest-preview", "kest-preview"}));
      ASSERT_EQ(shell.win.timers.size(), 1u);
      EXPECT_EQ(shell.win.timers.front().first, kPreviewWaitMs);
      EXPECT_TRUE(answers.empty()) << "nothing answered while the page loads";
      // Both branches release the two waiting calls. After the timer Ready is still false, so
      // their samples are refused as loading.
      if (c.then == Then::ready) ASSERT_TRUE(preview_ready(shell, "kest-preview"));
      else shell.win.fire_timers();
    }
    const std::string want = c.waited_for_ready ? "sent" : std::string(kPreviewLoading);
    // Two presses give two answers. The stale timer case expects one, because the answer of its
    // first wait was cleared.
    EXPECT_EQ(answers, (std::vector<std::string>(c.then == Then::stale_timer_then_ready ? 1 : 2, want)));
    // Once ready, a call runs at once.
    if (c.waited_for_ready) {
      answers.clear();
      ask();
      EXPECT_EQ(answers, std::vector<std::string>{"sent"});
    }
  }
}

TEST(PreviewSample, NoticesOfferedToThePopupFirst) {
  const auto banner = parse(R"({"kind": "task", "title": "Сдать отчёт"})");
  FakeShell shell;
  // Before the set-up there is no popup to take it.
  EXPECT_FALSE(offer_to_popup(shell.states(), banner));
  shell.set_up();
  // The popup exists now but does not listen yet, so the offer is still declined.
  EXPECT_FALSE(offer_to_popup(shell.states(), banner));
  ASSERT_TRUE(preview_ready(shell, "kest-preview"));
  EXPECT_TRUE(offer_to_popup(shell.states(), banner));
  EXPECT_EQ(shell.events.back(),
            (Event{"kest-preview", "kest-sample", R"([{"kind":"task","title":"Сдать отчёт"},false])"}));
  // Destroying the main window clears the shell pointer in Helpers, so the offer stops there
  // without looking for a window.
  shell.win.destroy("main");
  EXPECT_FALSE(offer_to_popup(shell.states(), banner));
}

// Covers both routes to the main window and whether it comes forward. The second row has "care" as
// null beside "minutes": care still wins and the null is passed on. In the "board" row the keys
// come out in another order than they went in, so the expected text follows the writer, not the
// input.
TEST(PreviewOpen, CareAnswersAndActions) {
  struct Case {
    const char* action;
    std::vector<Event> events;
    bool main_forward;
  };
  const Case cases[] = {
      {R"({"care": 2})", {{"main", "care-response", "2"}}, false},
      {R"({"care": null, "minutes": 5})", {{"main", "care-response", "null"}}, false},
      {R"({"minutes": 10, "task": "t"})", {{"main", "kest-open", R"({"minutes":10,"task":"t"})"}}, false},
      {R"({"focusAction": "rest"})", {{"main", "kest-open", R"({"focusAction":"rest"})"}}, false},
      {R"({"task": "t", "board": "b"})", {{"main", "kest-open", R"({"board":"b","task":"t"})"}}, true},
      {R"("open")", {{"main", "kest-open", R"("open")"}}, true},
  };
  for (const Case& c : cases) {
    FakeShell shell;
    shell.set_up();
    ASSERT_TRUE(preview_open(shell, "kest-preview", parse(c.action))) << c.action;
    EXPECT_EQ(shell.events, c.events) << c.action;
    EXPECT_EQ(shell.win.find("main")->presented, c.main_forward ? 1 : 0) << c.action;
  }
  FakeShell shell;
  shell.set_up();
  EXPECT_EQ(preview_open(shell, "main", parse("{}")).error(), std::string(kPreviewOnly));
  // Takes the main window away without its destroyed handler, so the popup remains and the call
  // gets as far as the main window check.
  shell.win.wins.erase("main");
  EXPECT_EQ(preview_open(shell, "kest-preview", parse("{}")).error(), "Нет главного окна");
}

// The region is the same in the first and last rows although the places differ, since it is
// relative to the popup. In the third row y = 80 + 2080 - 568 = 1592. The last work area, 300
// wide, is narrower than the popup's 416, so the popup keeps the area's left edge at 20.
TEST(PreviewPopup, ShapedAndPlacedInTheCornerOfTheWorkArea) {
  struct Case {
    double scale;
    host::PixelRect work_area, at;
    std::vector<host::PixelRect> region;
  };
  const Case cases[] = {
      {1, {0, 0, 1920, 1040}, {1504, 756, 416, 284}, {{0, 91, 416, 193}, {278, 0, 138, 130}}},
      {1.5, {0, 0, 2880, 1560}, {2256, 1134, 624, 426}, {{0, 137, 624, 289}, {417, 0, 207, 195}}},
      {2, {0, 80, 3840, 2080}, {3008, 1592, 832, 568}, {{0, 182, 832, 386}, {556, 0, 276, 260}}},
      {1, {20, 0, 300, 1040}, {20, 756, 416, 284}, {{0, 91, 416, 193}, {278, 0, 138, 130}}},
  };
  for (const Case& c : cases) {
    FakeShell shell;
    shell.set_up();
    shell.win.monitor = host::Windows::Monitor{c.work_area, c.scale};
    ASSERT_TRUE(show_popup(shell)) << c.scale;
    const auto* w = shell.win.find("kest-preview");
    EXPECT_TRUE(w->visible);
    EXPECT_EQ(std::tie(w->placed.x, w->placed.y, w->placed.w, w->placed.h), std::tie(c.at.x, c.at.y, c.at.w, c.at.h));
    ASSERT_EQ(w->region.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i)
      EXPECT_EQ(std::tie(w->region[i].x, w->region[i].y, w->region[i].w, w->region[i].h),
                std::tie(c.region[i].x, c.region[i].y, c.region[i].w, c.region[i].h));
    // The keyboard stays with the window in front.
    EXPECT_NE(shell.win.front, shell.win.handle("kest-preview"));
    ASSERT_TRUE(hide_popup(shell, "kest-preview"));
    EXPECT_FALSE(shell.win.visible("kest-preview"));
  }
}

TEST(PreviewPopup, Failures) {
  FakeShell shell;
  shell.set_up();
  shell.win.shape_fails = true;
  EXPECT_EQ(show_popup(shell).error(), std::string(kNoShape));
  // Still hidden, which holds because the region is set before the popup is placed and shown.
  EXPECT_FALSE(shell.win.visible("kest-preview"));
  shell.win.shape_fails = false;
  shell.win.monitor.reset();
  EXPECT_EQ(show_popup(shell).error(), std::string(kNoMonitor));
  shell.win.wins.erase("main");
  // The monitor is still missing as well, so this also pins that the main window is checked first.
  EXPECT_EQ(show_popup(shell).error(), "Нет главного окна");
  EXPECT_EQ(hide_popup(shell, "main").error(), std::string(kPreviewOnly));
}

}  // namespace
}  // namespace sorvik::windows
