#include <gtest/gtest.h>

#include "commands/test_shell.hpp"
#include "windows/api.hpp"

namespace sorvik::commands {
namespace {

using testing::call;
using testing::Outcome;
using testing::TestShell;

TEST(PreviewCommands, WithoutADesktop) {
  TestShell shell;
  EXPECT_EQ(call(shell, "preview_send", R"({"sample": {}, "tray": true})", "main").text,
            "Окно напоминания ещё загружается. Повторите проверку.");
  EXPECT_EQ(call(shell, "preview_ready", "{}", "kest-preview").text, "null");
  // The popup has no monitor to go to; the main window hears why.
  Outcome shown = call(shell, "preview_visible", R"({"visible": true, "sound": true, "tone": "bell"})", "kest-preview");
  EXPECT_EQ(shown.kind, Outcome::Kind::refused);
  EXPECT_EQ(shown.text, "Нет главного окна");
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].label, "main");
  EXPECT_EQ(shell.events[0].name, "reminder-error");
  EXPECT_EQ(shell.events[0].payload, "\"Нет главного окна\"");
  EXPECT_EQ(call(shell, "preview_visible", R"({"visible": false})", "kest-preview").text, "null");
  EXPECT_EQ(call(shell, "preview_open", R"({"action": {"care": 1}})", "kest-preview").text, "Нет главного окна");
}

}  // namespace
}  // namespace sorvik::commands
