/*
 * Drives the notice, tray, link and startup commands through dispatch_command against a desktop
 * whose callbacks write into a Recorded. SetUp installs the callbacks once, and call() turns a
 * command name, JSON arguments and a window label into one answer string, so a test compares that
 * string and then looks at what the desktop was asked to do. show_notice is called directly, as it
 * takes a due reminder and not a window's command. Between steps a test clears rec or flips its
 * flags, and the same callbacks go on working with it.
 */
#include "commands/notify.hpp"

#include <gtest/gtest.h>

#include "commands/dispatch.hpp"
#include "commands/test_shell.hpp"
#include "helper_windows/api.hpp"
#include "host/desktop.hpp"

namespace sorvik::commands {
namespace {

using testing::Mailbox;
using testing::Outcome;
using testing::RecordingResponder;
using testing::TestShell;

// A desktop that records what it was asked to do.
struct Recorded {
  std::vector<std::string> notices;  // "title|body|silent"
  int beeps = 0;
  std::vector<std::size_t> waves;  // sizes of the rendered images
  std::vector<std::string> opened;
  std::vector<std::string> hidden;
  // What the desktop will answer: tray for ensure_tray_icon, accept for notify, open_ok for
  // open_uri. They start as true, so `rec = {}` clears the records and also brings success back.
  bool tray = true;
  bool accept = true;
  bool open_ok = true;
};

// Each test gets its own fixture, so popup state, events and callbacks do not pass from one test
// to the next.
class Bodies : public ::testing::Test {
 protected:
  TestShell shell;
  Recorded rec;

  host::Desktop* desktop = nullptr;
  void SetUp() override {
    host::Desktop* d = &shell.states().get<host::Desktop>();
    // A refused notice returns before it is recorded, so the list holds accepted ones only. The
    // lambdas reach rec through `this`, which is why assigning a fresh Recorded does not cut them
    // off.
    d->notify = [this](const std::string& t, const std::string& b, bool silent) {
      if (!rec.accept) return false;
      rec.notices.push_back(t + "|" + b + "|" + (silent ? "silent" : "sound"));
      return true;
    };
    d->beep = [this] { ++rec.beeps; };
    // The renderer is run right here, so an entry shows that the sound was really rendered and not
    // just asked for.
    d->play_wave = [this](std::function<std::vector<std::uint8_t>()> render) { rec.waves.push_back(render().size()); };
    d->ensure_tray_icon = [this] { return rec.tray; };
    d->hide_window = [this](std::string_view l) {
      rec.hidden.emplace_back(l);
      return true;
    };
    d->open_uri = [this](const std::string& u) {
      rec.opened.push_back(u);
      return rec.open_ok;
    };
    // The label is ignored here, so the "false" that the quick window gets in HideToTrayAndCare
    // comes from the command itself.
    d->care_available = [](std::string_view, bool inside) { return !inside; };
    d->has_window = [](std::string_view) { return true; };
    desktop = d;
  }

  // Runs one command as `window` and gives its answer: the plain text of a success, or the text
  // after "refused: ". `args` must be valid JSON, `{}` when there are none.
  std::string call(std::string name, std::string_view args, std::string window = "main") {
    auto box = std::make_shared<Mailbox>();
    host::Invocation c;
    c.name = std::move(name);
    auto v = json::parse(args);
    EXPECT_TRUE(v) << args;
    c.payload = *v;
    c.window = std::move(window);
    c.responder = std::make_unique<RecordingResponder>(box);
    c.shell = &shell;
    EXPECT_TRUE(dispatch_command(c));
    // The test holds the mailbox together with the responder, so the answer can still be read
    // after the invocation has let go of its responder.
    c.responder.reset();
    Outcome o = box->wait();
    return o.kind == Outcome::Kind::refused ? "refused: " + o.text : o.text;
  }
};

// The cases pin down who may ask and which single sound is heard. A tone of ours makes the notice
// silent and renders one wave; without `sounds` the notice keeps the desktop's sound and no wave
// is rendered. An explicit tone `silent` wins over the given sounds. listen_sound shows no notice,
// so there the system tone has to be a beep.
TEST_F(Bodies, NoticeCommands) {
  const std::string sounds = R"({"base": "drop", "volume": 40, "favorites": [], "calendar": "pond", "focus": "bell"})";
  struct Case {
    const char* command;
    std::string args;
    const char* window;
    std::string answer;
    std::string notice;  // "" when none
    std::size_t waves;
    int beeps;
  } cases[] = {
      {"test_notification", "{}", "main", "null",
       "Sorvik · Проверка уведомлений|Напоминания о задачах будут появляться здесь.|silent", 0, 0},
      {"test_notification", R"({"sound": true})", "main", "null",
       "Sorvik · Проверка уведомлений|Напоминания о задачах будут появляться здесь.|sound", 0, 0},
      {"test_notification", R"({"sound": true, "sounds": )" + sounds + "}", "kest-preview", "null",
       "Sorvik · Проверка уведомлений|Напоминания о задачах будут появляться здесь.|silent", 1, 0},
      {"focus_finished", R"({"body": "Готово", "sound": true, "sounds": )" + sounds + "}", "main", "null",
       "Sorvik · Фокус|Готово|silent", 1, 0},
      {"focus_finished", R"({"body": "Готово", "sound": true})", "quick", "refused: Нет доступа к уведомлениям", "", 0,
       0},
      // With no reminder popup to take it, a banner becomes a desktop notice.
      {"calendar_notice", R"({"banner": {"x": 1}, "body": "Встреча", "sound": true, "sounds": )" + sounds + "}", "main",
       "null", "Sorvik · Календарь|Встреча|silent", 1, 0},
      {"calendar_notice", R"({"body": "Встреча", "sound": true, "sounds": )" + sounds + R"(, "tone": "silent"})",
       "main", "null", "Sorvik · Календарь|Встреча|silent", 0, 0},
      {"calendar_notice", R"({"body": "Встреча", "sound": false})", "main", "null", "Sorvik · Календарь|Встреча|silent",
       0, 0},
      {"listen_sound", R"({"sounds": )" + sounds + R"(, "tone": "piano"})", "main", "null", "", 1, 0},
      {"listen_sound", R"({"sounds": )" + sounds + R"(, "tone": "system"})", "main", "null", "", 0, 1},
      {"listen_sound", R"({"sounds": )" + sounds + R"(, "tone": "piano"})", "kest-preview",
       "refused: Проверьте параметры звука", "", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args + " from " + c.window);
    rec = {};
    EXPECT_EQ(call(c.command, c.args, c.window), c.answer);
    EXPECT_EQ(rec.notices, c.notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.notice});
    // The parentheses build c.waves copies of 32044, so the count and the size of each image are
    // checked together: 0 expects an empty list, 1 expects {32044}. Braces would make a list of
    // two numbers instead.
    EXPECT_EQ(rec.waves, std::vector<std::size_t>(c.waves, 32044u));
    EXPECT_EQ(rec.beeps, c.beeps);
  }
}

// The same two calls are made before and after preview_ready, so the change from desktop to popup
// can be put down to that command alone.
TEST_F(Bodies, ALoadedPopupTakesTheBannersAndTheDesktopTheRest) {
  testing::TwoWindows windows;
  windows.wins = {"main"};
  shell.fake_windows = &windows;
  ASSERT_TRUE(windows::create_preview_window(shell));
  const std::string banner = R"({"banner": {"x": 1}, "body": "Встреча", "sound": false})";
  reminders::Notice due;
  due.title = "Sorvik · Напоминание";
  due.body = "Позвонить";
  due.preview = R"({"kind":"task"})";
  // Still loading: the desktop notice speaks.
  EXPECT_EQ(call("calendar_notice", banner), "null");
  EXPECT_TRUE(show_notice(shell.states(), due));
  // One notice from the calendar command and one from the due reminder, with nothing sent to the
  // popup.
  EXPECT_EQ(rec.notices.size(), 2u);
  EXPECT_TRUE(shell.events.empty());

  EXPECT_EQ(call("preview_ready", "{}", "kest-preview"), "null");
  // Drops the two notices from the loading phase, so the list compared below starts at the moment
  // the page is ready.
  rec = {};
  EXPECT_EQ(call("calendar_notice", banner), "null");
  EXPECT_TRUE(show_notice(shell.states(), due));
  // A payload that does not read, or a notice without one, goes to the desktop.
  due.preview = "{";
  EXPECT_TRUE(show_notice(shell.states(), due));
  due.preview.reset();
  EXPECT_TRUE(show_notice(shell.states(), due));
  // Four calls were made since the reset. The first two went to the popup, so these two entries
  // belong to the payload `{` and to the missing one.
  EXPECT_EQ(rec.notices, (std::vector<std::string>{"Sorvik · Напоминание|Позвонить|silent",
                                                   "Sorvik · Напоминание|Позвонить|silent"}));
  // The events keep the order of the calls: the calendar banner first, then the reminder's
  // preview.
  ASSERT_EQ(shell.events.size(), 2u);
  EXPECT_EQ(shell.events[0].label, "kest-preview");
  EXPECT_EQ(shell.events[0].name, "kest-sample");
  EXPECT_EQ(shell.events[0].payload, R"([{"x":1},false])");
  EXPECT_EQ(shell.events[1].payload, R"([{"kind":"task"},false])");
}

// The notice is asked for before the sound, so a refusal has to end the command there. Sound is
// requested here, so that the empty list comes from the refusal.
TEST_F(Bodies, RefusedNoticePlaysNothing) {
  rec.accept = false;
  EXPECT_EQ(call("focus_finished",
                 R"({"body": "Готово", "sound": true, "sounds": {"base": "drop", "volume": 40, "favorites": []}})"),
            "refused: Linux не принял уведомление Sorvik");
  EXPECT_TRUE(rec.waves.empty());
}

TEST_F(Bodies, HideToTrayAndCare) {
  EXPECT_EQ(call("hide_to_tray", "{}", "focus-mini"), "null");
  EXPECT_EQ(rec.hidden, std::vector<std::string>{"focus-mini"});
  rec.tray = false;
  EXPECT_EQ(call("hide_to_tray", "{}"), "refused: Не удалось создать значок в области уведомлений.");
  // Still the one entry of focus-mini: without a tray icon the window must stay, or the user would
  // have nothing to bring it back with.
  EXPECT_EQ(rec.hidden.size(), 1u);
  EXPECT_EQ(call("care_available", R"({"inside": false})"), "true");
  EXPECT_EQ(call("care_available", R"({"inside": true})"), "false");
  EXPECT_EQ(call("care_available", R"({"inside": false})", "quick"), "false");
}

// What gets opened is the parsed link written out again, not the text that came in: a space
// becomes %20, scheme and host become lower case, and an empty path becomes `/`. The two messages
// keep text that is no link apart from a link of the wrong scheme or from the wrong window.
TEST_F(Bodies, OpenNoteLink) {
  struct Case {
    const char* url;
    const char* window;
    std::string answer;
    const char* opened;  // "" when nothing is opened
  } cases[] = {
      {"https://example.com/a b?q=1#x", "main", "null", "https://example.com/a%20b?q=1#x"},
      {"HTTP://Example.COM", "main", "null", "http://example.com/"},
      {"https://example.com/", "quick", "refused: Доступны только веб-ссылки", ""},
      {"https://example.com/", "kest-preview", "refused: Доступны только веб-ссылки", ""},
      {"mailto:someone@example.com", "main", "refused: Доступны только веб-ссылки", ""},
      {"file:///etc/passwd", "main", "refused: Доступны только веб-ссылки", ""},
      {"javascript:alert(1)", "main", "refused: Доступны только веб-ссылки", ""},
      {"word", "main", "refused: Некорректная ссылка", ""},
      {"", "main", "refused: Некорректная ссылка", ""},
      {"word", "quick", "refused: Некорректная ссылка", ""},  // the parse comes first
  };
  for (const Case& c : cases) {
    rec.opened.clear();
    // The link goes through the JSON writer, so quotes or backslashes in a new case would be
    // escaped properly.
    EXPECT_EQ(call("open_note_link", R"({"url": )" + json::to_text(json::Value(std::string(c.url))) + "}", c.window),
              c.answer)
        << c.url;
    // `*c.opened` reads the first character, which for "" is the terminating zero, so such a case
    // expects an empty list.
    EXPECT_EQ(rec.opened, *c.opened ? std::vector<std::string>{c.opened} : std::vector<std::string>{}) << c.url;
  }
  // This link would be accepted; the refusal comes from the desktop's open_uri.
  rec.open_ok = false;
  EXPECT_EQ(call("open_note_link", R"({"url": "https://example.com"})"), "refused: Не удалось открыть ссылку");
}

TEST_F(Bodies, StartupCommandsRefuseOtherWindows) {
  EXPECT_EQ(call("startup_status", "{}", "quick"), "refused: Нет доступа к данным");
  // The arguments are given in full, so the refusal is about the window and not about a missing
  // value.
  EXPECT_EQ(call("set_startup", R"({"mode": "on", "expected": "off"})", "quick"), "refused: Нет доступа к данным");
}

}  // namespace
}  // namespace sorvik::commands
