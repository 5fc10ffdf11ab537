#include "storage/open.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "storage/testing.hpp"

namespace sorvik::storage {
namespace {

using namespace testing;
class Open : public Folder {};

TEST_F(Open, FreshFileCarriesOurIdentityAndEveryTable) {
  auto c = create(fixture_workspace());
  EXPECT_EQ(integer(c, "PRAGMA application_id"), 1397904971);
  EXPECT_EQ(integer(c, "PRAGMA user_version"), 22);
  auto v = check_application_id(c);
  ASSERT_TRUE(v) << v.error();
  EXPECT_EQ(*v, 22);
  EXPECT_EQ(text(c,
                 "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='table' "
                 "ORDER BY name)"),
            "alarms,attachments,boards,lanes,personal_alarms,tasks,workspace");
  // The name filter leaves out the indexes SQLite creates by itself for unique and primary keys,
  // so only the explicitly named ones are compared.
  EXPECT_EQ(text(c,
                 "SELECT group_concat(name, ',') FROM (SELECT name FROM sqlite_master WHERE type='index' AND "
                 "name NOT LIKE 'sqlite_%' ORDER BY name)"),
            "alarm_schedule,board_identity,personal_schedule");
  // The columns stand in the order the positional inserts rely on.
  EXPECT_EQ(text(c, "SELECT group_concat(name, ',') FROM pragma_table_info('tasks')"),
            "board,pos,id,lane,name,tag,priority,due,description,art,steps,bin,details");
  EXPECT_EQ(text(c, "SELECT group_concat(name, ',') FROM pragma_table_info('boards')"),
            "pos,name,symbol,favorite,color,bin,uid");
  EXPECT_EQ(text(c, "SELECT group_concat(name, ',') FROM pragma_table_info('personal_alarms')"),
            "id,name,at,sent,recurrence,next_at");
  // The file is encrypted: no plain SQLite header.
  EXPECT_FALSE(read_file(path).starts_with("SQLite format 3"));
}

TEST_F(Open, TableRulesHoldInAFreshFile) {
  auto c = create(fixture_workspace(), nullptr);
  EXPECT_FALSE(c.exec("INSERT INTO workspace(id,current_board,design) VALUES(2,0,'{}')"));
  // Both alarm tables are emptied by name because deleting boards does not reach them; the counts
  // at the end of the test rely on that.
  exec(c, "DELETE FROM boards; DELETE FROM alarms; DELETE FROM personal_alarms;");
  exec(c, "INSERT INTO boards(pos,name,symbol,favorite,uid) VALUES(0,'a','s',0,'u0'),(1,'b','s',0,'u1')");
  exec(c, "INSERT INTO lanes(board,pos,name) VALUES(0,0,'l'),(0,1,'m'),(1,0,'n')");
  // The two %d are board and pos. The id stays 'same' and the lane stays 0, so each insert needs
  // lane 0 to exist on its board.
  const char* task = "INSERT INTO tasks VALUES(%d,%d,'same',0,'n','',0,'','','','[]',NULL,NULL)";
  auto insert = [&](int board, int pos) {
    char sql[160];
    std::snprintf(sql, sizeof sql, task, board, pos);
    return c.exec(sql);
  };
  EXPECT_TRUE(insert(0, 0));
  // Position 1 is free on board 0, so the repeated id is the only thing that can clash with the
  // first task.
  EXPECT_FALSE(insert(0, 1)) << "two tasks of one board with one id";
  EXPECT_TRUE(insert(1, 0)) << "the same id on another board";
  exec(c, "INSERT INTO alarms VALUES(0,'same','2025-01-01T10:00',0)");
  exec(c, "INSERT INTO personal_alarms(id,name,at,sent) VALUES('p','n','2025-01-01T10:00',0)");
  exec(c, "DELETE FROM lanes WHERE board=1");
  EXPECT_EQ(integer(c, "SELECT count(*) FROM tasks WHERE board=1"), 0) << "a lane takes its tasks";
  exec(c, "DELETE FROM boards WHERE pos=0");
  EXPECT_EQ(integer(c, "SELECT count(*) FROM lanes WHERE board=0"), 0) << "a board takes its lanes";
  EXPECT_EQ(integer(c, "SELECT count(*) FROM tasks WHERE board=0"), 0);
  // The alarm row names task 'same' on board 0, and it outlives both that task and that board:
  // removing alarms is not left to the foreign keys.
  EXPECT_EQ(integer(c, "SELECT count(*) FROM alarms"), 1);
  EXPECT_EQ(integer(c, "SELECT count(*) FROM personal_alarms"), 1);
}

TEST_F(Open, PasswordsThatDoNotOpenTheFileGiveOneMessage) {
  // A plain file opened with a password.
  create(fixture_workspace(), nullptr);
  // Keying a plain file makes its first page unreadable, so the probe read fails and is reported
  // with the same text as a wrong password.
  auto plain = open_workspace_db(path, true, &test_password());
  ASSERT_FALSE(plain);
  EXPECT_EQ(plain.error(), "Неверный пароль или файл повреждён.");
  auto unkeyed = open_workspace_db(path, false, nullptr);
  ASSERT_TRUE(unkeyed) << unkeyed.error();
  EXPECT_TRUE(check_application_id(*unkeyed));

  // A keyed file with a wrong password: refused, unchanged, and still opens with the right one.
  std::filesystem::remove(path);
  create(fixture_workspace());
  auto before = file_hash(path);
  WipingBuffer wrong("неправильный пароль");
  auto w = open_workspace_db(path, true, &wrong);
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), "Неверный пароль или файл повреждён.");
  EXPECT_EQ(file_hash(path), before);
  auto right = open_workspace_db(path, true, &test_password());
  ASSERT_TRUE(right) << right.error();
  EXPECT_EQ(*check_application_id(*right), 22);

  // A keyed file cut short or damaged inside its first page: the same message, not an I/O one.
  const std::string whole = read_file(path);
  // 16, 100 and 4100 are lengths to keep, while 0 is a marker for the other kind of damage: the
  // full length with one bit changed.
  for (std::size_t cut : {std::size_t{16}, std::size_t{100}, std::size_t{4100}, std::size_t{0}}) {
    SCOPED_TRACE(cut);
    std::string bytes = cut ? whole.substr(0, cut) : whole;
    // Flipping the lowest bit of byte 2000 leaves the size intact, so only the content can give
    // the damage away.
    if (!cut) bytes[2000] = static_cast<char>(bytes[2000] ^ 1);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    auto damaged = open_workspace_db(path, false, &test_password());
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error(), "Неверный пароль или файл повреждён.");
  }
  {
    // The loop leaves the file damaged, and the next check needs an intact encrypted file,
    // otherwise its error would prove nothing about the missing password.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << whole;
  }

  // A keyed file without a password opens, and the first read says it is not a database.
  auto none = open_workspace_db(path, false, nullptr);
  ASSERT_TRUE(none) << none.error();
  auto v = check_application_id(*none);
  ASSERT_FALSE(v);
  EXPECT_EQ(v.error(), "file is not a database");
}

TEST_F(Open, AHotJournalIsRolledBackByAWritableOpenAndNeverTakenForAWrongPassword) {
  const WipingBuffer wrong("неправильный пароль");
  struct Row {
    const char* what;
    const WipingBuffer* key;  // the file's
    const WipingBuffer* given;
    bool writable;
    std::string_view error;  // empty: opens on the last committed data
  };
  // Rolling back a journal means writing to the database, so a read-only open with the right
  // password fails as unreadable. A wrong password must keep its own message even though a journal
  // is waiting.
  const Row rows[] = {
      {"protected, read-only", &test_password(), &test_password(), false, kDatabaseUnreadable},
      {"protected, wrong password", &test_password(), &wrong, true, "Неверный пароль или файл повреждён."},
      {"protected, writable", &test_password(), &test_password(), true, ""},
      {"plain, writable", nullptr, nullptr, true, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove(path);
    create(fixture_workspace(), r.key).close();
    std::string name;
    {
      // The expected name is read before the journal is planted, and the inner scope closes this
      // connection first so that it cannot take part in the recovery.
      auto before = open_workspace_db(path, false, r.key);
      ASSERT_TRUE(before) << before.error();
      name = text(*before, "SELECT name FROM tasks LIMIT 1");
    }
    leave_hot_journal(path, r.key);
    {
      auto c = open_workspace_db(path, r.writable, r.given);
      if (!r.error.empty()) {
        ASSERT_FALSE(c);
        EXPECT_EQ(c.error(), r.error);
      } else {
        ASSERT_TRUE(c) << c.error();
        // The test has run no query of its own yet, so the rollback must have happened inside
        // open_workspace_db.
        EXPECT_FALSE(std::filesystem::exists(path + "-journal")) << "rolled back on the first read";
      }
    }
    // Whatever the attempt, the right writable open finds the last committed data.
    auto c = open_workspace_db(path, true, r.key);
    // This also runs after the refused attempts, which shows that a wrong password or a read-only
    // open has not used up or spoiled the journal.
    ASSERT_TRUE(c) << c.error();
    EXPECT_EQ(text(*c, "SELECT name FROM tasks LIMIT 1"), name);
    EXPECT_EQ(integer(*c, "SELECT count(*) FROM attachments WHERE id='hot'"), 0);
    EXPECT_EQ(text(*c, "PRAGMA quick_check"), "ok");
  }
}

// A key is proven by reading the file; when the file cannot be read the answer says so, in
// Russian, and never blames the password.
TEST_F(Open, ALockedOrUnreadableFileIsNoWrongPassword) {
  WipingBuffer derived;
  {
    // The key text is taken once, before the loop, which deletes and recreates the file for every
    // row.
    auto c = create(fixture_workspace());
    derived = c.derived_key();
  }
  struct Row {
    const char* what;
    bool locked;       // another connection holds the file's lock
    bool hot_journal;  // an interrupted write waits to be rolled back
    const WipingBuffer* given;
    bool use_derived;
    bool writable;
    std::string_view error;
  };
  const Row rows[] = {
      {"locked, right password", true, false, &test_password(), false, false, kDatabaseBusy},
      {"locked, derived key", true, false, nullptr, true, true, kDatabaseBusy},
      {"hot journal, read-only", false, true, &test_password(), false, false, kDatabaseUnreadable},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::filesystem::remove(path);
    create(fixture_workspace()).close();
    if (r.hot_journal) leave_hot_journal(path, &test_password());
    // Declared outside the if so that the lock lasts until the end of the iteration; inside it,
    // the lock would be gone before the open under test.
    std::optional<sqlite::Connection> holder;
    if (r.locked) {
      auto h = open_workspace_db(path, true, &test_password());
      ASSERT_TRUE(h) << h.error();
      holder = std::move(*h);
      // EXCLUSIVE takes the lock at once rather than at the first write, and with a rollback
      // journal it also keeps readers out. The blocked open can wait for its whole busy timeout,
      // which makes the locked rows slow.
      exec(*holder, "BEGIN EXCLUSIVE");
    }
    // The derived-key row leaves `given` null because that path takes no password; both functions
    // must name the same cause for a failed probe.
    auto c = r.use_derived ? open_workspace_db_derived(path, r.writable, derived)
                           : open_workspace_db(path, r.writable, r.given);
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error(), r.error);
  }
}

TEST_F(Open, PassphraseIsThePrefixAndThePassword) {
  create(fixture_workspace());
  auto raw = sqlite::Connection::open(path, sqlite::Access::read_only);
  ASSERT_TRUE(raw);
  std::string passphrase = std::string(kKeyPrefix) + std::string(test_password().view());
  // SQLCipher does not verify a key when it is set, so the read on the next line is the real proof
  // that prefix plus password is the whole passphrase.
  ASSERT_TRUE(raw->key(passphrase));
  EXPECT_EQ(integer(*raw, "PRAGMA application_id"), 1397904971);
}

TEST_F(Open, OnlyKnownVersionsOfOurFilesAreAccepted) {
  struct Row {
    std::int64_t application_id;
    std::int64_t version;
    bool accepted;
  };
  // The rows sit on the edges: 0 and 23 fall just outside the range 1 to 22, and a valid version
  // 22 is still refused when the application id is 0 or off by one.
  const Row rows[] = {{1397904971, 0, false},  {1397904971, 1, true},  {1397904971, 5, true},
                      {1397904971, 11, true},  {1397904971, 22, true}, {1397904971, 23, false},
                      {1397904971, -1, false}, {0, 22, false},         {1397904972, 22, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.version);
    std::filesystem::remove(path);
    // The file has to exist beforehand, since the open does not create one; SQLite accepts an
    // empty file as an empty database.
    touch(path);
    {
      auto c = open_workspace_db(path, true, nullptr);
      ASSERT_TRUE(c);
      exec(*c, "PRAGMA application_id=" + std::to_string(r.application_id) +
                   ";PRAGMA user_version=" + std::to_string(r.version) + ";");
    }
    // A second connection reads the two numbers back, so they come from the file and not from the
    // connection that set them.
    auto c = open_workspace_db(path, false, nullptr);
    ASSERT_TRUE(c);
    auto v = check_application_id(*c);
    if (r.accepted) {
      ASSERT_TRUE(v) << v.error();
      EXPECT_EQ(*v, r.version);
    } else {
      ASSERT_FALSE(v);
      EXPECT_EQ(v.error(), "Файл не является базой Sorvik или имеет неизвестную версию");
    }
  }
  // An empty file has application id 0.
  std::filesystem::remove(path);
  touch(path);
  auto c = open_workspace_db(path, false, nullptr);
  ASSERT_TRUE(c);
  EXPECT_EQ(check_application_id(*c).error(), "Файл не является базой Sorvik или имеет неизвестную версию");
}

TEST_F(Open, NeverCreatesAFileAndReadOnlyRefusesWrites) {
  // Write access is requested on purpose: even then a missing file is an error, not a new empty
  // database.
  auto missing = open_workspace_db(path, true, nullptr);
  EXPECT_FALSE(missing);
  EXPECT_FALSE(std::filesystem::exists(path));

  create(fixture_workspace(), nullptr);
  auto c = open_workspace_db(path, false, nullptr);
  ASSERT_TRUE(c);
  // The read-only open itself succeeds; the refusal comes only with the first write.
  auto w = c->exec("DELETE FROM boards");
  ASSERT_FALSE(w);
  EXPECT_EQ(w.error(), "attempt to write a readonly database");
}

TEST_F(Open, ConnectionPragmasAreSet) {
  create(fixture_workspace());
  auto c = open_workspace_db(path, true, &test_password());
  ASSERT_TRUE(c);
  EXPECT_EQ(integer(*c, "PRAGMA foreign_keys"), 1);
  // SQLite reports these settings as numbers: 2 is MEMORY for temp_store and FULL for synchronous.
  EXPECT_EQ(integer(*c, "PRAGMA temp_store"), 2);
  EXPECT_EQ(integer(*c, "PRAGMA trusted_schema"), 0);
  EXPECT_EQ(integer(*c, "PRAGMA synchronous"), 2);
  // The open does not set the journal mode. The hot journal test depends on this value, because it
  // looks for a "-journal" file beside the database.
  EXPECT_EQ(text(*c, "PRAGMA journal_mode"), "delete");
}

TEST_F(Open, LinkedFoldersAreFollowedButALinkedFileIsRefused) {
  create(fixture_workspace(), nullptr);
  auto linked_folder = dir / "home";
  // The link points back at the folder that holds it, so one database can be reached both directly
  // and through a linked folder.
  std::filesystem::create_directory_symlink(dir, linked_folder);
  auto through_folder = open_workspace_db((linked_folder / "sorvik.sqlite3").string(), false, nullptr);
  ASSERT_TRUE(through_folder) << through_folder.error();
  EXPECT_EQ(*check_application_id(*through_folder), 22);

  auto linked_file = dir / "link.sqlite3";
  std::filesystem::create_symlink(path, linked_file);
  EXPECT_FALSE(open_workspace_db(linked_file.string(), false, nullptr));
  // Resolving the folder must not resolve the last name too, or the link would be replaced by its
  // target and accepted.
  EXPECT_FALSE(open_workspace_db((linked_folder / "link.sqlite3").string(), false, nullptr));

  // x.sqlite3 does not exist, which is fine because only the folder part is handed to realpath. In
  // the next two checks the path comes back unchanged, first because its folder cannot be
  // resolved, then because it has no slash.
  EXPECT_EQ(resolve_folders((linked_folder / "x.sqlite3").string()), (dir / "x.sqlite3").string());
  EXPECT_EQ(resolve_folders("/no/such/folder/x"), "/no/such/folder/x");
  EXPECT_EQ(resolve_folders("plain"), "plain");
}

}  // namespace
}  // namespace sorvik::storage
