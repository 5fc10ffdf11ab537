/*
 * Follows one focus snapshot through the shell's shared state: `focus_sync` from `main` stores it
 * and sends an event, and `focus_snapshot` from `focus-mini` reads it back. The shell has no
 * desktop, so showing the mini window is refused.
 */
#include <gtest/gtest.h>

#include "commands/test_shell.hpp"
#include "helper_windows/api.hpp"

namespace sorvik::commands {
namespace {

using testing::call;
using testing::Outcome;
using testing::TestShell;

TEST(FocusCommands, TheSnapshotTravelsFromTheMainWindowToTheMiniWindow) {
  TestShell shell;
  EXPECT_EQ(call(shell, "focus_snapshot", "{}", "focus-mini").text, "null");
  Outcome synced = call(shell, "focus_sync", R"({"phase": 4, "snapshot": {"title": "Отчёт", "left": 90}})", "main");
  EXPECT_EQ(synced.kind, Outcome::Kind::json);
  EXPECT_EQ(synced.text, "null");
  // The object was sent with `title` first and comes back with `left` first.
  EXPECT_EQ(call(shell, "focus_snapshot", "{}", "focus-mini").text, R"({"left":90,"title":"Отчёт"})");
  EXPECT_EQ(shell.states().get<windows::Helpers>().focus_phase.load(), 4);
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].label, "focus-mini");
  EXPECT_EQ(shell.events[0].name, "focus-state");
  // Without a desktop there is no mini window.
  Outcome control = call(shell, "focus_control", R"({"action": "show"})", "main");
  EXPECT_EQ(control.kind, Outcome::Kind::refused);
  EXPECT_EQ(control.text, "Мини-окно недоступно");
}

}  // namespace
}  // namespace sorvik::commands
