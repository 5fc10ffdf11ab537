/*
 * Runs the SQLite binding against real database files in a temporary folder, from typed reads and
 * binding to locking, injected failures and SQLCipher keys. The fixture gives each test a fresh
 * file with table t and one open connection; tests about locks open a second connection to the
 * same file. Errors are mostly compared as whole texts, so a changed wording fails here.
 */
#include "sqlite/sqlite.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace sorvik::sqlite {
namespace {

class Sqlite : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs that run at once apart. Tests in one process reuse the
    // name, so a file left behind would make the next CREATE TABLE fail.
    dir = std::filesystem::temp_directory_path() / ("sorvik-sqlite-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    path = (dir / "t.sqlite3").string();
    auto opened = Connection::open(path, Access::create);
    ASSERT_TRUE(opened) << opened.error();
    c = std::move(*opened);
    ASSERT_TRUE(c.exec("CREATE TABLE t(i INTEGER, s TEXT, b BLOB)"));
  }
  void TearDown() override {
    c.close();
    std::filesystem::remove_all(dir);
  }
  // An aggregate without GROUP BY gives one row even for an empty table, so step_row finds a row
  // here whatever t holds.
  std::int64_t count() {
    auto st = c.prepare("SELECT count(*) FROM t");
    EXPECT_TRUE(st->step_row());
    return st->integer(0);
  }
  std::filesystem::path dir;
  std::string path;
  Connection c;
};

TEST_F(Sqlite, TypedReadsRefuseOtherTypesAndRanges) {
  // 4294967296 is 2^32, one more than a uint32 holds; -1 is below every unsigned range; 255 is the
  // largest uint8.
  ASSERT_TRUE(c.exec("INSERT INTO t VALUES(4294967296, 'x', NULL), (-1, NULL, x'00'), (255, 's', 'text')"));
  auto st = c.prepare("SELECT i, s, b FROM t ORDER BY rowid");
  ASSERT_TRUE(st);
  ASSERT_TRUE(*st->step());
  EXPECT_EQ(st->get_u32(0).error(), "Число 4294967296 вне допустимого диапазона в столбце 0");
  // The refused read above leaves the row in place, so the same column can be read again with a
  // wider type.
  EXPECT_EQ(*st->get_i64(0), 4294967296);
  EXPECT_EQ(st->get_i64(1).error(), "Неверный тип значения в столбце 1");
  EXPECT_EQ(*st->get_optional_text(2), std::nullopt);
  ASSERT_TRUE(*st->step());
  EXPECT_EQ(st->get_u8(0).error(), "Число -1 вне допустимого диапазона в столбце 0");
  EXPECT_EQ(st->get_text(1).error(), "Неверный тип значения в столбце 1");
  EXPECT_EQ(*st->get_blob(2), std::vector<std::uint8_t>{0});
  ASSERT_TRUE(*st->step());
  EXPECT_EQ(*st->get_u8(0), 255);
  EXPECT_TRUE(*st->get_bool(0));
  EXPECT_FALSE(*st->step());
}

TEST_F(Sqlite, BindingChecksTheParameterCountAndKeepsEmptyBlobsApartFromNull) {
  auto st = c.prepare("INSERT INTO t VALUES(?,?,?)");
  ASSERT_TRUE(st);
  const Param two[] = {1, "a"};
  EXPECT_EQ(st->bind_all(two).error(), "Неверное число параметров запроса: передано 2, нужно 3");
  const std::vector<std::uint8_t> none;
  // nullptr and the empty optional both become Kind::null, while Bytes stays Kind::blob at length
  // zero. An empty vector may have a null data pointer, which sqlite3_bind_blob would store as
  // NULL, hence the typeof check below.
  const Param row[] = {nullptr, std::optional<std::string>(), Bytes{none}};
  ASSERT_TRUE(st->bind_all(row));
  ASSERT_TRUE(st->run());
  auto q = c.prepare("SELECT i IS NULL, s IS NULL, typeof(b), length(b) FROM t");
  ASSERT_TRUE(q->step_row());
  EXPECT_EQ(q->integer(0), 1);
  EXPECT_EQ(q->integer(1), 1);
  EXPECT_EQ(q->text(2), "blob");
  EXPECT_EQ(q->integer(3), 0);
}

TEST_F(Sqlite, TransactionRollsBackUnlessCommitted) {
  {
    auto tx = Transaction::begin(c);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(c.exec("INSERT INTO t VALUES(1, 'a', NULL)"));
    EXPECT_TRUE(c.in_transaction());
  }
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(count(), 0);
  {
    auto tx = Transaction::begin(c);
    ASSERT_TRUE(c.exec("INSERT INTO t VALUES(1, 'a', NULL)"));
    ASSERT_TRUE(tx->commit());
  }
  EXPECT_EQ(count(), 1);
  // A second writer waits for the busy timeout, then gets the lock error.
  auto other = Connection::open(path, Access::read_write);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->busy_timeout(50));
  // BEGIN IMMEDIATE takes the write lock at once, so the second writer already fails in begin and
  // not at its first INSERT.
  auto held = Transaction::begin(c);
  ASSERT_TRUE(held);
  auto blocked = Transaction::begin(*other);
  ASSERT_FALSE(blocked);
  EXPECT_EQ(blocked.error(), "database is locked");
}

TEST_F(Sqlite, InjectedFailureHitsTheNthOperationOnly) {
  // The exec is operation 1 and passes, the prepare is operation 2 and fails; the counter is then
  // spent, so the next prepare works.
  c.fail_operation(2);
  EXPECT_TRUE(c.exec("INSERT INTO t VALUES(1, 'a', NULL)"));
  EXPECT_FALSE(c.prepare("SELECT 1"));
  EXPECT_TRUE(c.prepare("SELECT 1"));
  // A failed commit leaves nothing open.
  auto tx = Transaction::begin(c);
  ASSERT_TRUE(c.exec("INSERT INTO t VALUES(2, 'b', NULL)"));
  // Set after BEGIN and INSERT, so operation 1 is the COMMIT itself. The count of 1 below is the
  // row from the start of the test; the second one was rolled back.
  c.fail_operation(1);
  EXPECT_FALSE(tx->commit());
  EXPECT_FALSE(c.in_transaction());
  EXPECT_EQ(count(), 1);
}

TEST_F(Sqlite, StatementsOutliveNothing) {
  // A statement left unfinished and then dropped releases its read lock, so a writer can go on.
  {
    ASSERT_TRUE(c.exec("INSERT INTO t VALUES(1,'a',NULL),(2,'b',NULL)"));
    auto st = c.prepare("SELECT i FROM t");
    ASSERT_TRUE(*st->step());
  }
  auto other = Connection::open(path, Access::read_write);
  ASSERT_TRUE(other->busy_timeout(50));
  EXPECT_TRUE(other->exec("DELETE FROM t"));
}

TEST_F(Sqlite, OpenNeverCreatesUnlessAsked) {
  auto missing = Connection::open((dir / "none.sqlite3").string(), Access::read_write);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(dir / "none.sqlite3"));
}

TEST_F(Sqlite, ReaderSharesTheKeyWithoutDerivingIt) {
  std::string keyed_path = (dir / "keyed.sqlite3").string();
  {
    auto k = Connection::open(keyed_path, Access::create);
    ASSERT_TRUE(k->key("пароль"));
    ASSERT_TRUE(k->exec("CREATE TABLE t(x TEXT); INSERT INTO t VALUES('жёлтый')"));
  }
  Connection k = std::move(*Connection::open(keyed_path, Access::read_write));
  ASSERT_TRUE(k.key("пароль"));
  // SQLCipher derives the key when the file is first read, so this query both proves the
  // passphrase and comes before derived_key.
  ASSERT_TRUE(k.prepare("SELECT count(*) FROM t")->step_row());
  // The size checked below is 2 * (32 + 32 + 16) = 160 hex digits plus three characters for x' and
  // the closing quote.
  WipingBuffer raw = k.derived_key();
  // x', then the 32-byte key, the 32-byte HMAC key and the 16-byte salt in hex, then '
  ASSERT_EQ(raw.size(), 163u);
  EXPECT_EQ(raw.view().substr(0, 2), "x'");

  for (const Connection* source : std::vector<const Connection*>{&k, &c}) {
    auto reader = source->open_reader();
    ASSERT_TRUE(reader) << reader.error();
    auto st = reader->prepare("SELECT count(*) FROM t");
    ASSERT_TRUE(st) << st.error();
    ASSERT_TRUE(st->step_row());
    EXPECT_FALSE(reader->exec("INSERT INTO t(x) VALUES('нельзя')"));  // read-only
  }
  EXPECT_TRUE(c.derived_key().empty());

  // A copy of the keyed file byte for byte opens with the raw key alone.
  k.close();
  // SQLCipher keeps the salt in the first 16 bytes of the file, so the copy has the salt that the
  // raw key was derived with.
  std::filesystem::copy_file(keyed_path, dir / "copy.sqlite3");
  auto copy = Connection::open((dir / "copy.sqlite3").string(), Access::read_only);
  ASSERT_TRUE(copy->key(raw.view()));
  auto st = copy->prepare("SELECT x FROM t");
  ASSERT_TRUE(st) << st.error();
  ASSERT_TRUE(st->step_row());
  EXPECT_EQ(st->text(0), "жёлтый");

  // A memory database has no path that a second connection could open.
  auto memory = Connection::open(":memory:", Access::create);
  ASSERT_TRUE(memory);
  EXPECT_FALSE(memory->open_reader());
}

}  // namespace
}  // namespace sorvik::sqlite
