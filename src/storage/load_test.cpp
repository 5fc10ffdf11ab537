/*
 * Writes small workspace databases to disk, changes them through SQL or raw bytes, and compares
 * what load_workspace and summarize_workspace return with the model or with an expected error.
 * Tables of rows pair one edit with one outcome, and load_edited rebuilds the file for each row so
 * that edits do not add up. Errors are compared as whole strings, so wording and JSON line and
 * column numbers are part of what is fixed here. A failed integrity or foreign key check replaces
 * the error of the read, so an edit aimed at a read error has to leave the references sound.
 */
#include "storage/load.hpp"

#include <gtest/gtest.h>

#include "storage/testing.hpp"

namespace sorvik::storage {
namespace {

using namespace testing;
// Tests work on the single file at path, so one that writes several files in turn removes the
// previous file first.
class Load : public Folder {
 protected:
  // A fresh file of the current version, changed by one statement, then loaded.
  Result<Workspace> load_edited(const std::string& sql) {
    std::filesystem::remove(path);
    make_version_file(path, 22, fixture_workspace(), nullptr);
    auto c = open_workspace_db(path, true, nullptr);
    // The prefix keeps a failure to open apart from a loader error: a row expecting a certain
    // message cannot match by accident.
    if (!c) return failure("open: " + c.error());
    // The edit and the load share one connection, so a BEGIN inside the SQL is still open when the
    // load runs and its uncommitted rows are visible to it.
    exec(*c, sql);
    return load_workspace(*c);
  }
};

std::string stages(const Board& b) {
  std::string out;
  for (const Column& c : b.cols) out += (out.empty() ? "" : ",") + c.stage;
  return out;
}

// Files of every version load with what their tables held, and the old ones fill in the rest.
TEST_F(Load, EveryVersionLoadsWithItsTables) {
  Workspace model = fixture_workspace();
  // The file is written from the full model, while the design and personal data read back are
  // compared with this copy after strip_files.
  Workspace stripped = model;
  strip_files(stripped);
  for (std::int64_t v = 1; v <= 22; ++v) {
    SCOPED_TRACE(v);
    std::filesystem::remove(path);
    make_version_file(path, v, model, &test_password());
    auto c = open_workspace_db(path, false, &test_password());
    ASSERT_TRUE(c);
    auto ws = load_workspace(*c);
    ASSERT_TRUE(ws) << ws.error();
    // The loader sets this to 1 whatever the file's version; it does not follow v.
    EXPECT_EQ(ws->version, 1u);
    EXPECT_EQ(ws->current, 1u);
    EXPECT_TRUE(ws->design == stripped.design);
    EXPECT_TRUE(ws->uploads.empty());
    ASSERT_EQ(ws->boards.size(), 2u);
    const Board& home = ws->boards[0];
    // Before version 7 the query builds the id from the position, so the board at position 0
    // becomes "legacy-0".
    EXPECT_EQ(home.id, v >= 7 ? "b-home" : "legacy-0");
    EXPECT_EQ(ws->boards[1].id, v >= 7 ? "b-work" : "legacy-1");
    EXPECT_EQ(home.name, "Дом");
    EXPECT_TRUE(home.fav);
    // For version 1 the queries supply constants for what they do not read: an empty color, no bin
    // and lanes that are not collapsed.
    EXPECT_EQ(home.color, v >= 2 ? "#aabbcc" : "");
    EXPECT_EQ(ws->boards[1].bin, v >= 2 ? std::optional<std::string>("archive") : std::nullopt);
    EXPECT_EQ(stages(home), "todo,doing,done");
    EXPECT_EQ(stages(ws->boards[1]), "todo") << "a single lane is the first one";
    EXPECT_EQ(home.cols[1].collapsed, v >= 2);
    EXPECT_EQ(home.cols[2].bin, v >= 2 ? std::optional<std::string>("trash") : std::nullopt);
    ASSERT_EQ(home.items.size(), 2u) << "task positions may have gaps";
    EXPECT_EQ(home.items[0].steps, (std::vector<Step>{{"батон", false}}));
    EXPECT_EQ(home.items[0].p, 2);
    EXPECT_EQ(home.items[1].col, 2u);
    EXPECT_EQ(home.items[0].details.has_value(), v >= 3);
    if (v >= 3) {
      EXPECT_EQ(home.items[0].details->files.at(0).name, "план.txt");
    }
    EXPECT_TRUE(ws->personal == (v >= 7 ? stripped.personal : Personal{}));
    EXPECT_EQ(ws->reminders.size(), v >= 8 ? 1u : 0u);
    if (v >= 8) {
      // Versions 8 and 9 have reminders, but their query selects NULL for the recurrence, so a
      // rule appears only from version 10.
      EXPECT_EQ(ws->reminders[0].repeat.has_value(), v >= 10);
    }
  }
}

TEST_F(Load, PositionsOfBoardsAndLanesHaveNoGaps) {
  struct Row {
    const char* sql;
    const char* error;
  };
  // The first row moves the lanes along with their board, and the third deletes the tasks before
  // moving a lane. Otherwise orphaned rows would fail the foreign key check, which runs after a
  // failed read, and its message would hide the expected one. In the first row the boards sit at 0
  // and 3, so the second board read has 3 where 1 is due.
  const Row rows[] = {
      {"PRAGMA foreign_keys=OFF; UPDATE lanes SET board=3 WHERE board=1; UPDATE boards SET pos=3 WHERE pos=1",
       "Нарушена последовательность досок"},
      {"UPDATE lanes SET pos=pos+1 WHERE board=1", "Нарушена последовательность колонок"},
      {"DELETE FROM tasks; DELETE FROM attachments; UPDATE lanes SET pos=5 WHERE board=0 AND pos=1",
       "Нарушена последовательность колонок"},
      {"UPDATE personal_alarms SET recurrence='{\"kind\":\"yearly\"}'",
       "unknown variant `yearly`, expected one of `daily`, `weekly`, `monthly`, `counter`, `dates` at line 1 "
       "column 16"},
      {"UPDATE workspace SET current_board=-1", "Число -1 вне допустимого диапазона в столбце 0"},
      {"UPDATE tasks SET priority=256 WHERE pos=0", "Число 256 вне допустимого диапазона в столбце 4"},
      {"UPDATE tasks SET steps='[' WHERE pos=0", "EOF while parsing a list at line 1 column 1"},
      {"DELETE FROM workspace", "Запрос не вернул ни одной строки"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sql);
    auto ws = load_edited(r.sql);
    ASSERT_FALSE(ws);
    EXPECT_EQ(ws.error(), r.error);
  }
}

// Stored columns are read as a request is: a skipped value keeps the nesting limit, and a rule
// may name its kind by index.
TEST_F(Load, StoredColumnsAreReadAsRequestsAre) {
  const std::string deep = std::string(129, '[') + std::string(129, ']');
  struct Row {
    std::string sql;
    std::string error;  // empty: it loads
  };
  // substr(design,2) drops the stored opening brace, so the new key is spliced in at the front of
  // the real document. The prefix before the brackets is 8 characters, so column 135 is the 127th
  // bracket; with the outer object that makes the 128th level, where the limit strikes. Index 5 is
  // refused because the kinds are numbered 0 to 4.
  const Row rows[] = {
      {"UPDATE workspace SET design='{\"deep\":" + deep + ",' || substr(design,2)",
       "recursion limit exceeded at line 1 column 135"},
      {"UPDATE workspace SET design='{\"deep\":[1,],' || substr(design,2)", "trailing comma at line 1 column 12"},
      {"UPDATE personal_alarms SET recurrence='{\"kind\":0,\"step\":2}', next_at=NULL", ""},
      {"UPDATE personal_alarms SET recurrence='[0,2,null]', next_at=NULL", ""},
      {"UPDATE personal_alarms SET recurrence='{\"kind\":5}', next_at=NULL",
       "invalid value: integer `5`, expected variant index 0 <= i < 5 at line 1 column 9"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sql.substr(0, 80));
    auto ws = load_edited(r.sql);
    if (r.error.empty()) {
      ASSERT_TRUE(ws) << ws.error();
      ASSERT_FALSE(ws->reminders.empty());
      // Loading is not enough: the rule must be present, which shows that the index and array
      // forms were really read.
      EXPECT_TRUE(ws->reminders[0].repeat.has_value());
    } else {
      ASSERT_FALSE(ws);
      EXPECT_EQ(ws.error(), r.error);
    }
  }
}

// The personal document and the task details do not count the nesting inside a value under an
// unknown key; every other stored column does. Either way the value must be well-formed.
TEST_F(Load, PersonalDataAndOtherColumnsKeepTheirOwnRules) {
  auto deep = [](std::size_t n) { return std::string(n, '[') + std::string(n, ']'); };
  // details, a JSON value and rest join into one UPDATE that puts an unknown key in front of the
  // stored fields and touches only tasks that have details.
  const std::string details = "UPDATE tasks SET details='{\"deep\":";
  const std::string rest = ",' || substr(details,2) WHERE details IS NOT NULL";
  struct Row {
    std::string sql;
    std::string error;  // empty: it loads
  };
  // The limit counts the enclosing levels too. In the steps row 31 characters come before the
  // brackets, so column 157 is the 126th bracket, and the array and object around it bring the
  // depth to 128. The diary row has 9 characters and one enclosing object, so the 127th bracket
  // fails at column 136.
  const Row rows[] = {
      {details + deep(200) + rest, ""},
      {"UPDATE tasks SET details=json_set(details,'$.reminder.deep',json('" + deep(200) +
           "')) WHERE details IS NOT NULL",
       ""},
      {"UPDATE workspace SET design='{\"deep\":" + deep(200) + ",' || substr(design,2)",
       "recursion limit exceeded at line 1 column 135"},
      {"UPDATE tasks SET steps='[{\"text\":\"a\",\"ok\":false,\"deep\":" + deep(200) + "}]'",
       "recursion limit exceeded at line 1 column 157"},
      {details + "[1,]" + rest, "trailing comma at line 1 column 12"},
      {details + "\"\\udc00\"" + rest, "lone leading surrogate in hex escape at line 1 column 15"},
      {details + "1e999" + rest, "number out of range at line 1 column 13"},
      // A value that is read still counts inside the personal document.
      {"UPDATE workspace SET personal='{\"diary\":" + deep(128) + "}'",
       "recursion limit exceeded at line 1 column 136"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sql.substr(0, 80));
    auto ws = load_edited(r.sql);
    if (r.error.empty()) {
      ASSERT_TRUE(ws) << ws.error();
      const Task* with = nullptr;
      for (const Board& b : ws->boards)
        for (const Task& t : b.items)
          if (t.details) with = &t;
      ASSERT_NE(with, nullptr);
      // The fields after the unknown key must still arrive, so skipping a deep value may not lose
      // the rest of the document.
      EXPECT_EQ(with->details->time, "09:00");
      ASSERT_TRUE(with->details->reminder.has_value());
      EXPECT_EQ(with->details->reminder->minutes, 15);
    } else {
      ASSERT_FALSE(ws);
      EXPECT_EQ(ws.error(), r.error);
    }
  }
}

// A value that fails ends the read with its own error, even where its key comes again later in
// the same object.
TEST_F(Load, AFailedValueIsReportedEvenWhenItsKeyComesAgain) {
  struct Row {
    std::string sql;
    std::string error;
  };
  // The bad value comes first and a good one follows in each row. A reader that kept only the last
  // value for a key would load these files, so the error must be raised at the first value.
  const Row rows[] = {
      {"UPDATE workspace SET design='{\"theme\":5,\"theme\":\"x\",' || substr(design,2)",
       "invalid type: integer `5`, expected a string at line 1 column 10"},
      {"UPDATE workspace SET design='{\"ui\":5,\"ui\":null,' || substr(design,2)",
       "invalid type: integer `5`, expected struct InterfacePreferences at line 1 column 7"},
      {"UPDATE workspace SET personal='{\"start\":5,\"start\":\"board\",' || substr(personal,2)",
       "expected value at line 1 column 10"},
      {"UPDATE tasks SET details='{\"labels\":5,\"labels\":[],' || substr(details,2) WHERE details IS NOT NULL",
       "invalid type: integer `5`, expected a sequence at line 1 column 11"},
      {"UPDATE tasks SET details='{\"time\":5,\"time\":\"09:00\",' || substr(details,2) WHERE details IS NOT NULL",
       "invalid type: integer `5`, expected a string at line 1 column 9"},
      {"UPDATE tasks SET steps='[{\"text\":5,\"ok\":false,\"text\":\"a\"}]'",
       "invalid type: integer `5`, expected a string at line 1 column 10"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.sql.substr(0, 80));
    auto ws = load_edited(r.sql);
    ASSERT_FALSE(ws);
    EXPECT_EQ(ws.error(), r.error);
  }
}

TEST_F(Load, NextMomentOfAReminderMustMatchItsTime) {
  constexpr const char* kBad = "Неверная дата очередного напоминания";
  struct Row {
    const char* at;
    const char* next_at;
    bool rule;
    const char* error;  // null: it loads
  };
  // From the tenth character on, both moments must be equal, such as "T09:00" against "T09:00",
  // the date must exist and a rule must be set. "2025-03-1" and "2025-03-0" have 9 characters and
  // fail on length before anything is cut from them.
  const Row rows[] = {
      {"2025-03-03T09:00", "2025-03-10T09:00", true, nullptr},
      {"2025-03-03T09:00", nullptr, true, nullptr},
      {"2025-03-03T09:00", nullptr, false, nullptr},
      {"2025-03-03T10:00", "2025-03-10T09:00", true, kBad},
      {"2025-03-03T09:00", "2025-03-10T09:00", false, kBad},
      {"2025-03-03T09:00", "2025-02-30T09:00", true, kBad},
      {"2025-03-03T09:00", "2025-03-1", true, kBad},
      {"2025-03-0", "2025-03-10", true, kBad},
      // The moments match; the workspace rules then refuse a reminder time without a clock time.
      {"2025-03-03", "2025-03-10", true, "Проверьте название, время и идентификатор напоминания"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.at) + " " + (r.next_at ? r.next_at : "NULL"));
    // NULL has to stand without quotes, or it would be stored as text. With rule set, the
    // recurrence written by the fixture stays in place.
    std::string sql = "UPDATE personal_alarms SET at='" + std::string(r.at) +
                      "', next_at=" + (r.next_at ? "'" + std::string(r.next_at) + "'" : std::string("NULL")) +
                      (r.rule ? "" : ", recurrence=NULL");
    auto ws = load_edited(sql);
    if (!r.error) {
      EXPECT_TRUE(ws) << ws.error();
    } else {
      ASSERT_FALSE(ws);
      EXPECT_EQ(ws.error(), r.error);
    }
  }
}

TEST_F(Load, BrokenForeignKeysFailTheIntegrityCheck) {
  // The checks run on a second connection keyed like the first, except inside a transaction,
  // where only this connection sees the broken row.
  struct Case {
    bool keyed, in_transaction;
  };
  for (Case k : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
    SCOPED_TRACE(std::to_string(k.keyed) + std::to_string(k.in_transaction));
    std::filesystem::remove(path);
    const WipingBuffer* password = k.keyed ? &test_password() : nullptr;
    make_version_file(path, 22, fixture_workspace(), password);
    auto c = open_workspace_db(path, true, password);
    ASSERT_TRUE(c);
    // Loading once before the edit shows that the file is sound, so the later failure comes from
    // the changed row.
    ASSERT_TRUE(load_workspace(*c));
    exec(*c, k.in_transaction
                 ? "PRAGMA foreign_keys=OFF; BEGIN; UPDATE tasks SET lane=9 WHERE pos=0;"
                 : "PRAGMA foreign_keys=OFF; UPDATE tasks SET lane=9 WHERE pos=0; PRAGMA foreign_keys=ON;");
    auto ws = load_workspace(*c);
    ASSERT_FALSE(ws);
    EXPECT_EQ(ws.error(), "База не прошла проверку целостности SQLite");
  }
}

// The rows read stand in for the foreign key check only where they cover every reference; any
// row the loader does not read, any reference it does not follow and any failure leave the
// answer to the real check, inside a transaction (checks on this connection) and out of one.
TEST_F(Load, ForeignKeysAreCheckedWhereTheRowsReadDoNotCoverThem) {
  const std::string broken(kIntegrityFailed);
  struct Row {
    const char* sql;
    std::string error;  // empty: it loads
  };
  // An added lane makes the table's count 5 while the loader reads 4, which calls in the real
  // check. It fails for board 9 but passes for a NULL board, since a NULL reference needs no
  // parent. The extra tables alter the list of references instead. In the last row lanes(board) is
  // not unique, so SQLite cannot run the check, and its own message is returned.
  const Row rows[] = {
      {"SELECT 1", ""},
      // The validation of the cards fails first; the check's answer stands over it.
      {"UPDATE tasks SET lane=3 WHERE board=0", broken},
      {"INSERT INTO lanes(board,pos,name) VALUES(9,0,'x')", broken},
      {"INSERT INTO lanes(board,pos,name) VALUES(NULL,0,'x')", ""},
      {"INSERT INTO tasks(board,pos,id,lane,name,tag,priority,due,description,art,steps) "
       "VALUES(9,0,'t',0,'n','',0,'','','','[]')",
       broken},
      // Read as lane 2, but no parent of the task in lane 2.
      {"UPDATE lanes SET pos='2x' WHERE board=0 AND pos=2", broken},
      {"CREATE TABLE extra(b INTEGER REFERENCES boards(pos)); INSERT INTO extra VALUES(7)", broken},
      {"CREATE TABLE extra(b INTEGER REFERENCES boards(pos)); INSERT INTO extra VALUES(1)", ""},
      {"CREATE TABLE extra(b INTEGER REFERENCES lanes(board)); INSERT INTO extra VALUES(1)",
       "foreign key mismatch - \"extra\" referencing \"lanes\""},
  };
  for (bool in_transaction : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(std::string(r.sql) + (in_transaction ? " (in a transaction)" : ""));
      auto ws = load_edited(std::string("PRAGMA foreign_keys=OFF;") + (in_transaction ? "BEGIN;" : "") + r.sql);
      if (r.error.empty()) {
        ASSERT_TRUE(ws) << ws.error();
        EXPECT_EQ(ws->boards.size(), 2u);
      } else {
        ASSERT_FALSE(ws);
        EXPECT_EQ(ws.error(), r.error);
      }
    }
  }
}

TEST_F(Load, DamagedPagesFailTheIntegrityCheck) {
  make_version_file(path, 22, fixture_workspace(), nullptr);
  {
    // The block closes this connection before the file is changed as raw bytes, and the later ones
    // open it afresh.
    auto c = open_workspace_db(path, true, nullptr);
    ASSERT_TRUE(c);
    // Enough rows for an index of several pages, then one of its leaf pages overwritten.
    exec(*c,
         "CREATE TABLE filler(x TEXT); CREATE INDEX filler_x ON filler(x);"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<2000) "
         "INSERT INTO filler SELECT printf('%0200d', i) FROM n;");
  }
  std::int64_t page = 0, root = 0;
  {
    auto c = open_workspace_db(path, false, nullptr);
    page = integer(*c, "PRAGMA page_size");
    root = integer(*c, "SELECT rootpage FROM sqlite_master WHERE name='filler_x'");
  }
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    // SQLite numbers pages from 1, so root page 5 with 4096-byte pages starts at 16384. Skipping 8
    // bytes leaves the page type and cell count intact and overwrites the page pointers behind
    // them.
    f.seekp((root - 1) * page + 8);
    std::string junk(64, '\x7f');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  auto c = open_workspace_db(path, false, nullptr);
  ASSERT_TRUE(c);
  // The loader never reads the filler table or its index, so only the quick check can notice this
  // damage.
  auto ws = load_workspace(*c);
  ASSERT_FALSE(ws);
  EXPECT_EQ(ws.error(), "База не прошла проверку целостности SQLite");
}

TEST_F(Load, SummaryCountsWhatTheWorkspaceHolds) {
  Workspace fixture = fixture_workspace();
  auto c = create(fixture);
  auto s = summarize_workspace(c);
  ASSERT_TRUE(s) << s.error();
  std::uint64_t tasks = 0;
  for (const Board& b : fixture.boards) tasks += b.items.size();
  EXPECT_EQ(s->boards, fixture.boards.size());
  EXPECT_EQ(s->tasks, tasks);
  EXPECT_EQ(s->notes, fixture.personal.notes.size());
  EXPECT_EQ(s->inbox, fixture.personal.inbox.size() + fixture.personal.archive.size());
  EXPECT_EQ(s->habits, fixture.personal.habits.size());
  EXPECT_EQ(s->finance, fixture.personal.finance.has_value());
  EXPECT_EQ(s->diary, fixture.personal.diary.has_value());
  EXPECT_EQ(s->plans, fixture.personal.days.size());
  // The summary counts distinct attachments found in the loaded workspace; the table gives the
  // number to match independently.
  EXPECT_EQ(s->files, integer(c, "SELECT count(*) FROM attachments"));
  EXPECT_FALSE(s->legacy);

  std::filesystem::remove(path);
  make_version_file(path, 6, fixture, nullptr);
  auto old = open_workspace_db(path, false, nullptr);
  auto o = summarize_workspace(*old);
  ASSERT_TRUE(o) << o.error();
  EXPECT_TRUE(o->legacy);
  // Version 6 predates the personal document, so only files attached to tasks are counted.
  EXPECT_EQ(o->files, 1u);
  EXPECT_EQ(o->tasks, 2u);
}

}  // namespace
}  // namespace sorvik::storage
