/*
 * Sends commands by name through `dispatch_command` to a `TestShell` and checks what lands in the
 * `Mailbox`: the text, whether it is JSON or a refusal, how many answers came and on which thread.
 * `send` builds the invocation, dispatches it and waits, so a synchronous command and one on a
 * worker thread read alike. Expected texts are compared whole nearly everywhere, so a change of
 * wording, or of the order in which a body takes its arguments, fails here. The last test goes
 * round the command table and gives `dispatch_row` rows of its own, whose bodies throw.
 */
#include "commands/dispatch.hpp"

#include <gtest/gtest.h>

#include <new>
#include <set>
#include <stdexcept>

#include "commands/args.hpp"
#include "commands/table.hpp"
#include "commands/test_shell.hpp"
#include "host/time_cells.hpp"
#include "storage/slot.hpp"

namespace sorvik::commands {
namespace {

using testing::Mailbox;
using testing::Outcome;
using testing::RecordingResponder;
using testing::TestShell;

const std::string kPlaceholder(kUnavailable);
// Written out as a literal, so that the cases compare with the text a caller sees and not with the
// constant that `show_tray_notice` sends.
const std::string kNoticeRefused = "Linux не принял уведомление Sorvik";
// The refusal of the preview commands for other callers. The cases call from `main`, so getting
// this text shows that the arguments were accepted first.
const std::string kPreviewOnly = "Команда доступна только окну напоминания";
// A macro and not a constant, because the cases paste it between raw string literals, and only
// literals are joined that way. It gives three of the nine fields of `Sounds`; the others may be
// absent.
#define SOUNDS R"({"base": "bell", "volume": 80, "favorites": ["drop"]})"

// Malformed JSON marks the test as failed but does not stop it: the caller goes on with a default
// value. The error is read only when the check fails, so only when there is one.
json::Value parse(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << v.error();
  return v ? *v : json::Value();
}

// `taken` is what `dispatch_command` returned, and `responder_left` tells whether the invocation
// still held its responder afterwards. Together they separate a call that was served from one left
// to the shell.
struct Sent {
  bool taken = false;
  bool responder_left = false;
  Outcome outcome;
};

// Makes one call and returns once its outcome is known. `window` is the label of the calling
// window; `std::nullopt` stands for a caller that is no window.
Sent send(TestShell& shell, std::string name, host::Payload payload,
          std::optional<std::string> window = std::string("main")) {
  // Shared with the responder, which for an asynchronous command is moved to the worker's task, so
  // the mailbox lives as long as either side needs it.
  auto box = std::make_shared<Mailbox>();
  host::Invocation call;
  call.name = std::move(name);
  call.payload = std::move(payload);
  call.window = std::move(window);
  call.responder = std::make_unique<RecordingResponder>(box);
  call.shell = &shell;
  Sent s;
  s.taken = dispatch_command(call);
  // Must be read before the reset below. For a worker command it is already settled here, because
  // `dispatch_row` moves the responder into the task before it returns.
  s.responder_left = call.responder != nullptr;
  // An unknown name leaves the responder here; it is dropped before the wait, so that this frame
  // holds nothing that could still answer. After a taken call the pointer is null and this does
  // nothing.
  call.responder.reset();
  s.outcome = box->wait();
  return s;
}

Sent send_json(TestShell& shell, std::string name, std::string_view args,
               std::optional<std::string> window = std::string("main")) {
  return send(shell, std::move(name), parse(args), std::move(window));
}

// Pins the shape of the table. The bounds are met by real names: `storage` has 7 bytes and
// `test_notification` has 17.
TEST(CommandTable, ThirtyTwoDistinctNamesOfSevenToSeventeenBytes) {
  auto names = command_names();
  ASSERT_EQ(names.size(), 32u);
  std::set<std::string_view> distinct(names.begin(), names.end());
  // The set folds equal names together, so a name listed twice would make it smaller than the
  // table.
  EXPECT_EQ(distinct.size(), 32u);
  for (auto n : names) {
    EXPECT_GE(n.size(), 7u) << n;
    EXPECT_LE(n.size(), 17u) << n;
    // No name has 8 or 16 bytes. The unknown names below use both lengths, with `storages` and
    // `focus_snapshot__`.
    EXPECT_NE(n.size(), 8u) << n;
    EXPECT_NE(n.size(), 16u) << n;
  }
  std::set<std::string_view> async;
  for (auto n : names)
    if (is_async_command(n)) async.insert(n);
  // Compares the whole set, so it fails both when a command becomes asynchronous and when one
  // stops being so. Such a change moves the body to another thread.
  EXPECT_EQ(async, (std::set<std::string_view>{"storage", "calendars", "shot_start"}));
}

// An empty object is enough for every command: a refusal for a missing key counts as an answer
// just as a result does. What matters is that there is exactly one.
TEST(CommandTable, EveryNameIsTakenAndAnsweredOnce) {
  TestShell shell;
  for (auto n : command_names()) {
    Sent s = send_json(shell, std::string(n), "{}");
    EXPECT_TRUE(s.taken) << n;
    EXPECT_FALSE(s.responder_left) << n;
    EXPECT_EQ(s.outcome.answers, 1) << n;
  }
}

TEST(CommandTable, UnknownNamesAreLeftUnanswered) {
  // Near misses of real names in case, blanks and length. The last entry states its length,
  // because a view made from the literal alone would end at the NUL and be the known name
  // `storage`.
  const std::string_view cases[] = {
      "Storage",                         // a capital letter
      "storage ",                        // a trailing blank (8 bytes)
      " storage",                        // a leading blank
      "storages",                        // 8 bytes
      "shot_framesshot_f",               // 17 bytes, no such name
      "focus_snapshot__",                // 16 bytes
      "test_notification_",              // 18 bytes
      "",                                // empty
      "stora",                           // too short
      "QUICK_SHOW",                      // all capitals
      std::string_view("storage\0", 8),  // a NUL after a known name
  };
  TestShell shell;
  for (auto name : cases) {
    // The string is built from the view and so keeps its length, the NUL included.
    Sent s = send_json(shell, std::string(name), "{}");
    EXPECT_FALSE(s.taken) << '"' << name << '"';
    // `dispatch_command` returns false before it touches the responder, so the shell can still
    // answer the call itself.
    EXPECT_TRUE(s.responder_left) << '"' << name << '"';
    EXPECT_EQ(s.outcome.answers, 0) << '"' << name << '"';
  }
  // The name is put in as it came, so the trailing blank of `storage ` shows as two blanks before
  // "not".
  EXPECT_EQ(command_not_found("storage "), "Command storage  not found");
  EXPECT_EQ(command_not_found("Storage"), "Command Storage not found");
}

// One row of both argument tables. `expected` is the text of the outcome, either a refusal or the
// JSON of a result such as `null`.
struct Case {
  const char* command;
  const char* args;  // JSON payload
  std::string expected;
};

// With `url`, `open_note_link` and a reason R this gives "invalid args `url` for command
// `open_note_link`: R".
std::string args_refusal(std::string_view key, std::string_view command, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

// Names key and command twice, once in the frame and once in the reason: for `mode` and
// `set_startup` the reason is "command set_startup missing required key mode".
std::string missing(std::string_view key, std::string_view command) {
  return args_refusal(key, command, "command " + std::string(command) + " missing required key " + std::string(key));
}

// Refusals made while arguments are taken out of the payload. A value of the wrong kind is an
// invalid type (1.5 for a u64), while an integer outside the range is an invalid value (-1 for a
// u64, 256 for a u8, 2147483648 for an i32).
TEST(ArgumentRefusals, Table) {
  // Each text names one key only, because the first failing take throws out of the body. So
  // `listen_sound` with `{}` complains of `sounds` and says nothing of `tone`.
  const Case cases[] = {
      // missing keys, named in declared order
      {"set_startup", R"({})", missing("mode", "set_startup")},
      {"set_startup", R"({"mode": "on"})", missing("expected", "set_startup")},
      {"listen_sound", R"({"tone": "bell"})", missing("sounds", "listen_sound")},
      {"listen_sound", R"({})", missing("sounds", "listen_sound")},
      {"listen_sound", R"({"sounds": )" SOUNDS "}", missing("tone", "listen_sound")},
      {"listen_sound", R"({"sounds": {"volume": 80}, "tone": "bell"})",
       args_refusal("sounds", "listen_sound", "missing field `base`")},
      {"listen_sound", R"({"sounds": [], "tone": "bell"})",
       args_refusal("sounds", "listen_sound", "invalid length 0, expected struct Sounds with 9 elements")},
      {"listen_sound", R"({"sounds": )" SOUNDS R"(, "tone": null})",
       args_refusal("tone", "listen_sound", "invalid type: null, expected string or map")},
      {"test_notification", R"({"sounds": {"base": "Bell", "volume": 1, "favorites": []}})",
       args_refusal("sounds", "test_notification",
                    "unknown variant `Bell`, expected one of `system`, `silent`, `croak`, `double`, `drop`, "
                    "`pond`, `bell`, `bamboo`, `piano`, `retro`, `custom`, `random`")},
      {"storage", R"({})", missing("request", "storage")},
      {"calendars", R"({"request": {}})", missing("portable", "calendars")},
      {"focus_finished", R"({"sound": true})", missing("body", "focus_finished")},
      // wrong JSON types
      {"watch_focus", R"({"deadline": 1.5})",
       args_refusal("deadline", "watch_focus", "invalid type: floating point `1.5`, expected u64")},
      {"watch_focus", R"({"deadline": "5"})",
       args_refusal("deadline", "watch_focus", "invalid type: string \"5\", expected u64")},
      {"care_available", R"({"inside": 1})",
       args_refusal("inside", "care_available", "invalid type: integer `1`, expected a boolean")},
      {"open_note_link", R"({"url": 5})",
       args_refusal("url", "open_note_link", "invalid type: integer `5`, expected a string")},
      {"calendars", R"({"portable": "true", "request": {}})",
       args_refusal("portable", "calendars", "invalid type: string \"true\", expected a boolean")},
      {"preview_visible", R"({"visible": true, "sound": "yes"})",
       args_refusal("sound", "preview_visible", "invalid type: string \"yes\", expected a boolean")},
      {"listen_sound", R"({"sounds": )" SOUNDS R"(, "tone": "Piano"})",
       args_refusal("tone", "listen_sound",
                    "unknown variant `Piano`, expected one of `system`, `silent`, `croak`, `double`, `drop`, "
                    "`pond`, `bell`, `bamboo`, `piano`, `retro`, `custom`, `random`")},
      {"listen_sound", R"({"sounds": )" SOUNDS R"(, "tone": 3})",
       args_refusal("tone", "listen_sound", "invalid type: integer `3`, expected string or map")},
      // integers out of range
      {"watch_focus", R"({"deadline": -1})",
       args_refusal("deadline", "watch_focus", "invalid value: integer `-1`, expected u64")},
      {"focus_sync", R"({"phase": 256, "snapshot": null})",
       args_refusal("phase", "focus_sync", "invalid value: integer `256`, expected u8")},
      {"focus_sync", R"({"phase": -1, "snapshot": null})",
       args_refusal("phase", "focus_sync", "invalid value: integer `-1`, expected u8")},
      // four integers
      {"shot_present", R"({"pin": [1, 2, 3]})",
       args_refusal("pin", "shot_present", "invalid length 3, expected an array of length 4")},
      {"shot_present", R"({"pin": [1, 2, 3, 4, 5]})",
       args_refusal("pin", "shot_present", "invalid length 5, expected fewer elements in array")},
      {"shot_present", R"({"pin": [1, 2, 3, 2147483648]})",
       args_refusal("pin", "shot_present", "invalid value: integer `2147483648`, expected i32")},
      {"shot_present", R"({"pin": [1, 2.5, 3, 4]})",
       args_refusal("pin", "shot_present", "invalid type: floating point `2.5`, expected i32")},
      {"shot_present", R"({"pin": {"x": 1}})",
       args_refusal("pin", "shot_present", "invalid type: map, expected an array of length 4")},
      // the first failure ends the taking out: "snapshot" is never looked at
      {"focus_sync", R"({"phase": 300})",
       args_refusal("phase", "focus_sync", "invalid value: integer `300`, expected u8")},
      // a JSON payload that is not an object holds no keys
      {"set_startup", R"(["on", "x"])", missing("mode", "set_startup")},
      {"set_startup", R"("mode")", missing("mode", "set_startup")},
      {"set_startup", R"(null)", missing("mode", "set_startup")},
      {"open_note_link", R"(42)", missing("url", "open_note_link")},
  };
  TestShell shell;
  for (const Case& c : cases) {
    Sent s = send_json(shell, c.command, c.args);
    EXPECT_TRUE(s.taken) << c.command << ' ' << c.args;
    // The kind is checked as well as the text, since a command could answer with JSON that reads
    // the same.
    EXPECT_EQ(s.outcome.kind, Outcome::Kind::refused) << c.command << ' ' << c.args;
    EXPECT_EQ(s.outcome.text, c.expected) << c.command << ' ' << c.args;
  }
}

// The counterpart of the table above: the expected text comes from the body's own work, which
// proves that no argument was refused. For this shell that work often ends in a refusal of another
// sort.
TEST(ArgumentRefusals, ArgumentsThatPassReachTheBody) {
  // Holds the limits that must still pass: 255 for a u8, -2147483648 for an i32 and
  // 18446744073709551615 for a u64. For the optional `pin`, null and an absent key give the same
  // result, while the required `snapshot` accepts null as its value. `sounds` also comes as an
  // array of nine elements in place of an object.
  const Case cases[] = {
      {"focus_sync", R"({"phase": 255, "snapshot": null})", "null"},
      {"focus_sync", R"({"phase": 0, "snapshot": {"a": [1]}})", "null"},
      // every argument is taken before the caller is looked at
      {"preview_visible", R"({"visible": false})", kPreviewOnly},
      {"preview_visible", R"({"visible": true, "sound": null, "tone": null, "kind": null})", kPreviewOnly},
      {"preview_visible", R"({"visible": true, "sound": true, "tone": "croak", "fallback": "x"})", kPreviewOnly},
      {"shot_present", R"({"pin": null})", "Нет снимка"},
      {"shot_present", R"({})", "Нет снимка"},
      {"shot_present", R"({"pin": [-2147483648, 0, 100, 64]})", "Нет снимка"},
      // No status is "": refused before anything is written.
      {"set_startup", R"({"mode": "on", "expected": "", "unused": [1, 2]})",
       "Настройка изменилась. Откройте настройки заново."},
      // This shell has no notification service.
      {"test_notification", R"([true])", kNoticeRefused},  // no object: optional keys are none
      {"test_notification", R"({"sound": false})", kNoticeRefused},
      {"calendar_notice", R"({"banner": null, "body": "Встреча", "sound": false})", kNoticeRefused},
      {"listen_sound", R"({"sounds": )" SOUNDS R"(, "tone": "double"})", "null"},
      {"listen_sound", R"({"sounds": ["system", 0, null, null, null, null, [], null, null], "tone": {"random": null}})",
       "null"},
      {"focus_finished", R"({"body": "Готово", "sound": true, "sounds": null, "banner": {"x": 1}})", kNoticeRefused},
      {"shot_message", R"({"target": "main", "payload": null})", "Нет доступа"},
      {"quick_show", R"("anything")", "null"},
      {"watch_focus", R"({"deadline": 18446744073709551615})", "null"},
  };
  TestShell shell;
  for (const Case& c : cases) {
    Sent s = send_json(shell, c.command, c.args);
    // Only the text is compared, because the rows mix results with refusals.
    EXPECT_EQ(s.outcome.text, c.expected) << c.command << ' ' << c.args;
  }
}

TEST(ArgumentRefusals, BytesPayload) {
  TestShell shell;
  host::Bytes raw{0x89, 'P', 'N', 'G'};
  // A command with JSON arguments refuses raw bytes for its first key.
  Sent s = send(shell, "open_note_link", raw);
  EXPECT_EQ(s.outcome.text,
            args_refusal("url", "open_note_link",
                         "command open_note_link expected a value for key url but the IPC call used a bytes payload"));
  // Also for an optional key.
  s = send(shell, "test_notification", raw);
  // A JSON payload that is no object leaves the optional keys empty, as `[true]` does above, but a
  // bytes payload is refused. `sound` is named because it is the first key the body takes.
  EXPECT_EQ(s.outcome.text, args_refusal("sound", "test_notification",
                                         "command test_notification expected a value for key sound but the IPC call "
                                         "used a bytes payload"));
  // Commands without keys run with any payload; the binary commands take the body themselves.
  for (const char* name : {"quick_show", "quick_hide"}) {
    s = send(shell, name, raw);
    EXPECT_EQ(s.outcome.text, "null") << name;
  }
  for (const char* name : {"shot_copy", "shot_save"}) {
    s = send(shell, name, raw);
    EXPECT_EQ(s.outcome.text, "Нет доступа") << name;  // the main window is no shot window
  }
  s = send(shell, "focus_sleep", raw);
  // `focus_sleep` takes no argument, so the payload does not matter. The number it answers is
  // checked in the `FocusTimes` tests.
  EXPECT_EQ(s.outcome.kind, Outcome::Kind::json);
}

TEST(ArgumentRefusals, CallerThatIsNoWindow) {
  TestShell shell;
  // The window is the first argument: it fails before any key is looked at.
  for (const char* name : {"set_startup", "shot_copy", "watch_focus", "storage", "shot_start"}) {
    // The empty object would also fail for a missing key in `set_startup` or `watch_focus`, so the
    // text shows which check came first.
    Sent s = send_json(shell, name, "{}", std::nullopt);
    EXPECT_EQ(s.outcome.text, "current webview is not a WebviewWindow") << name;
  }
  // Commands that declare no window do not need one.
  Sent s = send_json(shell, "quick_hide", "{}", std::nullopt);
  EXPECT_EQ(s.outcome.text, "null");
}

TEST(AsyncCommands, AnswerFromAWorkerThread) {
  TestShell shell;
  for (const char* name : {"calendars", "shot_start"}) {
    // A view, so that the comparisons below look at the characters; comparing two `const char*`
    // would compare addresses.
    std::string_view n = name;
    const char* args =
        n == "shot_start" ? R"({"mode": "area"})" : R"({"portable": false, "request": {"type": "list"}})";
    Sent s = send_json(shell, name, args);
    EXPECT_TRUE(s.taken);
    // No store is open yet: the calendars refuse with their own text; a shot has no window here.
    EXPECT_EQ(s.outcome.text, n == "calendars" ? "Календарь недоступен. Откройте список заново."
                              : n == "shot_start" ? "Нет окна снимка"
                                                  : kPlaceholder)
        << name;
    // The outcome records the thread that answered. `send` has waited for it, so the value is
    // final here.
    EXPECT_NE(s.outcome.thread, std::this_thread::get_id()) << name;
  }
  // A storage request that is refused before it reaches the disk still answers from a worker.
  Sent storage = send_json(shell, "storage", R"({"request": {"type": "Info"}})");
  EXPECT_TRUE(storage.taken);
  // Only the start is compared, which leaves the list of accepted variants out of this test.
  EXPECT_TRUE(storage.outcome.text.starts_with("invalid args `request` for command `storage`: unknown variant `Info`"))
      << storage.outcome.text;
  EXPECT_NE(storage.outcome.thread, std::this_thread::get_id());
  // A synchronous command answers on the calling thread.
  Sent s = send_json(shell, "focus_sleep", "{}");
  EXPECT_EQ(s.outcome.thread, std::this_thread::get_id());
}

TEST(AsyncCommands, DataCommandsServeOnlyTheMainWindow) {
  TestShell shell;
  // The last two labels differ from `main` by a capital and by a trailing blank, so the label has
  // to match exactly.
  for (const char* label : {"quick", "focus-mini", "kest-preview", "shot-1", "Main", "main "}) {
    for (const char* name : {"storage", "calendars"}) {
      // The arguments are complete for each command, otherwise a missing key would be refused
      // before the window is judged.
      const std::string args = std::string_view(name) == "storage"
                                   ? R"({"request": {"type": "info"}})"
                                   : R"({"portable": true, "request": {"type": "list"}})";
      Sent s = send_json(shell, name, args, std::string(label));
      EXPECT_EQ(s.outcome.text, "Нет доступа к данным") << name << " from " << label;
    }
  }
  // Arguments are taken before the window is judged.
  Sent s = send_json(shell, "storage", "{}", std::string("quick"));
  EXPECT_EQ(s.outcome.text, missing("request", "storage"));
  // Read after thirteen refused calls, six labels with two commands each and the one above: none
  // of them may have opened the store.
  auto& slot = shell.states().get<storage::StoreSlot>();
  EXPECT_FALSE(slot.store);
}

// The answer is `null` whether or not the deadline was stored, so each call is followed by a look
// at the cell itself.
TEST(FocusTimes, WatchFocusStoresOnlyFromTheMainWindow) {
  TestShell shell;
  auto& cells = shell.states().get<host::TimeCells>();
  EXPECT_EQ(send_json(shell, "watch_focus", R"({"deadline": 1700000000000})").outcome.text, "null");
  // The value does not fit in 32 bits, so a narrower type on the way would show here.
  EXPECT_EQ(cells.focus_deadline.load(), 1700000000000u);
  EXPECT_EQ(send_json(shell, "watch_focus", R"({"deadline": 5})", std::string("focus-mini")).outcome.text, "null");
  // The 5 from `focus-mini` was answered but not stored; the cell keeps the earlier deadline.
  EXPECT_EQ(cells.focus_deadline.load(), 1700000000000u);
  EXPECT_EQ(send_json(shell, "watch_focus", R"({"deadline": 0})").outcome.text, "null");
  // A zero from the main window is written like any other value and replaces the deadline.
  EXPECT_EQ(cells.focus_deadline.load(), 0u);
}

// A fresh shell answers 0. The second value is put straight into the cell and must come back with
// all its digits.
TEST(FocusTimes, FocusSleepAnswersTheLastSuspend) {
  TestShell shell;
  auto& cells = shell.states().get<host::TimeCells>();
  EXPECT_EQ(send_json(shell, "focus_sleep", "{}").outcome.text, "0");
  cells.last_suspend_at.store(1751234567890);
  EXPECT_EQ(send_json(shell, "focus_sleep", R"({"x": 1})").outcome.text, "1751234567890");
}

// The cells belong to the states of one shell. Were they global, the 42 stored through `one` would
// show in `two` and carry over between tests.
TEST(FocusTimes, EachShellHasItsOwnCells) {
  TestShell one, two;
  one.states().get<host::TimeCells>().focus_deadline.store(42);
  EXPECT_EQ(two.states().get<host::TimeCells>().focus_deadline.load(), 0u);
}

// This body and those after it fit the `Body` signature and ignore their arguments; each one ends
// in a different handler of `run` or reaches the same one by another type.
void throws_refusal(Args&, Answer&) { throw Refusal{"отказано"}; }
// `std::bad_alloc` derives from `std::exception`, so `run` must catch it first; otherwise the call
// would get the general failure text.
void throws_bad_alloc(Args&, Answer&) { throw std::bad_alloc(); }
// The word "broken" goes to stderr only; the caller gets the general text.
void throws_runtime(Args&, Answer&) { throw std::runtime_error("broken"); }
// An int is no `std::exception`, so only the catch-all handler takes it.
void throws_int(Args&, Answer&) { throw 7; }
// Above `max_size` the string throws `std::length_error` without asking the allocator, so this
// counts as a failed command and not as lack of memory.
void asks_too_much(Args&, Answer&) { std::string().reserve(std::string().max_size() + 1); }

#ifndef __SANITIZE_ADDRESS__
// Takes its argument, then asks the allocator for far more than any machine has (the address
// sanitizer stops the process on such a request instead of failing it).
void fails_to_allocate(Args& a, Answer&) {
  // The `Boundary` test sends `{"text": "x"}` for this; without the key the body would end in a
  // refusal before it allocates.
  [[maybe_unused]] auto text = a.required<std::string>("text");
  std::vector<std::string> parts;
  // `reserve` throws `std::length_error` only above `max_size`, so exactly this count goes on to
  // the allocator, which fails with `std::bad_alloc`.
  parts.reserve(parts.max_size());
}
#endif

// Runs each body once on the calling thread and once on a worker. Both paths end in `run`, so
// text, kind and number of answers must agree.
TEST(Boundary, WhatABodyThrowsRefusesTheCallAndServingGoesOn) {
  struct Row {
    Body body;
    std::string want;
  };
  const Row rows[] = {
      {throws_refusal, "отказано"},
      {throws_bad_alloc, "Не хватило памяти для команды probe"},
      {asks_too_much, "Команда probe завершилась с ошибкой"},  // length_error
      {throws_runtime, "Команда probe завершилась с ошибкой"},
      {throws_int, "Команда probe завершилась с ошибкой"},
#ifndef __SANITIZE_ADDRESS__
      {fails_to_allocate, "Не хватило памяти для команды probe"},
#endif
  };
  TestShell shell;
  for (bool async : {false, true}) {
    for (const Row& r : rows) {
      // The row lives only for this round of the loop. That is enough, because `dispatch_row`
      // copies the body into the task and does not keep the row.
      Command row{"probe", async, host::kinds_of(host::WindowKind::main), r.body};
      auto box = std::make_shared<Mailbox>();
      host::Invocation call;
      // The refusal texts take the name from the call and not from the row.
      call.name = "probe";
      call.payload = parse(R"({"text": "x"})");
      call.window = "main";
      call.responder = std::make_unique<RecordingResponder>(box);
      call.shell = &shell;
      // Called directly, because `probe` is not in the command table and `dispatch_command` would
      // not find it.
      dispatch_row(call, row);
      call.responder.reset();
      Outcome o = box->wait();
      EXPECT_EQ(o.kind, Outcome::Kind::refused) << r.want << ' ' << async;
      EXPECT_EQ(o.text, r.want) << async;
      EXPECT_EQ(o.answers, 1);
      if (async) {
        EXPECT_NE(o.thread, std::this_thread::get_id());
      }
      // The next call is served as usual.
      EXPECT_EQ(send_json(shell, "watch_focus", R"({"deadline": 0})").outcome.text, "null");
    }
  }
}

}  // namespace
}  // namespace sorvik::commands
