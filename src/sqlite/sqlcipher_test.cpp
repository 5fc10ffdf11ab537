/*
 * Checks through SQLite's C interface that the linked library encrypts files and has JSON and
 * full-text search built in. Each Db is one connection to the fixture's file, and its scope closes
 * it before the file is read raw or opened again, so every stage sees what really reached the
 * disk.
 */
#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Db {
  sqlite3* db = nullptr;
  explicit Db(const std::string& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK); }
  ~Db() { sqlite3_close(db); }
  int exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
  // Gives the first column of the first row. A failed prepare or a missing row gives an empty
  // string, which the comparisons then report.
  std::string one(const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }
};

class Sqlcipher : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("sorvik-sqlcipher-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "keyed.sqlite3").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
  std::string path;
};

TEST_F(Sqlcipher, KeyedFileIsEncryptedAndNeedsItsKey) {
  {
    Db d(path);
    ASSERT_EQ(d.exec("PRAGMA key = 'correct horse';"), SQLITE_OK);
    EXPECT_FALSE(d.one("PRAGMA cipher_version;").empty());
    ASSERT_EQ(d.exec("CREATE TABLE t(x TEXT); INSERT INTO t VALUES ('жёлтый');"), SQLITE_OK);
  }
  {
    std::ifstream f(path, std::ios::binary);
    char head[16] = {};
    f.read(head, sizeof head);
    // An unencrypted database starts with exactly this text.
    EXPECT_NE(std::string(head, 15), "SQLite format 3");
  }
  {
    Db d(path);
    ASSERT_EQ(d.exec("PRAGMA key = 'correct horse';"), SQLITE_OK);
    EXPECT_EQ(d.one("SELECT x FROM t;"), "жёлтый");
    EXPECT_EQ(d.one("SELECT json_extract('{\"a\":[1,2]}', '$.a[1]');"), "2");
  }
  {
    Db d(path);
    ASSERT_EQ(d.exec("PRAGMA key = 'wrong';"), SQLITE_OK);  // keying itself never fails
    EXPECT_EQ(d.exec("SELECT count(*) FROM sqlite_master;"), SQLITE_NOTADB);
  }
}

TEST_F(Sqlcipher, FullTextSearchIsBuiltIn) {
  Db d(path);
  ASSERT_EQ(
      d.exec("PRAGMA key = 'k'; CREATE VIRTUAL TABLE f USING fts5(body); INSERT INTO f VALUES ('купить молоко');"),
      SQLITE_OK);
  EXPECT_EQ(d.one("SELECT body FROM f WHERE f MATCH 'молоко';"), "купить молоко");
}

}  // namespace
