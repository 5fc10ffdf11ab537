/*
 * Runs the quick window's commands in a shell without windows, to see which of them succeed, which
 * refuse and what reaches the main window.
 */
#include <gtest/gtest.h>

#include "commands/test_shell.hpp"
#include "helper_windows/api.hpp"

namespace sorvik::commands {
namespace {

using testing::call;
using testing::Outcome;
using testing::TestShell;

TEST(QuickCommands, WithoutADesktop) {
  TestShell shell;
  EXPECT_EQ(call(shell, "quick_show", "{}", "main").text, "null");
  EXPECT_EQ(call(shell, "quick_hide", "{}", "quick").text, "null");
  EXPECT_EQ(call(shell, "quick_config", R"({"shortcut": "Ctrl+Alt+Space"})", "main").text, "Нет главного окна");
  EXPECT_EQ(call(shell, "quick_message", R"({"payload": [1]})", "quick").text, "null");
  EXPECT_EQ(call(shell, "quick_message", R"({"payload": [1]})", "shot-1").text, "Нет доступа");
  // Two messages were sent but one event came: the label `shot-1` is refused before anything goes
  // out.
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].label, "main");
  EXPECT_EQ(shell.events[0].name, "quick-message");
  EXPECT_EQ(shell.events[0].payload, "[1]");
}

}  // namespace
}  // namespace sorvik::commands
