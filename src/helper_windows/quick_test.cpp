/*
 * Drives the quick window through its life against a fake shell: creation, showing, hiding, its
 * system-wide shortcut and the messages passed between it and the main window. A test hands a
 * FakeShell to the functions under test, then reads what the fake recorded: the windows, the
 * window in front, the held keys, the call logs and the sent events. A new fake already has a main
 * window, and the tests that show the window or set a shortcut call set_up() first. Window handles
 * such as 7, 8 and 9 stand for windows of other programs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "helper_windows/fake_shell.hpp"
#include "json/json.hpp"

namespace sorvik::windows {
namespace {

using testing::FakeShell;

// Follows the shortcut's own text in the refusal, hence the leading space.
const std::string kTaken = " занято или недоступно. Выберите другое сочетание в настройках.";

TEST(QuickWindow, MadeHiddenUnderItsLabel) {
  FakeShell shell;
  ASSERT_TRUE(create_quick_window(shell));
  const auto* w = shell.win.find("quick");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->spec.title, "Sorvik · Быстрый ввод");
  EXPECT_EQ(w->spec.width, 556);
  EXPECT_EQ(w->spec.height, 372);
  EXPECT_FALSE(w->spec.decorations);
  EXPECT_FALSE(w->spec.resizable);
  EXPECT_TRUE(w->spec.always_on_top);
  EXPECT_TRUE(w->spec.skip_taskbar);
  EXPECT_TRUE(w->spec.centered);
  EXPECT_FALSE(w->spec.visible);
  EXPECT_FALSE(w->spec.focus_on_map);
  // No shortcut until the main window asks for one.
  EXPECT_TRUE(shell.keys.held.empty());
}

TEST(QuickWindow, NeedsTheMainWindow) {
  FakeShell shell;
  shell.win.destroy("main");
  EXPECT_EQ(create_quick_window(shell).error(), "Нет главного окна");
  // A headless shell must give the same refusal as one whose main window is gone.
  shell.headless = true;
  EXPECT_EQ(create_quick_window(shell).error(), "Нет главного окна");
}

TEST(QuickWindow, ShowsInFrontAndGivesTheForegroundBack) {
  FakeShell shell;
  shell.set_up();
  const std::uint64_t other = 7;  // another program's window
  shell.win.on_screen.insert(other);
  shell.win.front = other;
  // The argument is evaluated before the call, so the window in front is still 7 and becomes the
  // one to go back to.
  show_quick_window(shell, foreground_window(shell));
  EXPECT_TRUE(shell.win.visible("quick"));
  EXPECT_EQ(shell.win.front, shell.win.handle("quick"));
  EXPECT_EQ(shell.events.back(), (FakeShell::Event{"quick", "quick-show", "null"}));
  // A second show finds the quick window in front and keeps the first window.
  show_quick_window(shell, foreground_window(shell));
  // One event per show. The second call was given the quick window's own handle, which must not
  // replace the remembered 7, or the hide below would have nowhere to return to.
  EXPECT_EQ(shell.events.size(), 2u);
  hide_quick_window(shell);
  EXPECT_FALSE(shell.win.visible("quick"));
  EXPECT_EQ(shell.win.front, other);
  EXPECT_EQ(shell.win.log.back(), "hide quick");
  // The last two log entries fix the order: the previous window is activated first, then the quick
  // window is hidden.
  EXPECT_EQ(shell.win.log.at(shell.win.log.size() - 2), "activate 7");
  // Taken: a second hide activates nothing.
  shell.win.front = 0;
  // With front cleared to 0, a second activation of 7 would show up here, since 7 is still on
  // screen.
  hide_quick_window(shell);
  EXPECT_EQ(shell.win.front, 0u);
}

TEST(QuickWindow, LeavesTheForegroundAloneWhenTheUserWentElsewhere) {
  struct Case {
    const char* what;
    bool elsewhere;  // the user switched away from the quick window first
    bool gone;       // the previous window is no longer on screen
    bool activated;
  };
  // The previous window is activated only if the quick window is still in front and the previous
  // one is still on screen; each of the last two rows breaks one of these conditions.
  const Case cases[] = {{"in the quick window", false, false, true},
                        {"switched away", true, false, false},
                        {"previous window closed", false, true, false}};
  for (const Case& c : cases) {
    FakeShell shell;
    shell.set_up();
    shell.win.on_screen = {7, 8};
    show_quick_window(shell, 7);
    if (c.elsewhere) shell.win.front = 8;
    if (c.gone) shell.win.on_screen.erase(7);
    hide_quick_window(shell);
    // In the second row front stays 8, and in the third 7 has left the screen, so in both front
    // must differ from 7. The quick window is hidden in every row.
    EXPECT_EQ(shell.win.front == 7, c.activated) << c.what;
    EXPECT_FALSE(shell.win.visible("quick")) << c.what;
  }
}

TEST(QuickWindow, CloseButtonHidesLikeQuickHide) {
  FakeShell shell;
  shell.set_up();
  shell.win.on_screen.insert(7);
  show_quick_window(shell, 7);
  // Runs the handler that replaces closing, so the window must survive hidden and 7 must come back
  // to the front.
  shell.win.find("quick")->close_instead();
  EXPECT_TRUE(shell.win.exists("quick"));
  EXPECT_FALSE(shell.win.visible("quick"));
  EXPECT_EQ(shell.win.front, 7u);
}

TEST(QuickWindow, GoneWithTheMainWindowAndMadeAgainAfterItsPageEnded) {
  FakeShell shell;
  shell.set_up();
  // The page process ended: the shell destroyed the window; the next show makes a new one.
  shell.win.destroy("quick");
  // A previous window of 0 means there is none to return to.
  show_quick_window(shell, 0);
  EXPECT_TRUE(shell.win.visible("quick"));
  EXPECT_EQ(shell.events.back().name, "quick-show");
  hide_quick_window(shell);
  // Without the main window there is nothing to show.
  shell.win.destroy("main");
  // The quick window goes together with the main one, and neither the show nor the hide that
  // follows may bring it back.
  EXPECT_FALSE(shell.win.exists("quick"));
  show_quick_window(shell, 0);
  hide_quick_window(shell);
  EXPECT_FALSE(shell.win.exists("quick"));
}

TEST(QuickConfig, RegistersOneShortcutAtATime) {
  FakeShell shell;
  shell.set_up();
  ASSERT_TRUE(quick_config(shell, "main", "Ctrl+Alt+Space"));
  EXPECT_EQ(shell.keys.log, (std::vector<std::string>{"register 401"}));
  ASSERT_TRUE(quick_config(shell, "main", "Ctrl+Alt+Q"));
  // The new shortcut is registered before the old one is released, so a refused change can leave
  // the old one working. Each shortcut has its own id, here 401 and 404, which lets both be held
  // for a moment.
  EXPECT_EQ(shell.keys.log, (std::vector<std::string>{"register 401", "register 404", "unregister 401"}));
  ASSERT_TRUE(quick_config(shell, "main", "Ctrl+Alt+Q"));
  // Asking for the shortcut already in force touches no registration: the log keeps its three
  // entries.
  EXPECT_EQ(shell.keys.log.size(), 3u);
  // Modifiers 3 are Ctrl (2) plus Alt (1), and 0x51 is the virtual key 'Q'.
  EXPECT_EQ(shell.keys.held.at(404), (std::pair<unsigned, std::uint16_t>{3, 0x51}));
  // The shortcut shows the quick window with the window in front then.
  shell.win.on_screen.insert(9);
  shell.win.front = 9;
  shell.keys.press(404);
  EXPECT_TRUE(shell.win.visible("quick"));
  // Pressed again while it is on screen, it stays in front and is told so again; the window to
  // go back to is still the one from before.
  shell.keys.press(404);
  EXPECT_TRUE(shell.win.visible("quick"));
  EXPECT_EQ(shell.win.front, shell.win.handle("quick"));
  EXPECT_EQ(std::count(shell.events.begin(), shell.events.end(), FakeShell::Event{"quick", "quick-show", "null"}), 2);
  hide_quick_window(shell);
  EXPECT_EQ(shell.win.front, 9u);
  ASSERT_TRUE(quick_config(shell, "main", ""));
  EXPECT_TRUE(shell.keys.held.empty());
  ASSERT_TRUE(quick_config(shell, "main", ""));
  EXPECT_EQ(shell.keys.log.back(), "unregister 404");
}

TEST(QuickConfig, Refusals) {
  struct Case {
    const char* caller;
    const char* shortcut;
    std::string refusal;
  };
  // The rows fail at successive checks: the caller's label first, even with a valid shortcut, then
  // the exact spelling, where case and spaces count, and last the registration itself.
  const Case cases[] = {
      {"quick", "Ctrl+Alt+Space", "Нет доступа"},
      {"shot-1", "", "Нет доступа"},
      {"main", "ctrl+alt+space", "Выберите другое сочетание клавиш"},
      {"main", "Ctrl + Alt + Space", "Выберите другое сочетание клавиш"},
      {"main", "Ctrl+Alt+N", "Ctrl+Alt+N" + kTaken},
  };
  for (const Case& c : cases) {
    FakeShell shell;
    shell.set_up();
    ASSERT_TRUE(quick_config(shell, "main", "Ctrl+Shift+Space"));
    // Marks Ctrl+Alt+N (modifiers 3, key 0x4E) as held by another program, which only the last row
    // asks for.
    shell.keys.taken_elsewhere.insert({3, 0x4E});
    auto r = quick_config(shell, c.caller, c.shortcut);
    ASSERT_FALSE(r) << c.shortcut;
    EXPECT_EQ(r.error(), c.refusal);
    // The earlier shortcut stays in force.
    EXPECT_EQ(shell.keys.held.size(), 1u);
    // 402 is the id of Ctrl+Shift+Space, registered before the refused call.
    EXPECT_TRUE(shell.keys.held.count(402));
  }
  FakeShell headless;
  headless.headless = true;
  EXPECT_EQ(quick_config(headless, "main", "Ctrl+Alt+Space").error(), "Нет главного окна");
}

TEST(QuickMessage, RelaysBetweenTheMainAndTheQuickWindow) {
  FakeShell shell;
  auto payload = json::parse(R"({"text": "Купить хлеб", "kind": "task"})");
  ASSERT_TRUE(quick_message(shell, "quick", *payload));
  ASSERT_TRUE(quick_message(shell, "main", json::Value(nullptr)));
  // The caller's label decides the receiver: quick sends to main, and main to quick. The payload
  // arrives with its keys sorted, so "kind" comes before "text" although it was written after it.
  EXPECT_EQ(shell.events,
            (std::vector<FakeShell::Event>{{"main", "quick-message", R"({"kind":"task","text":"Купить хлеб"})"},
                                           {"quick", "quick-message", "null"}}));
  EXPECT_EQ(quick_message(shell, "shot-2", *payload).error(), "Нет доступа");
  // A failed send must reach the caller as an error.
  shell.emit_fails = true;
  EXPECT_FALSE(quick_message(shell, "main", *payload));
}

}  // namespace
}  // namespace sorvik::windows
