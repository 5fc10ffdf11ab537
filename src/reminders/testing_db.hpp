// A keyed database with the workspace tables that reminders read, in their current form,
// filled row by row by the tests of reminders.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <filesystem>
#include <string>

#include "base/wiping_buffer.hpp"
#include "sqlite/sqlite.hpp"

namespace sorvik::reminders::testing {

// The key of every keyed ReminderDb; tests compare the recorded opens with it.
inline constexpr std::string_view kPassword = "correct horse battery";
// The error of open_database when the key does not fit, whatever SQLite itself reported.
inline constexpr std::string_view kWrongKey = "wrong key";

// Foreign keys are turned on at the end, so rows go in from the top down: board, lane, task. The
// alarms table refers to nothing, and a uid may be used by one board only.
inline constexpr std::string_view kSchema = R"SQL(
CREATE TABLE workspace(id INTEGER PRIMARY KEY CHECK(id=1), current_board INTEGER NOT NULL, design TEXT NOT NULL,
  personal TEXT NOT NULL DEFAULT '{}');
CREATE TABLE boards(pos INTEGER PRIMARY KEY, name TEXT NOT NULL, symbol TEXT NOT NULL, favorite INTEGER NOT NULL,
  color TEXT NOT NULL DEFAULT '', bin TEXT, uid TEXT NOT NULL DEFAULT '');
CREATE UNIQUE INDEX board_identity ON boards(uid);
CREATE TABLE lanes(board INTEGER REFERENCES boards(pos) ON DELETE CASCADE, pos INTEGER NOT NULL, name TEXT NOT NULL,
  color TEXT NOT NULL DEFAULT '', stage TEXT NOT NULL DEFAULT 'doing', collapsed INTEGER NOT NULL DEFAULT 0, bin TEXT,
  PRIMARY KEY(board,pos));
CREATE TABLE tasks(board INTEGER NOT NULL, pos INTEGER NOT NULL, id TEXT NOT NULL, lane INTEGER NOT NULL,
  name TEXT NOT NULL, tag TEXT NOT NULL, priority INTEGER NOT NULL, due TEXT NOT NULL, description TEXT NOT NULL,
  art TEXT NOT NULL, steps TEXT NOT NULL, bin TEXT, details TEXT, PRIMARY KEY(board,pos), UNIQUE(board,id),
  FOREIGN KEY(board,lane) REFERENCES lanes(board,pos) ON DELETE CASCADE);
CREATE TABLE alarms(board INTEGER NOT NULL, task TEXT NOT NULL, at TEXT NOT NULL, sent INTEGER NOT NULL,
  PRIMARY KEY(board,task));
CREATE INDEX alarm_schedule ON alarms(sent, at);
CREATE TABLE personal_alarms(id TEXT NOT NULL PRIMARY KEY, name TEXT NOT NULL, at TEXT NOT NULL,
  sent INTEGER NOT NULL, recurrence TEXT, next_at TEXT);
CREATE INDEX personal_schedule ON personal_alarms(sent,at);
PRAGMA foreign_keys=ON;
)SQL";

// Opens the fixture's file as the program opens a store's database: keyed when a password is
// given, the key proved.
inline Result<sqlite::Connection> open_database(const std::string& path, const WipingBuffer* password) {
  auto c = sqlite::Connection::open(path, sqlite::Access::read_write);
  if (!c) return c;
  // No password means a plain file: no key is set and nothing is read to prove it.
  if (password) {
    if (auto k = c->key(password->view()); !k) return unexpected(k.error());
    // Setting a key does not test it. The first read of the file does, so the schema table is read
    // here and a wrong password fails at the open and not at some later query.
    auto probe = c->prepare("SELECT count(*) FROM sqlite_master");
    if (!probe || !probe->step_row()) return unexpected(std::string(kWrongKey));
  }
  return c;
}

// Owns a temporary folder with one database file, and removes both at the end. It cannot be
// copied, since two owners would delete the same folder.
class ReminderDb {
 public:
  explicit ReminderDb(bool keyed = true) {
    std::string pattern = (std::filesystem::temp_directory_path() / "sorvik-reminders-XXXXXX").string();
    // mkdtemp replaces the X's inside `pattern` itself, so the string must be writable. Each
    // fixture gets a folder of its own.
    folder_ = ::mkdtemp(pattern.data());
    path_ = (folder_ / "sorvik.sqlite3").string();
    auto c = sqlite::Connection::open(path_, sqlite::Access::create);
    EXPECT_TRUE(c.has_value());
    conn = std::move(*c);
    // The key has to be set before the first table is written, or the file would begin as a plain
    // one.
    if (keyed) {
      EXPECT_TRUE(conn.key(kPassword).has_value());
    }
    exec(kSchema);
    // A workspace row must exist for any run to succeed. These settings have no alerts: notices
    // are on, nothing is quiet and there is no mascot.
    design(R"({"light":true,"compact":false,"covers":false,"key":"#8062ee","hidden":false})");
  }
  ~ReminderDb() {
    // Closed before the folder goes, so SQLite does not have its file removed while open.
    conn.close();
    std::error_code ec;
    // The form with an error code does not throw, as a destructor must not.
    std::filesystem::remove_all(folder_, ec);
  }
  ReminderDb(const ReminderDb&) = delete;
  ReminderDb& operator=(const ReminderDb&) = delete;

  const std::string& path() const { return path_; }
  // A new buffer on each call. A StoreView holds only a pointer, so the test must keep the buffer
  // in a variable.
  WipingBuffer password() const { return WipingBuffer(kPassword); }

  void exec(std::string_view sql) {
    auto r = conn.exec(sql);
    // A failure ends this function only; the test that called it goes on.
    ASSERT_TRUE(r.has_value()) << r.error() << "\n" << sql;
  }
  template <std::size_t N>
  void run(std::string_view sql, std::array<sqlite::Param, N> params) {
    auto r = conn.execute(sql, params);
    ASSERT_TRUE(r.has_value()) << r.error() << "\n" << sql;
  }

  // The workspace row with its settings and personal data.
  void design(const std::string& design_json, const std::string& personal = "{}") {
    // The table allows only id 1, so a second call replaces the row, and resets `personal` to {}
    // unless it is given again.
    run("INSERT OR REPLACE INTO workspace(id,current_board,design,personal) VALUES(1,0,?,?)",
        std::array<sqlite::Param, 2>{design_json, personal});
  }
  void board(std::uint32_t pos, const std::string& name, const std::string& uid, bool in_bin = false) {
    // Only whether `bin` is NULL matters to the reminders, so one fixed word stands for being in
    // the bin.
    run("INSERT INTO boards(pos,name,symbol,favorite,color,bin,uid) VALUES(?,?,'',0,'',?,?)",
        std::array<sqlite::Param, 4>{pos, name, in_bin ? sqlite::Param("trash") : sqlite::Param(), uid});
  }
  void lane(std::uint32_t board, std::uint32_t pos, const std::string& stage = "doing", bool in_bin = false) {
    // `stage` decides whether tasks fire: those in a "done" lane do not.
    run("INSERT INTO lanes(board,pos,name,color,stage,collapsed,bin) VALUES(?,?,'Колонка','',?,0,?)",
        std::array<sqlite::Param, 4>{board, pos, stage, in_bin ? sqlite::Param("archive") : sqlite::Param()});
  }
  // A task with a reminder at `at` (its details say `details_at`, the same unless given).
  void task(std::uint32_t board, std::uint32_t pos, const std::string& id, std::uint32_t lane, const std::string& name,
            const std::string& due, const std::string& time, const std::string& at, bool in_bin = false,
            const std::string& details_at = {}) {
    // The values are pasted in without escaping, so they must hold no quotes or backslashes.
    std::string details =
        R"({"time":")" + time + R"(","reminder":{"at":")" + (details_at.empty() ? at : details_at) + R"("}})";
    run("INSERT INTO tasks(board,pos,id,lane,name,tag,priority,due,description,art,steps,bin,details) "
        "VALUES(?,?,?,?,?,'',0,?,'','','[]',?,?)",
        std::array<sqlite::Param, 8>{board, pos, id, lane, name, due, in_bin ? sqlite::Param("trash") : sqlite::Param(),
                                     details});
    // The alarm keeps its own copy of the time. With a different `details_at` the two disagree,
    // which makes an alarm that must not fire.
    run("INSERT INTO alarms(board,task,at,sent) VALUES(?,?,?,0)", std::array<sqlite::Param, 3>{board, id, at});
  }
  void personal(const std::string& id, const std::string& name, const std::string& at,
                const std::optional<std::string>& recurrence = std::nullopt) {
    // Starts unsent and without a next time; next_at is filled when a repeating reminder is first
    // sent.
    run("INSERT INTO personal_alarms(id,name,at,sent,recurrence,next_at) VALUES(?,?,?,0,?,NULL)",
        std::array<sqlite::Param, 4>{id, name, at, recurrence});
  }

  // "sent" of a task alarm, "sent/next_at" of a personal one.
  std::string alarm(std::uint32_t board, const std::string& task) {
    auto st = conn.prepare("SELECT sent FROM alarms WHERE board=? AND task=?");
    std::array<sqlite::Param, 2> p{board, task};
    // A missing row and a failed query both read "none", which equals no real state.
    if (!st || !st->bind_all(p) || !st->step_row()) return "none";
    return std::to_string(st->integer(0));
  }
  std::string personal_state(const std::string& id) {
    // A NULL next_at reads as "null", so a sent reminder that does not repeat gives "1/null".
    auto st = conn.prepare("SELECT sent,coalesce(next_at,'null') FROM personal_alarms WHERE id=?");
    std::array<sqlite::Param, 1> p{id};
    if (!st || !st->bind_all(p) || !st->step_row()) return "none";
    return std::to_string(st->integer(0)) + "/" + std::string(st->text(1));
  }

  // Public so that tests can fire on it directly. A checker opens path() for itself and sees what
  // is written here.
  sqlite::Connection conn;

 private:
  std::filesystem::path folder_;
  std::string path_;
};

}  // namespace sorvik::reminders::testing
