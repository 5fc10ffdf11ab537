// The one door to SQLite: connections, prepared statements and transactions. Nothing outside
// this folder includes sqlite3.h; callers see results whose errors are SQLite's own texts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "base/wiping_buffer.hpp"

struct sqlite3;
struct sqlite3_stmt;

namespace sorvik::sqlite {

// The binding's own texts, for failures SQLite has no message for.
inline constexpr std::string_view kNoRow = "Запрос не вернул ни одной строки";

std::string out_of_range_text(std::int64_t value, int column);
std::string column_type_text(int column);
std::string parameter_count_text(std::size_t given, int needed);

enum class Access : std::uint8_t { read_only, read_write, create };

struct Bytes {
  std::span<const std::uint8_t> data;
};

// One value for a positional parameter. Texts and blobs are views: what they point at must
// outlive the step of the statement they are bound to.
struct Param {
  enum class Kind : std::uint8_t { null, integer, text, blob } kind = Kind::null;
  std::int64_t integer = 0;
  std::string_view text;
  std::span<const std::uint8_t> blob;

  Param() = default;
  Param(std::nullptr_t) {}
  Param(std::int64_t v) : kind(Kind::integer), integer(v) {}
  Param(int v) : kind(Kind::integer), integer(v) {}
  Param(std::uint32_t v) : kind(Kind::integer), integer(v) {}
  Param(bool v) : kind(Kind::integer), integer(v ? 1 : 0) {}
  Param(std::string_view v) : kind(Kind::text), text(v) {}
  Param(const std::string& v) : kind(Kind::text), text(v) {}
  Param(const char* v) : kind(Kind::text), text(v) {}
  Param(Bytes v) : kind(Kind::blob), blob(v.data) {}
  Param(const std::optional<std::string>& v) {
    if (v) {
      kind = Kind::text;
      text = *v;
    }
  }
};

class Connection;

// A prepared statement; finalised when it goes, on every path.
class Statement {
 public:
  Statement() = default;
  Statement(Statement&& o) noexcept;
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  int parameter_count() const;
  // Binds every parameter in order after a reset; the count must match the statement's.
  Result<void> bind_all(std::span<const Param> params);
  Result<void> bind(int index, const Param& p);  // index from 1

  // True while a row is there, false once the statement is done.
  Result<bool> step();
  // Steps to the end; for statements that give no rows, or whose rows are dropped.
  Result<void> run();
  // Steps once and fails with kNoRow when there is no row.
  Result<void> step_row();
  void reset();

  bool is_null(int column) const;
  bool is_integer(int column) const;  // stored as an integer, not converted to one
  std::int64_t integer(int column) const;
  std::string_view text(int column) const;
  std::span<const std::uint8_t> blob(int column) const;

  // Typed reads, failing as the binding's conversion errors.
  Result<std::string> get_text(int column) const;
  // Views into the row, valid until the next step or reset.
  Result<std::string_view> get_text_view(int column) const;
  Result<std::optional<std::string_view>> get_optional_text_view(int column) const;
  Result<std::optional<std::string>> get_optional_text(int column) const;
  Result<std::int64_t> get_i64(int column) const;
  Result<std::uint32_t> get_u32(int column) const;
  Result<std::uint8_t> get_u8(int column) const;
  Result<bool> get_bool(int column) const;
  Result<std::vector<std::uint8_t>> get_blob(int column) const;

 private:
  friend class Connection;
  Statement(std::shared_ptr<int> fail_at, sqlite3_stmt* s) : fail_at_(std::move(fail_at)), stmt_(s) {}
  Result<void> fail() const;
  std::shared_ptr<int> fail_at_;  // the connection's counter, wherever the connection has moved
  sqlite3_stmt* stmt_ = nullptr;
};

// One SQLite connection, closed when it goes. Used by one thread at a time.
class Connection {
 public:
  Connection() = default;
  Connection(Connection&& o) noexcept;
  Connection& operator=(Connection&& o) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  // Opens without following a link; extended result codes on. Never creates a file unless
  // `access` is `create`.
  static Result<Connection> open(const std::string& path, Access access);

  explicit operator bool() const { return db_ != nullptr; }
  void close();

  // Hands a passphrase to SQLCipher for the schema "main".
  Result<void> key(std::string_view passphrase);
  // The key of "main" as SQLCipher's raw key text (x'...', the derived key with its salt), or
  // empty for a file without a key. Keying another connection with it costs no key derivation.
  WipingBuffer derived_key() const;
  // A second read-only connection to the file of "main", keyed as this one is. Fails for a
  // database without a file.
  Result<Connection> open_reader() const;
  // The share of the file of "main" that this connection's page cache holds, 0 to about 1.
  double cached_share() const;
  Result<void> busy_timeout(int ms);

  // A batch of statements separated by semicolons.
  Result<void> exec(std::string_view sql);
  Result<Statement> prepare(std::string_view sql);

  // Runs one statement with its parameters; answers the number of changed rows.
  Result<std::int64_t> execute(std::string_view sql, std::span<const Param> params = {});

  // Inside an open transaction.
  bool in_transaction() const;
  // The text of the last error on this connection.
  std::string error_text() const;
  int error_code() const;
  // The last error said the file is not a database (or not one this key opens).
  bool not_a_database() const;
  // The last error came from the files or the system (read-only, I/O, no space, locked, no
  // memory, no access), not from what the file holds.
  bool system_failure() const;
  // The last failure was a lock another connection holds (after the busy timeout).
  bool busy() const;

  // Tests only: the n-th database operation from now (prepare, step or batch, counted from 1)
  // fails as if SQLite had refused it. 0 switches it off. Rollbacks are never failed.
  void fail_operation(int n) {
    if (fail_at_) *fail_at_ = n;
  }
  bool failing_operations() const { return fail_at_ && *fail_at_ != 0; }

  sqlite3* handle() const { return db_; }

 private:
  friend class Statement;
  explicit Connection(sqlite3* db) : db_(db), fail_at_(std::make_shared<int>(0)) {}
  sqlite3* db_ = nullptr;
  std::shared_ptr<int> fail_at_;
};

// "BEGIN IMMEDIATE" on construction through `begin`; "ROLLBACK" on the way out unless
// committed. A failed commit that leaves the transaction open is rolled back too.
class Transaction {
 public:
  static Result<Transaction> begin(Connection& c);
  Transaction(Transaction&& o) noexcept : c_(o.c_) { o.c_ = nullptr; }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  Transaction& operator=(Transaction&&) = delete;
  ~Transaction() { rollback(); }

  Result<void> commit();
  void rollback();

 private:
  explicit Transaction(Connection& c) : c_(&c) {}
  Connection* c_;
};

// Steps a statement from its start to the first row and reads column 0 as text and column 1 as
// text or NULL; no row, or a value of another type, is an error.
Result<std::pair<std::string, std::optional<std::string>>> first_text_pair(Statement& st);

// Runs ROLLBACK when the connection is inside a transaction; its own error is dropped.
void rollback_if_open(Connection& c);

}  // namespace sorvik::sqlite
