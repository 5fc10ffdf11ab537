/*
 * Runs the reminder popup's commands and checks who ends up speaking: the popup with its sound,
 * the desktop notice in its place, or the main window through a "reminder-error" event. A test
 * makes a TestShell, may give it a TwoWindows to act as its windows, and has listen() connect the
 * desktop to a Heard before the command runs. Leaving the windows out is itself a case, since
 * showing the popup then fails.
 */
#include <gtest/gtest.h>

#include "commands/test_shell.hpp"
#include "helper_windows/api.hpp"
#include "host/desktop.hpp"
#include "host/window_states.hpp"

namespace sorvik::commands {
namespace {

using testing::call;
using testing::Outcome;
using testing::TestShell;
using testing::TwoWindows;

TEST(PreviewCommands, WithoutADesktop) {
  TestShell shell;
  EXPECT_EQ(call(shell, "preview_send", R"({"sample": {}, "tray": true})", "main").text,
            "Окно напоминания ещё загружается. Повторите проверку.");
  EXPECT_EQ(call(shell, "preview_ready", "{}", "kest-preview").text, "null");
  // The popup has no monitor to go to; the main window hears why.
  Outcome shown = call(shell, "preview_visible", R"({"visible": true, "sound": true, "tone": "bell"})", "kest-preview");
  EXPECT_EQ(shown.kind, Outcome::Kind::refused);
  EXPECT_EQ(shown.text, "Нет главного окна");
  // The only event so far: preview_send and preview_ready sent none, and this call had no
  // `fallback` to try first.
  ASSERT_EQ(shell.events.size(), 1u);
  EXPECT_EQ(shell.events[0].label, "main");
  EXPECT_EQ(shell.events[0].name, "reminder-error");
  EXPECT_EQ(shell.events[0].payload, "\"Нет главного окна\"");
  // Hiding is handled before anything is shown, so it succeeds even here.
  EXPECT_EQ(call(shell, "preview_visible", R"({"visible": false})", "kest-preview").text, "null");
  EXPECT_EQ(call(shell, "preview_open", R"({"action": {"care": 1}})", "kest-preview").text, "Нет главного окна");
}

struct Heard {
  std::vector<std::string> notices;  // title | body
  int beeps = 0, waves = 0;
};

// `heard` is captured by reference and must live as long as commands run on this shell. A refused
// notice is not recorded.
void listen(TestShell& shell, Heard& heard, bool notices_accepted) {
  auto& d = shell.states().get<host::Desktop>();
  d.notify = [&heard, notices_accepted](const std::string& title, const std::string& body, bool) {
    if (notices_accepted) heard.notices.push_back(title + " | " + body);
    return notices_accepted;
  };
  d.beep = [&heard] { ++heard.beeps; };
  // The renderer is not run: asking to play is enough to count as a wave.
  d.play_wave = [&heard](std::function<std::vector<std::uint8_t>()>) { ++heard.waves; };
}

// A shown popup plays its sound. When it fails and the fallback notice is accepted, the notice
// plays that sound and the main window is not told; when the notice is refused too, or no fallback
// came, nothing plays and the event goes out. The answer stays the popup's own error in every
// failing case, even if the notice was shown.
TEST(PreviewCommands, AShownPopupPlaysItsSoundAndAFailedOneFallsBackToTheNotice) {
  struct Case {
    const char* name;
    const char* args;
    bool shape_fails, notices_accepted;
    const char* answer;  // "null" or the refusal
    std::vector<std::string> notices;
    int waves, beeps;
    bool error_event;
  };
  const char* kShape = "Не удалось задать форму напоминания";
  // An absent `sound` counts as false, so the tone `bell` alone plays nothing. With sound on but
  // neither tone nor sounds, the kind `calendar` ends in the desktop's beep.
  const Case cases[] = {
      {"shown with a tone",
       R"({"visible": true, "sound": true, "tone": "bell"})",
       false,
       true,
       "null",
       {},
       1,
       0,
       false},
      {"shown, sound absent", R"({"visible": true, "tone": "bell"})", false, true, "null", {}, 0, 0, false},
      {"shown, the desktop's sound",
       R"({"visible": true, "sound": true, "kind": "calendar"})",
       false,
       true,
       "null",
       {},
       0,
       1,
       false},
      {"unshaped with a fallback",
       R"({"visible": true, "sound": true, "tone": "bell", "fallback": "Позвонить"})",
       true,
       true,
       kShape,
       {"Sorvik · Напоминание | Позвонить"},
       1,
       0,
       false},
      {"unshaped, the notice refused",
       R"({"visible": true, "sound": true, "tone": "bell", "fallback": "Позвонить"})",
       true,
       false,
       kShape,
       {},
       0,
       0,
       true},
      {"unshaped without a fallback",
       R"({"visible": true, "sound": true, "tone": "bell"})",
       true,
       true,
       kShape,
       {},
       0,
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Everything is made anew for each case, so events and counts start from zero.
    TestShell shell;
    TwoWindows windows;
    windows.shape_fails = c.shape_fails;
    shell.fake_windows = &windows;
    Heard heard;
    listen(shell, heard, c.notices_accepted);
    Outcome shown = call(shell, "preview_visible", c.args, "kest-preview");
    EXPECT_EQ(shown.text, c.answer);
    EXPECT_EQ(heard.notices, c.notices);
    EXPECT_EQ(heard.waves, c.waves);
    EXPECT_EQ(heard.beeps, c.beeps);
    if (c.error_event) {
      ASSERT_EQ(shell.events.size(), 1u);
      EXPECT_EQ(shell.events[0].name, "reminder-error");
      // kShape has nothing to escape, so its JSON form is just the text in quotes.
      EXPECT_EQ(shell.events[0].payload, "\"" + std::string(kShape) + "\"");
    } else {
      EXPECT_TRUE(shell.events.empty());
    }
  }
}

// `visible` false wins over the sound arguments: the command returns after hiding, before a sound
// is chosen.
TEST(PreviewCommands, AHiddenPopupPlaysNothing) {
  TestShell shell;
  TwoWindows windows;
  shell.fake_windows = &windows;
  Heard heard;
  listen(shell, heard, true);
  EXPECT_EQ(call(shell, "preview_visible", R"({"visible": false, "sound": true, "tone": "bell"})", "kest-preview").text,
            "null");
  EXPECT_EQ(heard.waves + heard.beeps, 0);
}

}  // namespace
}  // namespace sorvik::commands
