/*
 * Drives the calendars command through the dispatcher and compares the exact answer texts. The
 * first tests fix the order of the checks: arguments, then the window label, then the store slot
 * under its lock. When the store's header is present, further tests put a real store from a
 * temporary folder into the shell's slot and run requests against it, one at a time and then eight
 * at once. Answers arrive through a mailbox, since the command may finish on another thread.
 */
#include "commands/calendar_folder.hpp"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "commands/args.hpp"
#include "commands/dispatch.hpp"
#include "commands/test_shell.hpp"
// The tests with an open store need the store itself.
#if __has_include("storage/store.hpp")
#include "storage/store.hpp"
// Turns on the tests further down that open a real store; without it they are not compiled.
#define SORVIK_HAVE_STORE 1
#endif

namespace sorvik::commands {
namespace {

using testing::Mailbox;
using testing::TestShell;

constexpr std::string_view kUnavailableCalendar = "Календарь недоступен. Откройте список заново.";

// Sends one request and blocks until it is answered. args must be valid JSON, because the parse
// result is dereferenced unchecked. The returned text is a JSON answer or a refusal alike, so
// callers tell them apart by content.
std::string call(TestShell& shell, std::string_view args, std::string label = "main") {
  auto box = std::make_shared<Mailbox>();
  host::Invocation c;
  c.name = "calendars";
  c.payload = *json::parse(args);
  c.window = std::move(label);
  c.responder = std::make_unique<testing::RecordingResponder>(box);
  c.shell = &shell;
  EXPECT_TRUE(dispatch_command(c));
  // Does nothing when dispatch has moved the responder out; the shared mailbox stays readable
  // either way.
  c.responder.reset();
  return box->wait().text;
}

std::string refused(std::string_view key, std::string_view reason) { return invalid_args(key, "calendars", reason); }

TEST(CalendarsCommand, ArgumentsAreReadBeforeAnythingElse) {
  TestShell shell;
  // An unknown type is refused with the full list of tags, in this order. Tags are case-sensitive,
  // so `List` is unknown although `list` exists.
  const std::string tags =
      "one of `list`, `preferences`, `configure`, `saveHistory`, `cache`, `fetch`, `add`, `refresh`, `edit`, "
      "`remove`";
  struct Case {
    const char* args;
    std::string answer;
  };
  // Each row breaks one thing. A null `portable` counts as a wrong type and not as a missing key,
  // 1 does not pass for true, and 9223372036854775808 is one more than the largest i64.
  for (
      const Case& c : {
          Case{R"({"request": {"type": "list"}})", refused("portable", missing_key("calendars", "portable"))},
          Case{R"({"portable": null, "request": {"type": "list"}})",
               refused("portable", "invalid type: null, expected a boolean")},
          Case{R"({"portable": 1, "request": {"type": "list"}})",
               refused("portable", "invalid type: integer `1`, expected a boolean")},
          Case{R"({"portable": false})", refused("request", missing_key("calendars", "request"))},
          Case{R"({"portable": false, "request": "list"})",
               refused("request", "invalid type: string \"list\", expected internally tagged enum Request")},
          Case{R"({"portable": false, "request": {}})", refused("request", "missing field `type`")},
          Case{R"({"portable": false, "request": {"type": "List"}})",
               refused("request", "unknown variant `List`, expected " + tags)},
          Case{
              R"({"portable": false, "request": {"type": "edit", "id": 1, "name": "n", "color": "#000000", "visible": 1}})",
              refused("request", "invalid type: integer `1`, expected a boolean")},
          Case{R"({"portable": false, "request": {"type": "cache", "id": 12.5}})",
               refused("request", "invalid type: floating point `12.5`, expected i64")},
          Case{R"({"portable": false, "request": {"type": "cache", "id": 9223372036854775808}})",
               refused("request", "invalid value: integer `9223372036854775808`, expected i64")},
          Case{R"({"portable": false, "request": {"type": "add", "name": "n"}})",
               refused("request", "missing field `color`")},
      }) {
    // Both windows must get the same text; if the label were judged first, "quick" would be told
    // that it has no access to the data.
    EXPECT_EQ(call(shell, c.args), c.answer) << c.args;
    // Arguments come before the window is judged.
    EXPECT_EQ(call(shell, c.args, "quick"), c.answer) << c.args;
  }
}

TEST(CalendarsCommand, OnlyTheMainWindowAndNeverWithoutItsLock) {
  TestShell shell;
  auto& slot = shell.states().get<storage::StoreSlot>();
  {
    // Other windows are refused without waiting for the lock.
    std::lock_guard busy(slot.lock);
    // The test holds the slot's lock during these calls, so a command that locked before judging
    // the label would never answer and the test would hang. "Main" shows that the label is
    // compared with case.
    for (const char* label : {"quick", "focus-mini", "kest-preview", "shot-1", "Main"})
      EXPECT_EQ(call(shell, R"({"portable": false, "request": {"type": "list"}})", label), "Нет доступа к данным")
          << label;
  }
  // Before a store is open every request is refused, whatever its mode, and nothing is opened.
  for (const char* args : {R"({"portable": false, "request": {"type": "list"}})",
                           R"({"portable": true, "request": {"type": "preferences"}})",
                           R"({"portable": false, "request": {"type": "fetch"}})",
                           R"({"portable": false, "request": {"type": "configure", "value": null}})"})
    EXPECT_EQ(call(shell, args), kUnavailableCalendar) << args;
  // The refused requests must not have opened a store on their own.
  EXPECT_FALSE(static_cast<bool>(slot.store));
  EXPECT_FALSE(calendar_folder(slot, false).has_value());

  {
    // The lock is held only for this write: calendar_folder() takes the same lock, so keeping it
    // through the checks below would block them.
    std::lock_guard g(slot.lock);
    slot.poisoned = true;
  }
  EXPECT_EQ(call(shell, R"({"portable": false, "request": {"type": "list"}})"), kUnavailableCalendar);
  EXPECT_FALSE(calendar_folder(slot, true).has_value());
}

#ifdef SORVIK_HAVE_STORE
// Checks that requests work in the folder and mode of the store in the slot, from an empty list
// through an added feed to its cached text.
TEST(CalendarsCommand, RunsInTheOpenStoresFolderAndMode) {
  namespace fs = std::filesystem;
  std::string t = (fs::temp_directory_path() / "sorvik-calendars-command-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so the template has to be a writable string.
  fs::path root = ::mkdtemp(t.data());
  ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("XDG_RUNTIME_DIR");
  {
    // The inner scope destroys the shell, and the store in its slot, before the folder is removed.
    TestShell shell;
    auto& slot = shell.states().get<storage::StoreSlot>();
    auto opened = storage::open_store(root / "default", root / "program", false);
    ASSERT_TRUE(opened) << opened.error();
    // Copied now, because *opened is moved into the slot below.
    fs::path folder = opened->active_folder;
    {
      std::lock_guard g(slot.lock);
      slot.store = std::move(*opened);
    }
    EXPECT_EQ(calendar_folder(slot, false), folder);
    // The store was opened with portable false, so asking for the other mode yields no folder.
    EXPECT_FALSE(calendar_folder(slot, true).has_value());

    EXPECT_EQ(call(shell, R"({"portable": false, "request": {"type": "list"}})"), "[]");
    EXPECT_EQ(call(shell, R"({"portable": true, "request": {"type": "list"}})"), kUnavailableCalendar);
    // The line breaks between members are plain JSON whitespace, whereas \n inside the raw string
    // reaches the parser as a JSON escape. The first feed gets id 1, which the next requests rely
    // on.
    EXPECT_EQ(call(shell, R"({"portable": false, "request": {"type": "add", "name": "Работа", "color": "#102030",
                              "url": "webcal://calendar.google.com/calendar/ical/a/basic.ics",
                              "text": "BEGIN:VCALENDAR\nEND:VCALENDAR"}})"),
              R"({"id":1,"provider":"Google"})");
    // Shows that the calendar data lands in the active folder of the store.
    EXPECT_TRUE(fs::exists(folder / "calendars.sqlite3"));
    EXPECT_EQ(call(shell, R"({"portable": false, "request": {"type": "cache", "id": 1}})"),
              R"("BEGIN:VCALENDAR\nEND:VCALENDAR")");
    // Only id 1 exists, so removing 2 is refused, with the same text as a missing store.
    EXPECT_EQ(call(shell, R"({"portable": false, "request": {"type": "remove", "id": 2}})"), kUnavailableCalendar);
  }
  fs::remove_all(root);
}

// Calls of the command run on threads of their own; adds of one feed at once leave one feed.
TEST(CalendarsCommand, ConcurrentAddsOfOneFeedLeaveOne) {
  namespace fs = std::filesystem;
  std::string t = (fs::temp_directory_path() / "sorvik-calendars-command-XXXXXX").string();
  fs::path root = ::mkdtemp(t.data());
  ::setenv("XDG_DATA_HOME", (root / "xdg").c_str(), 1);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::unsetenv("XDG_RUNTIME_DIR");
  {
    TestShell shell;
    auto& slot = shell.states().get<storage::StoreSlot>();
    auto opened = storage::open_store(root / "default", root / "program", false);
    ASSERT_TRUE(opened) << opened.error();
    {
      std::lock_guard g(slot.lock);
      slot.store = std::move(*opened);
    }
    // Half of the calls use https and half webcal for an otherwise equal address, so both
    // spellings must count as one feed.
    constexpr int kCalls = 8;
    std::vector<std::shared_ptr<Mailbox>> boxes;
    for (int i = 0; i < kCalls; ++i) {
      auto box = std::make_shared<Mailbox>();
      host::Invocation c;
      c.name = "calendars";
      std::string url = i % 2 ? "https://calendar.google.com/calendar/ical/x/basic.ics"
                              : "webcal://calendar.google.com/calendar/ical/x/basic.ics";
      // The quotes around the address belong to the JSON: the first literal ends with the opening
      // one and the second begins with the closing one.
      c.payload = *json::parse(R"({"portable": false, "request": {"type": "add", "name": "n", "color": "#000000",
                                   "url": ")" +
                               url + R"(", "text": "BEGIN:VCALENDAR END:VCALENDAR"}})");
      c.window = "main";
      c.responder = std::make_unique<testing::RecordingResponder>(box);
      c.shell = &shell;
      // Answers are not awaited here, so that the calls can overlap.
      ASSERT_TRUE(dispatch_command(c));
      boxes.push_back(box);
    }
    int added = 0;
    // Which call wins is open, so answers are counted and not matched to an index: one gets id 1
    // and the other seven are told that the calendar is already connected. Waiting for all eight
    // also keeps the shell alive until the last answer.
    for (auto& box : boxes) {
      std::string answer = box->wait().text;
      if (answer == R"({"id":1,"provider":"Google"})") {
        ++added;
      } else {
        EXPECT_EQ(answer, "Этот календарь уже подключён.");
      }
    }
    EXPECT_EQ(added, 1);
  }
  fs::remove_all(root);
}

#endif

}  // namespace
}  // namespace sorvik::commands
