/*
 * Runs the focus mini window's functions against FakeShell, which records the emitted events and
 * keeps its windows as plain data. The tests follow a snapshot from focus_sync to the stored state
 * and the event, and a button word from focus_control to the main window. Texts of refusals are
 * compared exactly, so rewording one in the code breaks a test. Most tests call set_up first;
 * those that build the mini window themselves show what happens without it.
 */
#include <gtest/gtest.h>

#include "helper_windows/fake_shell.hpp"
#include "json/json.hpp"

namespace sorvik::windows {
namespace {

using testing::FakeShell;
using Event = FakeShell::Event;

// make_focus_mini_window does not set skip_taskbar, decorations, resizable, visible or
// focus_on_map, so these checks also pin the defaults of WindowSpec. A changed default there shows
// up here.
TEST(FocusMini, MadeHiddenUnderItsLabel) {
  FakeShell shell;
  ASSERT_TRUE(create_focus_mini_window(shell));
  const auto* w = shell.win.find("focus-mini");
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->spec.title, "Sorvik · Фокус");
  EXPECT_EQ(std::pair(w->spec.width, w->spec.height), std::pair(350, 96));
  EXPECT_TRUE(w->spec.always_on_top && w->spec.skip_taskbar && w->spec.centered);
  EXPECT_FALSE(w->spec.decorations || w->spec.resizable || w->spec.visible || w->spec.focus_on_map);
  // With the main window gone the second creation stops at its first check, before it touches the
  // mini window.
  shell.win.destroy("main");
  EXPECT_EQ(create_focus_mini_window(shell).error(), "Нет главного окна");
}

TEST(FocusSync, StoresThePhaseAndForwardsTheSnapshot) {
  FakeShell shell;
  shell.set_up();
  // Before the first sync the stored snapshot is a JSON null, not an error.
  EXPECT_TRUE(focus_snapshot(shell, "focus-mini")->is_null());
  auto snap = json::parse(R"({"left": 1500, "phase": "work"})");
  ASSERT_TRUE(focus_sync(shell, "main", 3, *snap));
  EXPECT_EQ(shell.states().get<Helpers>().focus_phase.load(), 3);
  EXPECT_EQ(*focus_snapshot(shell, "focus-mini"), *snap);
  // The event carries the snapshot written anew, without the spaces of the parsed text.
  EXPECT_EQ(shell.events.back(), (Event{"focus-mini", "focus-state", R"({"left":1500,"phase":"work"})"}));

  // The caller is checked before anything is stored, so phase 1 from the wrong window leaves the 3
  // in place.
  EXPECT_EQ(focus_sync(shell, "focus-mini", 1, nullptr).error(), "Нет доступа");
  EXPECT_EQ(focus_snapshot(shell, "main").error(), "Нет доступа");
  EXPECT_EQ(shell.states().get<Helpers>().focus_phase.load(), 3);
  // A failed emit has already stored the phase and the snapshot.
  shell.emit_fails = true;
  EXPECT_FALSE(focus_sync(shell, "main", 7, json::Value(true)));
  EXPECT_EQ(shell.states().get<Helpers>().focus_phase.load(), 7);
  EXPECT_EQ(*focus_snapshot(shell, "focus-mini"), json::Value(true));
}

TEST(FocusSync, OnlyANewPhaseRebuildsTheTrayMenu) {
  FakeShell shell;
  shell.set_up();
  std::vector<int> rebuilt;
  Helpers& h = shell.states().get<Helpers>();
  // Reads the phase from inside the callback, which proves that the new value is stored before the
  // call.
  h.phase_changed = [&] { rebuilt.push_back(h.focus_phase.load()); };
  // Five syncs but three changes: the second 1 and the second 2 equal the phase already stored,
  // and going back to 0 counts as a change.
  for (std::uint8_t phase : {1, 1, 2, 2, 0}) ASSERT_TRUE(focus_sync(shell, "main", phase, nullptr));
  EXPECT_EQ(focus_sync(shell, "quick", 4, nullptr).error(), "Нет доступа");
  EXPECT_EQ(rebuilt, (std::vector<int>{1, 2, 0}));
}

TEST(FocusControl, WhoMaySayWhat) {
  struct Case {
    const char* caller;
    const char* action;
    const char* refusal;  // none: accepted
    std::vector<Event> events;
    // How often the main window was brought forward; of these rows "open" alone does it.
    int main_presented = 0;
  };
  const Case cases[] = {
      {"main", "show", nullptr, {}},
      {"focus-mini", "hide", nullptr, {}},
      {"focus-mini", "drag", nullptr, {}},
      {"focus-mini", "pause", nullptr, {{"main", "focus-command", "\"pause\""}}},
      {"focus-mini", "later", nullptr, {{"main", "focus-command", "\"later\""}}},
      {"focus-mini", "open", nullptr, {{"main", "focus-command", "\"open\""}}, 1},
      {"focus-mini", "show", "Неизвестная команда", {}},
      {"focus-mini", "Pause", "Неизвестная команда", {}},
      {"main", "hide", "Нет доступа", {}},
      {"main", "pause", "Нет доступа", {}},
      {"quick", "show", "Нет доступа", {}},
  };
  for (const Case& c : cases) {
    // A fresh shell for each row, so events and presented counts cannot carry over.
    FakeShell shell;
    shell.set_up();
    auto r = focus_control(shell, c.caller, c.action);
    if (c.refusal) EXPECT_EQ(r.error(), c.refusal) << c.caller << ' ' << c.action;
    else EXPECT_TRUE(r) << c.caller << ' ' << c.action;
    // The whole list is compared, so a refused or purely native action must have emitted nothing.
    EXPECT_EQ(shell.events, c.events) << c.caller << ' ' << c.action;
    EXPECT_EQ(shell.win.find("main")->presented, c.main_presented) << c.action;
  }
}

TEST(FocusControl, ShowHideDragAndTheCloseButton) {
  FakeShell shell;
  shell.set_up();
  ASSERT_TRUE(focus_control(shell, "main", "show"));
  EXPECT_TRUE(shell.win.visible("focus-mini"));
  ASSERT_TRUE(focus_control(shell, "focus-mini", "drag"));
  EXPECT_EQ(shell.win.find("focus-mini")->dragged, 1);
  // Stands for the user's close button: the window must survive it hidden, so that the next "show"
  // finds it.
  shell.win.find("focus-mini")->close_instead();
  EXPECT_TRUE(shell.win.exists("focus-mini"));
  EXPECT_FALSE(shell.win.visible("focus-mini"));
  ASSERT_TRUE(focus_control(shell, "main", "show"));
  EXPECT_TRUE(shell.win.visible("focus-mini"));
  ASSERT_TRUE(focus_control(shell, "focus-mini", "hide"));
  EXPECT_FALSE(shell.win.visible("focus-mini"));
}

TEST(FocusControl, WithoutTheWindows) {
  FakeShell shell;
  shell.set_up();
  // The mini window's page ended: the next show makes a new one.
  shell.win.destroy("focus-mini");
  // Passes because main_remembered is still set: focus_control first makes the window, hidden, and
  // then shows it.
  ASSERT_TRUE(focus_control(shell, "main", "show"));
  EXPECT_TRUE(shell.win.visible("focus-mini"));
  // The main window went and took the mini window along; the mini window check comes first.
  shell.win.destroy("main");
  EXPECT_FALSE(shell.win.exists("focus-mini"));
  for (const char* caller : {"main", "focus-mini", "quick"})
    EXPECT_EQ(focus_control(shell, caller, "show").error(), "Мини-окно недоступно");
  // A mini window without a main window cannot forward.
  FakeShell lone;
  ASSERT_TRUE(create_focus_mini_window(lone));
  // Erased straight from the map, so the destroyed handler does not run and the mini window stays.
  // With destroy("main") it would go too, and the answer would be the one about the mini window.
  lone.win.wins.erase("main");
  EXPECT_EQ(focus_control(lone, "focus-mini", "start").error(), "Нет окна Sorvik");
  // Hiding needs no main window, so it still works here.
  EXPECT_TRUE(focus_control(lone, "focus-mini", "hide"));
}

}  // namespace
}  // namespace sorvik::windows
