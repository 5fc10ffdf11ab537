/*
 * Wraps SQLite's C interface in owning types whose calls return a Result with an error text. A
 * Connection opens and, if needed, keys a database, then hands out Statements; a statement is
 * bound, stepped, and its columns read before the next step. Connection and statements share one
 * failure counter, so a test can make the nth operation fail, be it an exec, a prepare or a step.
 * Transaction encloses work between BEGIN IMMEDIATE and a commit or rollback.
 */
#include "sqlite/sqlite.hpp"
#include "base/try.hpp"

#include <sqlite3.h>

// SQLCipher's own calls behind ATTACH: the key of an open schema, and its wiping free.
extern "C" void sqlcipherCodecGetKey(sqlite3* db, int schema, void** key, int* size);
extern "C" void sqlcipher_free(void* p, sqlite3_uint64 size);

#include <charconv>
#include <limits>
#include <utility>

namespace sorvik::sqlite {
namespace {

std::string number(std::int64_t v) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

constexpr std::string_view kInjected = "отказ, вызванный тестом";

// Counts down a test's injected failure; true when this operation is the one to fail.
bool injected(const std::shared_ptr<int>& fail_at) {
  // Zero or less means no failure is planned. A counter of 3 lets two operations pass and fails
  // the third; it then rests at 0, and later operations run normally.
  if (!fail_at || *fail_at <= 0) return false;
  return --*fail_at == 0;
}

// SQLite keeps the message per connection and a later call may replace it, so it is copied into a
// string at once.
std::string error_of(sqlite3_stmt* st) { return sqlite3_errmsg(sqlite3_db_handle(st)); }

}  // namespace

std::string out_of_range_text(std::int64_t value, int column) {
  return "Число " + number(value) + " вне допустимого диапазона в столбце " + number(column);
}
std::string column_type_text(int column) { return "Неверный тип значения в столбце " + number(column); }
std::string parameter_count_text(std::size_t given, int needed) {
  return "Неверное число параметров запроса: передано " + number(static_cast<std::int64_t>(given)) + ", нужно " +
         number(needed);
}

// ---- Statement ----------------------------------------------------------------------------

Statement::Statement(Statement&& o) noexcept
    : fail_at_(std::move(o.fail_at_)), stmt_(std::exchange(o.stmt_, nullptr)) {}
Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    // The statement held so far is finalised before the new one is taken over, or it would leak.
    // Finalising null does nothing, so a moved-from statement can be assigned to or destroyed.
    sqlite3_finalize(stmt_);
    fail_at_ = std::move(o.fail_at_);
    stmt_ = std::exchange(o.stmt_, nullptr);
  }
  return *this;
}
Statement::~Statement() { sqlite3_finalize(stmt_); }

Result<void> Statement::fail() const { return failure(error_of(stmt_)); }

int Statement::parameter_count() const { return sqlite3_bind_parameter_count(stmt_); }

// Index counts from 1. Text and blobs are bound as SQLITE_STATIC: SQLite keeps the pointer and
// makes no copy, so the parameter's data must stay alive and unchanged until the statement has run
// and is reset or bound anew.
Result<void> Statement::bind(int index, const Param& p) {
  int rc = SQLITE_OK;
  switch (p.kind) {
    case Param::Kind::null: rc = sqlite3_bind_null(stmt_, index); break;
    case Param::Kind::integer: rc = sqlite3_bind_int64(stmt_, index, p.integer); break;
    case Param::Kind::text:
      rc = sqlite3_bind_text64(stmt_, index, p.text.data(), p.text.size(), SQLITE_STATIC, SQLITE_UTF8);
      break;
    case Param::Kind::blob:
      // A null pointer would bind NULL, not an empty blob.
      rc = sqlite3_bind_blob64(stmt_, index, p.blob.empty() ? "" : static_cast<const void*>(p.blob.data()),
                               p.blob.size(), SQLITE_STATIC);
      break;
  }
  if (rc != SQLITE_OK) return fail();
  return {};
}

Result<void> Statement::bind_all(std::span<const Param> params) {
  // SQLite refuses to bind to a statement that is in the middle of a run, so it is reset first.
  reset();
  int needed = parameter_count();
  // SQLite treats an unbound parameter as NULL without complaint, so a wrong count has to be
  // caught here.
  if (static_cast<std::size_t>(needed) != params.size()) return failure(parameter_count_text(params.size(), needed));
  for (std::size_t i = 0; i < params.size(); ++i)
    if (auto r = bind(static_cast<int>(i + 1), params[i]); !r) return r;
  return {};
}

// True means a row is ready to read, false that the statement is done.
Result<bool> Statement::step() {
  if (injected(fail_at_)) return sorvik::unexpected(std::string(kInjected));
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // The text is saved before the reset, which ends the failed run so that the statement does not
  // stay active.
  std::string text = error_of(stmt_);
  sqlite3_reset(stmt_);
  return sorvik::unexpected(std::move(text));
}

// Steps to the end and drops any rows, so a statement that also returns rows still finishes its
// work.
Result<void> Statement::run() {
  for (;;) {
    SORVIK_TRY(r, step());
    if (!*r) return {};
  }
}

// For queries that must return something: no row is an error here. On success the statement stays
// on its first row, ready for the column reads.
Result<void> Statement::step_row() {
  SORVIK_TRY(r, step());
  if (!*r) return failure(std::string(kNoRow));
  return {};
}

// Clearing the bindings also drops the borrowed pointers from bind. Views into the current row are
// no longer valid afterwards.
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

bool Statement::is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
bool Statement::is_integer(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_INTEGER; }
// Reads without a type check: SQLite converts, so the text '12' gives 12 and NULL gives 0. Use
// get_i64 where another type should be an error.
std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
std::string_view Statement::text(int column) const {
  // The text is fetched before its length, because fetching may convert the value and so change
  // the byte count. The view is valid until the next step or reset, or until the column is
  // converted again.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}
std::span<const std::uint8_t> Statement::blob(int column) const {
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  // SQLite gives a null pointer for an empty blob as well as for NULL, so both come out as an
  // empty span; is_null tells them apart.
  return p ? std::span<const std::uint8_t>(p, static_cast<std::size_t>(n)) : std::span<const std::uint8_t>();
}

// The typed reads take the column's value once: each column call takes the connection's mutex,
// and a connection is used by one thread at a time.
namespace {

std::string_view value_text(sqlite3_value* v) {
  const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  int n = sqlite3_value_bytes(v);
  return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

}  // namespace

// Accepts only a value stored as text; a number is an error and is not converted. The result is a
// copy and outlives the row.
Result<std::string> Statement::get_text(int column) const {
  sqlite3_value* v = sqlite3_column_value(stmt_, column);
  if (sqlite3_value_type(v) != SQLITE_TEXT) return sorvik::unexpected(column_type_text(column));
  return std::string(value_text(v));
}
// Spares the copy of get_text, but the view ends with the row, at the next step or reset.
Result<std::string_view> Statement::get_text_view(int column) const {
  sqlite3_value* v = sqlite3_column_value(stmt_, column);
  if (sqlite3_value_type(v) != SQLITE_TEXT) return sorvik::unexpected(column_type_text(column));
  return value_text(v);
}
// NULL becomes an empty optional, which stays distinct from an empty text; any other type is an
// error.
Result<std::optional<std::string_view>> Statement::get_optional_text_view(int column) const {
  sqlite3_value* v = sqlite3_column_value(stmt_, column);
  int t = sqlite3_value_type(v);
  if (t == SQLITE_NULL) return std::optional<std::string_view>();
  if (t != SQLITE_TEXT) return sorvik::unexpected(column_type_text(column));
  return std::optional<std::string_view>(value_text(v));
}
Result<std::optional<std::string>> Statement::get_optional_text(int column) const {
  sqlite3_value* v = sqlite3_column_value(stmt_, column);
  int t = sqlite3_value_type(v);
  if (t == SQLITE_NULL) return std::optional<std::string>();
  if (t != SQLITE_TEXT) return sorvik::unexpected(column_type_text(column));
  return std::optional<std::string>(std::string(value_text(v)));
}
Result<std::int64_t> Statement::get_i64(int column) const {
  sqlite3_value* v = sqlite3_column_value(stmt_, column);
  if (sqlite3_value_type(v) != SQLITE_INTEGER) return sorvik::unexpected(column_type_text(column));
  return sqlite3_value_int64(v);
}
Result<std::uint32_t> Statement::get_u32(int column) const {
  SORVIK_TRY(v, get_i64(column));
  // 4294967295 still passes, while -1 and 4294967296 are refused instead of wrapping around in the
  // cast.
  if (*v < 0 || *v > std::numeric_limits<std::uint32_t>::max())
    return sorvik::unexpected(out_of_range_text(*v, column));
  return static_cast<std::uint32_t>(*v);
}
Result<std::uint8_t> Statement::get_u8(int column) const {
  SORVIK_TRY(v, get_i64(column));
  if (*v < 0 || *v > 255) return sorvik::unexpected(out_of_range_text(*v, column));
  return static_cast<std::uint8_t>(*v);
}
Result<bool> Statement::get_bool(int column) const {
  SORVIK_TRY(v, get_i64(column));
  // Any integer other than 0 counts as true, so 2 does too.
  return *v != 0;
}
Result<std::vector<std::uint8_t>> Statement::get_blob(int column) const {
  int t = sqlite3_column_type(stmt_, column);
  // Text is accepted as well and gives its bytes. NULL is an error, but an empty blob gives an
  // empty vector.
  if (t != SQLITE_BLOB && t != SQLITE_TEXT) return sorvik::unexpected(column_type_text(column));
  auto b = blob(column);
  return std::vector<std::uint8_t>(b.begin(), b.end());
}

// ---- Connection ---------------------------------------------------------------------------

Connection::Connection(Connection&& o) noexcept : db_(std::exchange(o.db_, nullptr)), fail_at_(std::move(o.fail_at_)) {}
Connection& Connection::operator=(Connection&& o) noexcept {
  if (this != &o) {
    // Closes the database held so far before taking over the other one.
    close();
    db_ = std::exchange(o.db_, nullptr);
    fail_at_ = std::move(o.fail_at_);
  }
  return *this;
}
Connection::~Connection() { close(); }

void Connection::close() {
  // Statements are owned by their callers and finalised before the connection goes; v2 waits
  // for any stragglers instead of failing.
  if (db_) sqlite3_close_v2(std::exchange(db_, nullptr));
}

// SQLITE_OPEN_NOFOLLOW refuses a path that goes through a symbolic link. Only Access::create makes
// a missing file; the other two modes fail on it.
Result<Connection> Connection::open(const std::string& path, Access access) {
  int flags = SQLITE_OPEN_NOFOLLOW;
  switch (access) {
    case Access::read_only: flags |= SQLITE_OPEN_READONLY; break;
    case Access::read_write: flags |= SQLITE_OPEN_READWRITE; break;
    case Access::create: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still returns a handle, which carries the message and has to be
    // closed. It is null only when there was no memory for it.
    std::string text = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    return sorvik::unexpected(std::move(text));
  }
  sqlite3_extended_result_codes(db, 1);
  return Connection(db);
}

// Must come before the first read of the database. Success does not prove the key: a wrong one
// shows up when a page is read, and not_a_database then tells of it.
Result<void> Connection::key(std::string_view passphrase) {
  int rc = sqlite3_key_v2(db_, "main", passphrase.data(), static_cast<int>(passphrase.size()));
  if (rc != SQLITE_OK) return failure(error_text());
  return {};
}

WipingBuffer Connection::derived_key() const {
  WipingBuffer out;
  void* key = nullptr;
  int size = 0;
  // Schema 0 is "main". For a database without a key the pointer stays null and the result is an
  // empty buffer.
  sqlcipherCodecGetKey(db_, 0, &key, &size);
  if (key == nullptr) return out;
  out.append(std::string_view(static_cast<const char*>(key), static_cast<std::size_t>(size)));
  // The key was allocated for this call, so it is wiped and freed as soon as the buffer has its
  // own copy.
  sqlcipher_free(key, static_cast<sqlite3_uint64>(size));
  return out;
}

// Opens a second, read-only connection to the same file and keys it with this connection's own
// key, so the caller need not keep the passphrase.
Result<Connection> Connection::open_reader() const {
  const char* file = db_ ? sqlite3_db_filename(db_, "main") : nullptr;
  // An in-memory or temporary database has an empty file name, and a second connection could not
  // reach it.
  if (file == nullptr || *file == 0) return sorvik::unexpected(std::string("database without a file"));
  auto c = open(file, Access::read_only);
  if (!c) return c;
  WipingBuffer key = derived_key();
  if (!key.empty())
    if (auto keyed = c->key(key.view()); !keyed) return sorvik::unexpected(keyed.error());
  return c;
}

// Cache memory in use divided by the size of the database: 20480 bytes used with 10 pages of 4096
// gives 0.5. The memory figure includes SQLite's overhead and attached databases, so the result
// can pass 1. Any failure gives 0. The query is prepared directly and so does not count towards an
// injected failure.
double Connection::cached_share() const {
  if (db_ == nullptr) return 0;
  int used = 0, highest = 0;
  if (sqlite3_db_status(db_, SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0) != SQLITE_OK) return 0;
  sqlite3_stmt* st = nullptr;
  std::int64_t pages = 0, size = 0;
  if (sqlite3_prepare_v2(db_, "SELECT page_count, page_size FROM pragma_page_count, pragma_page_size", -1, &st,
                         nullptr) == SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW) {
    pages = sqlite3_column_int64(st, 0);
    size = sqlite3_column_int64(st, 1);
  }
  sqlite3_finalize(st);
  return pages > 0 && size > 0 ? static_cast<double>(used) / static_cast<double>(pages * size) : 0;
}

// Sets how long SQLite retries on a lock before it reports busy; zero or less turns the waiting
// off.
Result<void> Connection::busy_timeout(int ms) {
  if (sqlite3_busy_timeout(db_, ms) != SQLITE_OK) return failure(error_text());
  return {};
}

Result<void> Connection::exec(std::string_view sql) {
  if (injected(fail_at_)) return failure(std::string(kInjected));
  // sqlite3_exec needs a terminating zero, which a string_view does not promise. The text may hold
  // several statements; they run up to the first error, and earlier ones keep their effect unless
  // a transaction is open.
  std::string text(sql);
  char* message = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string out = message ? message : sqlite3_errstr(rc);
    // The message is SQLite's allocation and is freed after it has been copied.
    sqlite3_free(message);
    return failure(std::move(out));
  }
  return {};
}

Result<Statement> Connection::prepare(std::string_view sql) {
  if (injected(fail_at_)) return sorvik::unexpected(std::string(kInjected));
  sqlite3_stmt* st = nullptr;
  // Compiles only the first statement of the text; use exec for several.
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &st, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st);
    return sorvik::unexpected(error_text());
  }
  // The statement gets the same counter, so its steps continue the connection's count.
  return Statement(fail_at_, st);
}

// Returns the rows changed by the latest INSERT, UPDATE or DELETE on this connection; after
// another kind of statement that is still the earlier number. For an injected failure a plain
// insert counts as two operations, the prepare and one step.
Result<std::int64_t> Connection::execute(std::string_view sql, std::span<const Param> params) {
  SORVIK_TRY(st, prepare(sql));
  SORVIK_CHECK(st->bind_all(params));
  SORVIK_CHECK(st->run());
  return static_cast<std::int64_t>(sqlite3_changes64(db_));
}

// SQLite switches autocommit off from BEGIN until the transaction ends, including when it rolls
// back by itself after an error.
bool Connection::in_transaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }
std::string Connection::error_text() const { return db_ ? sqlite3_errmsg(db_) : "нет соединения с базой"; }
int Connection::error_code() const { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE; }
// The low byte of an extended code is the primary code. For instance 517, a stale snapshot, masks
// to 5, SQLITE_BUSY.
bool Connection::not_a_database() const { return db_ && (sqlite3_extended_errcode(db_) & 0xFF) == SQLITE_NOTADB; }
bool Connection::busy() const {
  if (!db_) return false;
  const int code = sqlite3_extended_errcode(db_) & 0xFF;
  return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}
// Picks out failures of the surroundings, such as disk, memory, permissions or locks, from errors
// in the SQL or the data. Like the other code checks it speaks of the connection's latest call, so
// ask before making another.
bool Connection::system_failure() const {
  if (!db_) return false;
  switch (sqlite3_extended_errcode(db_) & 0xFF) {
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_FULL:
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_NOMEM:
    case SQLITE_PERM: return true;
    default: return false;
  }
}

Result<std::pair<std::string, std::optional<std::string>>> first_text_pair(Statement& st) {
  // This clears the bindings too, so the query must not depend on parameters bound beforehand. The
  // first column must be text, the second may be NULL, and both are copied out of the row.
  st.reset();
  SORVIK_CHECK(st.step_row());
  SORVIK_TRY(first, st.get_text(0));
  SORVIK_TRY(second, st.get_optional_text(1));
  return std::pair{std::move(*first), std::move(*second)};
}

// ---- Transactions -------------------------------------------------------------------------

void rollback_if_open(Connection& c) {
  // SQLite may have rolled back already after a serious error, hence the check. The direct call
  // passes by the injected failure counter, so a test's planned failure cannot hit the clean-up.
  if (c.in_transaction()) sqlite3_exec(c.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

Result<Transaction> Transaction::begin(Connection& c) {
  // IMMEDIATE takes the write lock now, so a competing writer shows up here and not halfway
  // through the work.
  SORVIK_CHECK(c.exec("BEGIN IMMEDIATE"));
  return Transaction(c);
}

Result<void> Transaction::commit() {
  auto r = c_->exec("COMMIT");
  // After a successful COMMIT no transaction is open and this only lets go of the connection.
  // After a failed one, for example on a lock, the transaction is still open and is undone here.
  // Either way c_ is null afterwards, so commit can be called once only.
  rollback();
  return r;
}

// Does nothing after a commit or an earlier rollback, since c_ is null by then.
void Transaction::rollback() {
  if (c_) rollback_if_open(*c_);
  c_ = nullptr;
}

}  // namespace sorvik::sqlite
