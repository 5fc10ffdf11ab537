/*
 * Checks that a save keeps what it should and that a failed one changes nothing. Tests write a
 * workspace to a file, reload it or query its rows, and compare; failures are provoked by making a
 * chosen database operation fail, by invalid records and by absent attachments. Shown marks are
 * set with direct SQL, since the workspace record has no field the tests could use for them. Later
 * tests then edit one property at a time to see whether a save keeps the mark.
 */
#include "storage/save.hpp"

#include <gtest/gtest.h>

#include "storage/testing.hpp"

namespace sorvik::storage {
namespace {

using namespace testing;
class Save : public Folder {};

// After a failed load it records the error and hands back an empty workspace, so the caller's
// comparison fails instead of dereferencing an error.
Workspace reload(sqlite::Connection& c) {
  auto ws = load_workspace(c);
  EXPECT_TRUE(ws) << ws.error();
  return ws ? std::move(*ws) : Workspace{};
}

TEST_F(Save, FixtureWorkspaceSurvivesLoadSaveLoad) {
  Workspace fixture = fixture_workspace();
  ASSERT_FALSE(fixture.boards.empty());
  ASSERT_FALSE(fixture.reminders.empty());
  auto c = create(fixture);
  Workspace first = reload(c);
  EXPECT_TRUE(same_as_saved(first, fixture));
  // Saves what was loaded, not the fixture, so the second load shows whether a full round trip
  // loses anything.
  ASSERT_TRUE(save_workspace(c, first, false));
  Workspace second = reload(c);
  EXPECT_TRUE(same_workspace(first, second));
  // A fresh connection, the way the next start of the program reads it.
  auto again = open_workspace_db(path, false, &test_password());
  ASSERT_TRUE(again);
  EXPECT_TRUE(same_workspace(reload(*again), first));
}

TEST_F(Save, SavingUnchangedKeepsEveryRow) {
  auto c = create(fixture_workspace());
  // Every mark is set first, because rows that are all unshown would look the same even if a save
  // lost the marks.
  exec(c, "UPDATE personal_alarms SET sent=1, next_at=NULL");
  exec(c, "UPDATE alarms SET sent=1");
  // quote() turns NULL into the word NULL. A bare NULL would make the whole concatenation NULL,
  // and group_concat would silently skip that row.
  auto dump = [&] {
    return text(c,
                "SELECT group_concat(r, '|') FROM (SELECT quote(board)||quote(task)||quote(at)||quote(sent) AS r "
                "FROM alarms UNION ALL SELECT quote(id)||quote(at)||quote(sent)||quote(next_at) FROM "
                "personal_alarms UNION ALL SELECT quote(board)||quote(pos)||quote(id)||quote(details) FROM tasks "
                "UNION ALL SELECT id FROM attachments)");
  };
  auto before = dump();
  ASSERT_TRUE(save_workspace(c, reload(c), false));
  EXPECT_EQ(dump(), before);
}

// Every operation of a save in turn fails; each time the file keeps its bytes and the
// connection goes on working.
TEST_F(Save, AFailureAtAnyStatementLeavesTheFileAsItWas) {
  Workspace fixture = fixture_workspace();
  auto c = create(fixture);
  Workspace changed = reload(c);
  // The edits reach different parts of the save: board rows, personal reminders, uploads and
  // attachment references. The upload's four unpadded base64 characters hold three bytes, which is
  // the size declared for the file.
  changed.boards[0].name = "Другое имя";
  changed.reminders.pop_back();
  changed.uploads["new-file"] = "AAEC";
  changed.boards[0].items[0].details->files.push_back(Attachment{"new-file", "новый.bin", 3, "", std::nullopt});

  const auto hash = file_hash(path);
  int failures = 0;
  // Each round makes the n-th operation fail, one further than the round before. The loop ends
  // once n lies beyond the last operation and the save succeeds.
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    c.fail_operation(n);
    auto r = save_workspace(c, changed, false);
    // Switched off before the checks, or reloading could run into the planned failure.
    c.fail_operation(0);
    if (r) break;
    ++failures;
    // Keeps the loop from running forever if the save fails for a reason unrelated to the planned
    // failure.
    ASSERT_LT(n, 10000);
    EXPECT_FALSE(c.in_transaction());
    EXPECT_EQ(file_hash(path), hash);
    ASSERT_TRUE(same_as_saved(reload(c), fixture));
  }
  // If the planned failures had no effect, the first round would succeed and leave this count at
  // zero, so the test cannot pass without exercising them.
  EXPECT_GT(failures, 20);
  EXPECT_NE(file_hash(path), hash);
  EXPECT_TRUE(same_as_saved(reload(c), changed));
}

// The upgrade inside a save fails at any step and leaves the older file whole.
TEST_F(Save, AFailedUpgradeKeepsTheOldVersion) {
  Workspace model = fixture_workspace();
  make_version_file(path, 3, model, nullptr);
  auto c = open_workspace_db(path, true, nullptr);
  ASSERT_TRUE(c);
  // Loading alone does not upgrade: the file still says version 3 after each failed save, and only
  // the completed one takes it to 22.
  Workspace loaded = reload(*c);
  const auto hash = file_hash(path);
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    c->fail_operation(n);
    auto r = save_workspace(*c, loaded, false);
    c->fail_operation(0);
    if (r) break;
    ASSERT_LT(n, 10000);
    EXPECT_EQ(file_hash(path), hash);
    EXPECT_EQ(*check_application_id(*c), 3);
  }
  EXPECT_EQ(*check_application_id(*c), 22);
}

TEST_F(Save, AWorkspaceThatBreaksARuleTouchesNothing) {
  auto c = create(fixture_workspace());
  const auto hash = file_hash(path);
  Workspace bad = fixture_workspace();
  bad.version = 2;
  bad.boards.push_back(bad.boards[0]);  // would also clash on the board identity
  // The rules are checked before a transaction begins, which is why none is open afterwards and
  // the bytes are the same.
  auto r = save_workspace(c, bad, false);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Отсутствует или повторяется идентификатор доски");
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(file_hash(path), hash);

  // What the rules refuse on the way in they refuse on the way out.
  exec(c, "UPDATE tasks SET priority=9 WHERE rowid=(SELECT min(rowid) FROM tasks)");
  // The direct SQL above went round the checks of a save, so it is the load that has to refuse the
  // bad priority.
  auto loaded = load_workspace(c);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error(), "Повреждены данные карточки");
}

// One edit made between two saves of the same file. `change` only labels the failure output;
// `apply` alters the record, and `stays_sent` says whether the mark should survive.
struct ReminderCase {
  const char* change;
  std::function<void(Workspace&)> apply;
  bool stays_sent;
};

TEST_F(Save, PersonalReminderStaysSentOnlyWhileItsMomentAndRuleStay) {
  const ReminderCase cases[] = {
      {"nothing", [](Workspace&) {}, true},
      {"name", [](Workspace& w) { w.reminders[0].name = "Новое имя"; }, true},
      {"at", [](Workspace& w) { w.reminders[0].at = "2025-03-03T10:00"; }, false},
      {"rule",
       [](Workspace& w) {
         w.reminders[0].repeat = recurrence::Daily{2, std::nullopt};
       },
       false},
      {"rule removed", [](Workspace& w) { w.reminders[0].repeat.reset(); }, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.change);
    // Each case needs a new file, or marks and rows of the previous case would carry over.
    std::filesystem::remove(path);
    Workspace ws = fixture_workspace();
    ws.reminders.resize(1);
    ws.reminders[0] = PersonalReminder{"r1", "Врач", "2025-03-03T09:00", recurrence::Daily{7, std::nullopt}};
    auto c = create(ws);
    // Puts the row in the state of a reminder already shown, with the next moment seven days on: 3
    // March plus 7 gives 10 March. An edited moment or rule must clear both columns, giving
    // `0,NULL`.
    exec(c, "UPDATE personal_alarms SET sent=1, next_at='2025-03-10T09:00'");
    k.apply(ws);
    ASSERT_TRUE(save_workspace(c, ws, false));
    EXPECT_EQ(text(c, "SELECT sent || ',' || ifnull(next_at, 'NULL') FROM personal_alarms"),
              k.stays_sent ? "1,2025-03-10T09:00" : "0,NULL");
  }
}

TEST_F(Save, TaskReminderStaysSentOnlyWhileBoardTaskAndMomentStay) {
  auto with_alarm = [](Workspace& w) {
    Task& t = w.boards[0].items[0];
    t.due = "2025-03-03";
    if (!t.details) t.details = Details{};
    t.details->reminder = Reminder{"2025-03-03T09:00", 0};
  };
  const ReminderCase cases[] = {
      {"nothing", [](Workspace&) {}, true},
      {"task name", [](Workspace& w) { w.boards[0].items[0].name = "Другое"; }, true},
      {"at", [](Workspace& w) { w.boards[0].items[0].details->reminder->at = "2025-03-03T10:00"; }, false},
      {"board id", [](Workspace& w) { w.boards[0].id = "другая-доска"; }, false},
      {"other board",
       [](Workspace& w) {
         Task t = w.boards[0].items[0];
         w.boards[0].items.erase(w.boards[0].items.begin());
         // The column index belongs to the former board, so it is reset to one that exists on the
         // new board.
         t.col = 0;
         w.boards[1].items.push_back(t);
       },
       false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.change);
    std::filesystem::remove(path);
    Workspace ws = fixture_workspace();
    ASSERT_GE(ws.boards.size(), 2u);
    with_alarm(ws);
    // Other reminders are removed so that the alarms table holds exactly one row, the one under
    // test.
    for (std::size_t i = 1; i < ws.boards[0].items.size(); ++i)
      if (ws.boards[0].items[i].details) ws.boards[0].items[i].details->reminder.reset();
    for (std::size_t b = 1; b < ws.boards.size(); ++b)
      for (Task& t : ws.boards[b].items)
        if (t.details) t.details->reminder.reset();
    // Taken before the edit, because the `other board` case erases this item and another may then
    // stand at index 0.
    const std::string id = ws.boards[0].items[0].id;
    auto c = create(ws);
    exec(c, "UPDATE alarms SET sent=1");
    k.apply(ws);
    ASSERT_TRUE(save_workspace(c, ws, false));
    EXPECT_EQ(integer(c, "SELECT count(*) FROM alarms"), 1);
    EXPECT_EQ(integer(c, "SELECT sent FROM alarms WHERE task='" + id + "'"), k.stays_sent ? 1 : 0);
  }
}

TEST_F(Save, OnlyTasksWithADueDayAndAReminderGetAnAlarm) {
  Workspace ws = fixture_workspace();
  for (Board& b : ws.boards)
    for (Task& t : b.items)
      if (t.details) t.details->reminder.reset();
  Task& a = ws.boards[0].items[0];
  // The two tasks each lack one half of the condition: the first has a reminder but no due day,
  // the second a due day but no reminder.
  a.due = "";
  if (!a.details) a.details = Details{};
  a.details->reminder = Reminder{"2025-03-03T09:00", 0};
  Task& b = ws.boards[0].items[1];
  b.due = "2025-03-03";
  if (!b.details) b.details = Details{};
  b.details->reminder.reset();
  auto c = create(ws);
  EXPECT_EQ(integer(c, "SELECT count(*) FROM alarms"), 0);
  // Completing the second task adds one row, while the first still has none. The leading 0 in the
  // expected text is the board's position, not its identity.
  ws.boards[0].items[1].details->reminder = Reminder{"2025-03-03T09:00", 0};
  ASSERT_TRUE(save_workspace(c, ws, false));
  EXPECT_EQ(text(c, "SELECT board || ',' || task || ',' || at || ',' || sent FROM alarms"),
            "0," + ws.boards[0].items[1].id + ",2025-03-03T09:00,0");
}

TEST_F(Save, SourceGivesFilesAndShownReminders) {
  Workspace ws = fixture_workspace();
  Task& t = ws.boards[0].items[0];
  if (!t.details) t.details = Details{};
  t.details->files = {Attachment{"f1", "отчёт.pdf", 4, "", std::nullopt}};
  t.due = "2025-03-03";
  t.details->reminder = Reminder{"2025-03-03T09:00", 0};
  ws.uploads["f1"] = "AQIDBA==";
  auto source = create(ws);
  exec(source, "UPDATE alarms SET sent=1");
  // With the upload gone, the content found in the target below can only have come from the
  // source.
  ws.uploads.clear();

  std::string other = (dir / "other.sqlite3").string();
  touch(other);
  auto target = open_workspace_db(other, true, nullptr);
  ASSERT_TRUE(target);
  auto r = save_workspace(*target, ws, true, &source);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(text(*target, "SELECT hex(content) FROM attachments WHERE id='f1'"), "01020304");
  EXPECT_EQ(integer(*target, "SELECT sent FROM alarms"), 1);
  EXPECT_TRUE(same_as_saved(reload(*target), ws));

  // A reference the source lacks fails the save and writes nothing.
  std::filesystem::remove(other);
  // Starts again from an empty file, so the size check at the end shows whether anything was
  // written.
  touch(other);
  auto empty = open_workspace_db(other, true, nullptr);
  ws.boards[0].items[0].details->files.push_back(Attachment{"missing", "нет.txt", 1, "", std::nullopt});
  auto missing = save_workspace(*empty, ws, true, &source);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Запрос не вернул ни одной строки");
  // Still zero bytes: the creation script ran in the same transaction and was undone with the
  // rest.
  EXPECT_EQ(std::filesystem::file_size(other), 0u);
}

}  // namespace
}  // namespace sorvik::storage
