// Helpers for the database tests: a scratch folder, the model's fixture workspace, files of
// every older schema version built from the upgrade steps, and file hashes.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "json/json.hpp"
#include "json/record.hpp"
#include "storage/storage.hpp"

namespace sorvik::storage::testing {

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// FNV-1a over the whole file: enough to tell any change of its bytes.
inline std::uint64_t file_hash(const std::string& path) {
  std::uint64_t h = 1469598103934665603ull;
  for (unsigned char ch : read_file(path)) h = (h ^ ch) * 1099511628211ull;
  return h;
}

inline Workspace fixture_workspace() {
  auto text = read_file(std::string(SORVIK_SOURCE_DIR) + "/web/model/fixtures/workspace.json");
  auto v = json::parse(text);
  EXPECT_TRUE(v) << v.error();
  auto ws = json::read_value<Workspace>(*v);
  EXPECT_TRUE(ws) << ws.error();
  return std::move(*ws);
}

inline const WipingBuffer& test_password() {
  static const WipingBuffer p("правильный пароль");
  return p;
}

class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("sorvik-db-" + std::to_string(::getpid()) + "-" +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    path = (dir / "sorvik.sqlite3").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  // An empty file, as the store makes before the first open.
  void touch(const std::string& p) { std::ofstream(p, std::ios::binary); }

  // A new file holding `ws`, written by a creating save.
  sqlite::Connection create(const Workspace& ws, const WipingBuffer* password = &test_password()) {
    touch(path);
    auto c = open_workspace_db(path, true, password);
    EXPECT_TRUE(c) << c.error();
    auto r = save_workspace(*c, ws, true);
    EXPECT_TRUE(r) << r.error();
    return std::move(*c);
  }

  std::filesystem::path dir;
  std::string path;
};

// Leaves the file as a process killed in the middle of a write does: the database partly
// overwritten and its rollback journal beside it, with nobody holding a lock (a hot journal).
inline void leave_hot_journal(const std::string& path, const WipingBuffer* password) {
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    auto c = open_workspace_db(path, true, password);
    if (!c) ::_exit(2);
    // A small page cache spills the changes into the file long before any commit.
    bool written = c->exec(
                        "PRAGMA cache_size=10;BEGIN IMMEDIATE;UPDATE tasks SET name='наполовину';"
                        "INSERT INTO attachments VALUES('hot', randomblob(300000));")
                       .has_value();
    ::_exit(written ? 0 : 3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  ASSERT_TRUE(std::filesystem::exists(path + "-journal"));
  ASSERT_GT(std::filesystem::file_size(path), 300000u) << "the change reached the file";
}

inline std::int64_t integer(sqlite::Connection& c, std::string_view sql) {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st) << st.error();
  auto r = st->step_row();
  EXPECT_TRUE(r) << r.error();
  return st->integer(0);
}

inline std::string text(sqlite::Connection& c, std::string_view sql) {
  auto st = c.prepare(sql);
  EXPECT_TRUE(st) << st.error();
  auto r = st->step_row();
  EXPECT_TRUE(r) << r.error();
  return r ? std::string(st->text(0)) : std::string();
}

inline void exec(sqlite::Connection& c, std::string_view sql) {
  auto r = c.exec(sql);
  EXPECT_TRUE(r) << r.error() << " in " << sql;
}

// The schema of version `version` as the program had it then: the creation script and every
// step up to that version, then the version itself (some versions were never set by a step).
inline void build_schema(sqlite::Connection& c, std::int64_t version) {
  exec(c, kCreationScript);
  for (const UpgradeStep& s : upgrade_steps())
    if (s.to <= version) exec(c, s.batch);
  exec(c, "PRAGMA user_version=" + std::to_string(version) + ";");
}

// The workspace without any attachment reference, for files that hold no stored files.
inline void strip_files(Workspace& ws) {
  auto board = [](Board& b) {
    for (Task& t : b.items) {
      if (!t.details) continue;
      t.details->files.clear();
      if (t.art.starts_with("file:")) t.art.clear();
    }
  };
  for (Board& b : ws.boards) board(b);
  for (Template& t : ws.design.templates) board(t.board);
  for (auto* list : {&ws.personal.inbox, &ws.personal.notes, &ws.personal.archive})
    for (NoteEntry& e : *list) e.files.clear();
  if (ws.personal.diary) {
    if (auto* v = std::get_if<Vault>(&*ws.personal.diary)) {
      v->files.clear();
    } else {
      auto& shelf = std::get<Shelf>(*ws.personal.diary);
      if (shelf.legacy) shelf.legacy->files.clear();
      for (Slot& slot : shelf.books) slot.vault.files.clear();
    }
  }
  ws.uploads.clear();
}

// The rows every version test starts from, written with the columns that version has:
// two boards (three lanes and one lane), two tasks on the first, a task with details and an
// attachment from version 3, a task alarm from 4, board ids and personal data from 7, a
// personal reminder from 8 and its rule from 10.
inline void write_version_rows(sqlite::Connection& c, std::int64_t v, Workspace model) {
  strip_files(model);
  std::string design = json::write_text(model.design);
  auto q = [](const std::string& s) {
    std::string out = "'";
    for (char ch : s) {
      out += ch;
      if (ch == '\'') out += '\'';
    }
    return out + "'";
  };
  if (v >= 7) {
    exec(c, "INSERT INTO workspace(id,current_board,design,personal) VALUES(1,1," + q(design) + "," +
                q(json::write_text(model.personal)) + ")");
  } else {
    exec(c, "INSERT INTO workspace VALUES(1,1," + q(design) + ")");
  }
  if (v >= 7) {
    exec(c,
         "INSERT INTO boards(pos,name,symbol,favorite,color,bin,uid) VALUES(0,'Дом','home',1,'#aabbcc',NULL,'b-home'),"
         "(1,'Работа','work',0,'','archive','b-work')");
  } else if (v >= 2) {
    exec(c,
         "INSERT INTO boards(pos,name,symbol,favorite,color,bin) VALUES(0,'Дом','home',1,'#aabbcc',NULL),"
         "(1,'Работа','work',0,'','archive')");
  } else {
    exec(c, "INSERT INTO boards VALUES(0,'Дом','home',1),(1,'Работа','work',0)");
  }
  if (v >= 2) {
    exec(c,
         "INSERT INTO lanes(board,pos,name,color,stage,collapsed,bin) VALUES(0,0,'Надо','','todo',0,NULL),"
         "(0,1,'Делаю','#112233','doing',1,NULL),(0,2,'Готово','','done',0,'trash'),(1,0,'Всё','','todo',0,NULL)");
  } else {
    exec(c, "INSERT INTO lanes VALUES(0,0,'Надо'),(0,1,'Делаю'),(0,2,'Готово'),(1,0,'Всё')");
  }
  std::string details = "NULL";
  if (v >= 3) {
    Details d;
    d.files.push_back(Attachment{"file-1", "план.txt", 3, "", std::string("text/plain")});
    d.reminder = Reminder{"2025-03-03T09:00", 15};
    d.time = "09:00";
    details = q(json::write_text(d));
    exec(c, "INSERT INTO attachments VALUES('file-1',x'616263')");
  }
  std::string cols = v >= 3 ? "" : "(board,pos,id,lane,name,tag,priority,due,description,art,steps,bin)";
  std::string tail = v >= 3 ? "," + details : "";
  exec(c, "INSERT INTO tasks" + cols +
              " VALUES(0,0,'t1',0,'Купить хлеб','дом',2,'2025-03-03','','',"
              "'[{\"text\":\"батон\",\"ok\":false}]',NULL" +
              tail + ")");
  exec(c, "INSERT INTO tasks" + cols + " VALUES(0,5,'t2',2,'Позвонить','',0,'','описание','','[]','archive'" +
              (v >= 3 ? std::string(",NULL") : std::string()) + ")");
  if (v >= 4) exec(c, "INSERT INTO alarms VALUES(0,'t1','2025-03-03T09:00',1)");
  if (v >= 10) {
    exec(c,
         "INSERT INTO personal_alarms VALUES('r1','Врач','2025-03-03T09:00',1,"
         "'{\"kind\":\"daily\",\"step\":7,\"until\":null}','2025-03-10T09:00')");
  } else if (v >= 8) {
    exec(c, "INSERT INTO personal_alarms VALUES('r1','Врач','2025-03-03T09:00',0)");
  }
}

// A file of schema version `version` holding the rows above.
inline void make_version_file(const std::string& path, std::int64_t version, const Workspace& model,
                              const WipingBuffer* password) {
  { std::ofstream(path, std::ios::binary); }
  auto c = open_workspace_db(path, true, password);
  ASSERT_TRUE(c) << c.error();
  exec(*c, "BEGIN");
  build_schema(*c, version);
  write_version_rows(*c, version, model);
  exec(*c, "COMMIT");
}

}  // namespace sorvik::storage::testing
