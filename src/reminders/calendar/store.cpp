/*
 * Runs calendar requests against an SQLite file in the given folder. A request is dispatched to
 * one overload of Handler, which opens the database for that request alone, checks the input, and
 * reads or writes rows. Addresses, calendar texts and saved state go through a DataProtector and
 * lie in the file in protected form, while name, colour, provider and times stay readable for
 * listing. Only a fetch goes to the network, and it stores nothing: the caller sends the text back
 * with an add or a refresh. Failures come back as messages, and exceptions are caught at the
 * outermost function.
 */
#include "reminders/calendar/store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

#include "base/try.hpp"
#include "json/writer.hpp"
#include "reminders/calendar/checks.hpp"
#include "reminders/calendar/feed.hpp"

namespace sorvik::calendar {
namespace {

namespace fs = std::filesystem;
using json::Value;

// Runs at each opening, so each statement must be harmless when repeated. secure_delete makes
// SQLite overwrite deleted content with zeros and is a setting of the connection, not of the file.
// AUTOINCREMENT never gives a removed feed's id to a new one, so an old id held by a caller cannot
// reach a different feed.
constexpr std::string_view kPrepare = R"(PRAGMA secure_delete=ON;
        CREATE TABLE IF NOT EXISTS feeds(
        id INTEGER PRIMARY KEY AUTOINCREMENT, provider TEXT NOT NULL, name TEXT NOT NULL,
        color TEXT NOT NULL, visible INTEGER NOT NULL DEFAULT 1,
        address BLOB NOT NULL, data BLOB NOT NULL, updated INTEGER NOT NULL);
        CREATE TABLE IF NOT EXISTS calendar_state(
            name TEXT PRIMARY KEY, data BLOB NOT NULL);)";

// The default type serves the handlers, which answer a Value; other functions name theirs, as in
// failed<WipingBuffer>(...).
template <class T = Value>
Result<T> failed(std::string_view text) {
  return sorvik::unexpected(std::string(text));
}

// The span only points into the string, which must outlive its use.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string system_text(int err) { return std::error_code(err, std::system_category()).message(); }

// Whether the file is there; a failure to tell is the system's text.
Result<bool> file_exists(const fs::path& path) {
  // lstat looks at the entry itself, so a symbolic link counts as present even when its target is
  // gone. A missing folder also gives ENOENT and thus false.
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0) return true;
  if (errno == ENOENT) return false;
  return sorvik::unexpected(system_text(errno));
}

// Whole seconds since 1970, the unit of the `updated` column. An earlier clock is refused, so no
// negative time gets stored.
Result<std::int64_t> clock_seconds() {
  auto since = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  if (since.count() < 0) return sorvik::unexpected(std::string("Системные часы стоят раньше 1970 года."));
  return static_cast<std::int64_t>(since.count());
}

// Statements that must change exactly the one row they name.
Result<Value> one_row(Result<std::int64_t> changed) {
  // A database error passes through unchanged. An id that matches no row changes 0 rows and
  // becomes kUnavailable; success is a JSON null.
  if (!changed) return sorvik::unexpected(changed.error());
  if (*changed != 1) return failed(kUnavailable);
  return Value(nullptr);
}

// Serves one request. The connection and the time are empty until open() has run, so each overload
// calls it before touching either. The protector is held by reference and must outlive the
// handler.
class Handler {
 public:
  Handler(const fs::path& folder, const Context& context)
      : path_(folder / kFileName),
        protector_(context.protector ? *context.protector : platform::DataProtector::current_user()),
        limits_(context.limits) {}

  Result<Value> operator()(request::List) {
    // Without a file there are no feeds, and asking for them does not create one, as open() would.
    SORVIK_TRY(exists, file_exists(path_));
    if (!*exists) return Value(json::Array{});
    SORVIK_CHECK(open());
    // Address and data are left out, so listing needs no protector and works even where the
    // protected columns cannot be opened.
    SORVIK_TRY(st, db_.prepare("SELECT id,provider,name,color,visible,updated FROM feeds ORDER BY id"));
    json::Array feeds;
    for (;;) {
      SORVIK_TRY(row, st->step());
      if (!*row) break;
      auto id = st->get_i64(0);
      auto provider = st->get_text(1);
      auto name = st->get_text(2);
      auto color = st->get_text(3);
      auto visible = st->get_i64(4);
      auto updated = st->get_i64(5);
      // Each column read can fail on its own. All six are checked before the first is
      // dereferenced.
      for (const std::string* e :
           {error_of(id), error_of(provider), error_of(name), error_of(color), error_of(visible), error_of(updated)})
        if (e != nullptr) return sorvik::unexpected(*e);
      json::Object feed;
      // Members are added in alphabetical order by hand; a new one belongs at its sorted place.
      feed.emplace_back("color", Value(std::move(*color)));
      feed.emplace_back("id", Value(*id));
      feed.emplace_back("name", Value(std::move(*name)));
      feed.emplace_back("provider", Value(std::move(*provider)));
      // Stored seconds go out as milliseconds: 1700000000 becomes 1700000000000.
      feed.emplace_back("updated", Value(*updated * 1000));
      feed.emplace_back("visible", Value(*visible != 0));
      feeds.emplace_back(std::move(feed));
    }
    return Value(std::move(feeds));
  }

  // Answers one object with a member per saved state, for example "history" and "rules". A state
  // that was never saved is absent, and one row that cannot be opened or parsed fails the whole
  // request.
  Result<Value> operator()(request::Preferences) {
    SORVIK_TRY(exists, file_exists(path_));
    if (!*exists) return Value(json::Object{});
    SORVIK_CHECK(open());
    SORVIK_TRY(st, db_.prepare("SELECT name,data FROM calendar_state"));
    json::Object out;
    for (;;) {
      SORVIK_TRY(row, st->step());
      if (!*row) break;
      SORVIK_TRY(name, st->get_text(0));
      SORVIK_TRY(text, unprotect_text(protector_, st->blob(1)));
      auto value = json::parse(text->view());
      if (!value) return sorvik::unexpected(std::string(value.error()));
      out.emplace_back(std::move(*name), std::move(*value));
    }
    // The query has no ORDER BY, so the rows come in no promised order.
    json::sort_members(out);
    return Value(std::move(out));
  }

  // These names are keys in the table and also the member names that Preferences answers. Changing
  // one would leave the saved row behind under its old name.
  Result<Value> operator()(request::Configure& r) { return save_state("rules", r.value); }
  Result<Value> operator()(request::SaveHistory& r) { return save_state("history", r.value); }

  Result<Value> operator()(request::Cache& r) {
    SORVIK_CHECK(open());
    SORVIK_TRY(sealed, read_feed_data(db_, r.id));
    SORVIK_TRY(text, unprotect_text(protector_, *sealed));
    return Value(std::string(text->view()));
  }

  Result<Value> operator()(request::Fetch& r) {
    // Equal means both given or both missing, and neither says which address to fetch.
    if (r.id.has_value() == r.url.has_value()) return failed(kUnavailable);
    WipingBuffer address;
    if (r.url) {
      address.append(*r.url);
    } else {
      SORVIK_CHECK(open());
      auto stored = stored_text("SELECT address FROM feeds WHERE id=?", *r.id);
      // Closed before the download, which may last as long as the limits allow, and before the
      // result is looked at, so that success and failure both pass here.
      db_.close();
      if (!stored) return sorvik::unexpected(stored.error());
      address = std::move(*stored);
    }
    // A stored address goes through the same check as a pasted one. This also yields the parsed
    // Url that the fetch needs.
    SORVIK_TRY(feed, check_feed_address(address.view()));
    SORVIK_TRY(text, fetch_calendar_feed(feed->url, limits_));
    return Value(std::move(*text));
  }

  // All input is checked before the transaction starts, in the order text, fields, address; with
  // several faults the first of these decides the message.
  Result<Value> operator()(request::Add& r) {
    SORVIK_CHECK(open());
    SORVIK_CHECK(check_ical_text(r.text));
    SORVIK_TRY(name, check_feed_fields(r.name, r.color));
    SORVIK_TRY(feed, check_feed_address(r.url));
    const std::string& address = feed->url.href;

    // The duplicate search and the insert share one transaction, so both work on the same state of
    // the table. Every return before commit() leaves the feed unadded.
    SORVIK_TRY(tx, sqlite::Transaction::begin(db_));
    {
      // Addresses are stored protected, so each is opened and compared as plain text. Both sides
      // are normalised, so a webcal link equals its https form. The block ends the SELECT before
      // the insert begins.
      SORVIK_TRY(st, db_.prepare("SELECT address FROM feeds"));
      for (;;) {
        SORVIK_TRY(row, st->step());
        if (!*row) break;
        SORVIK_TRY(known, unprotect_text(protector_, st->blob(0)));
        if (known->view() == address) return failed(kAlreadyAdded);
      }
    }
    SORVIK_TRY(sealed_address, protect_data(protector_, bytes_of(address), Direction::protect));
    SORVIK_TRY(sealed_text, protect_data(protector_, bytes_of(r.text), Direction::protect));
    // The parameters are mostly views into feed, name, r and the sealed buffers, which must stay
    // alive and unchanged until execute returns. Their order is that of the columns; `visible` is
    // not listed and takes its default, 1.
    const sqlite::Param params[] = {std::string_view(feed->provider), std::string_view(*name),
                                    std::string_view(r.color),        sqlite::Bytes{*sealed_address},
                                    sqlite::Bytes{*sealed_text},      now_};
    auto inserted =
        db_.execute("INSERT INTO feeds(provider,name,color,address,data,updated) VALUES(?,?,?,?,?,?)", params);
    if (!inserted) return sorvik::unexpected(inserted.error());
    // This holds the id of the last insert on this connection, so no other insert may come in
    // between.
    SORVIK_TRY(id_st, db_.prepare("SELECT last_insert_rowid()"));
    SORVIK_CHECK(id_st->step_row());
    std::int64_t id = id_st->integer(0);
    // Replacing the statement with an empty one ends the query before the commit.
    id_st = sqlite::Statement();
    SORVIK_CHECK(tx->commit());
    json::Object out(2);
    out[0].first = "id";
    out[0].second = Value(id);
    out[1].first = "provider";
    // The caller sent only an address, so it learns from the answer which service it belongs to.
    out[1].second = Value(std::move(feed->provider));
    return Value(std::move(out));
  }

  // Text and time change in a single statement, so a new time never stands beside an old text.
  Result<Value> operator()(request::Refresh& r) {
    SORVIK_CHECK(open());
    SORVIK_CHECK(check_ical_text(r.text));
    SORVIK_TRY(sealed, protect_data(protector_, bytes_of(r.text), Direction::protect));
    const sqlite::Param params[] = {sqlite::Bytes{*sealed}, now_, r.id};
    return one_row(db_.execute("UPDATE feeds SET data=?, updated=? WHERE id=?", params));
  }

  Result<Value> operator()(request::Edit& r) {
    SORVIK_CHECK(open());
    // The trimmed name is what gets stored, not r.name.
    SORVIK_TRY(name, check_feed_fields(r.name, r.color));
    const sqlite::Param params[] = {std::string_view(*name), std::string_view(r.color), r.visible, r.id};
    return one_row(db_.execute("UPDATE feeds SET name=?,color=?,visible=? WHERE id=?", params));
  }

  Result<Value> operator()(request::Remove& r) {
    SORVIK_CHECK(open());
    // Deleting an id that is not there is reported as kUnavailable, not as success.
    return one_row(delete_feed(db_, r.id));
  }

 private:
  // Null means no error. The pointer leads into the Result, which must outlive it.
  template <class T>
  static const std::string* error_of(const Result<T>& r) {
    return r ? nullptr : &r.error();
  }

  // The connection of this request, and the clock it stamps rows with.
  Result<void> open() {
    SORVIK_TRY(db, open_calendar_db(path_));
    db_ = std::move(*db);
    // Read on each opening, so a clock set before 1970 also fails requests that write no time,
    // such as Cache.
    SORVIK_TRY(now, clock_seconds());
    now_ = *now;
    return {};
  }

  // The query must take one parameter, the id, and give the protected text as its first column.
  Result<WipingBuffer> stored_text(std::string_view sql, std::int64_t id) {
    SORVIK_TRY(st, db_.prepare(sql));
    const sqlite::Param params[] = {id};
    SORVIK_CHECK(st->bind_all(params));
    SORVIK_CHECK(st->step_row());
    // The text is opened while the statement still lives, because the blob belongs to the
    // statement's current row.
    return unprotect_text(protector_, st->blob(0));
  }

  // The upsert touches one row whether it inserts or updates, so one_row fits both cases.
  Result<Value> save_state(std::string_view name, const Value& value) {
    SORVIK_CHECK(open());
    return one_row(save_calendar_state(db_, protector_, name, value));
  }

  fs::path path_;
  platform::DataProtector& protector_;
  platform::HttpLimits limits_;
  // Empty until open(); Fetch closes it early, other requests keep it until the handler goes.
  sqlite::Connection db_;
  std::int64_t now_ = 0;
};

}  // namespace

// Creates the file if needed, opens it and makes sure the tables exist. Each call gives a separate
// connection that the caller owns.
Result<sqlite::Connection> open_calendar_db(const std::filesystem::path& path) {
  // A new file is made private first; SQLite gives its journal the same mode.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // With O_EXCL an existing file makes the call fail, which is the normal case after the first
  // use. Failure is therefore not reported here; the SQLite open that follows decides. Mode 0600
  // leaves access to the owner alone.
  if (fd >= 0) ::close(fd);
  auto db = sqlite::Connection::open(path.string(), sqlite::Access::create);
  if (!db) return db;
  // Waits up to 5000 ms for a lock held by another connection. Set before kPrepare runs, so
  // creating the tables waits as well.
  SORVIK_CHECK(db->busy_timeout(5000));
  SORVIK_CHECK(db->exec(kPrepare));
  return db;
}

// Answers the bytes as stored, still protected; the caller opens them, as Cache does with
// unprotect_text.
Result<std::vector<std::uint8_t>> read_feed_data(sqlite::Connection& db, std::int64_t id) {
  SORVIK_TRY(st, db.prepare("SELECT data FROM feeds WHERE id=?"));
  const sqlite::Param params[] = {id};
  SORVIK_CHECK(st->bind_all(params));
  SORVIK_CHECK(st->step_row());
  return st->get_blob(0);
}

// Answers the number of deleted rows, 0 for an unknown id, and leaves it to the caller whether
// that is an error.
Result<std::int64_t> delete_feed(sqlite::Connection& db, std::int64_t id) {
  const sqlite::Param params[] = {id};
  return db.execute("DELETE FROM feeds WHERE id=?", params);
}

Result<std::vector<std::uint8_t>> protect_data(platform::DataProtector& protector, std::span<const std::uint8_t> bytes,
                                               Direction direction) {
  // The same limit applies in both directions, and exactly kMaxPlain bytes still pass. The error
  // is the system's text for a file that is too large.
  if (bytes.size() > platform::DataProtector::kMaxPlain)
    return sorvik::unexpected(std::error_code(EFBIG, std::system_category()).message());
  if (direction == Direction::protect) {
    auto sealed = protector.protect(bytes);
    if (!sealed) return failed<std::vector<std::uint8_t>>(kOtherUser);
    return std::move(*sealed);
  }
  auto opened = protector.unprotect(bytes);
  if (!opened) return failed<std::vector<std::uint8_t>>(kOtherUser);
  std::vector<std::uint8_t> out(opened->data(), opened->data() + opened->size());
  return out;
}

// Tells two failures apart: bytes that the protector cannot open give kOtherUser, while bytes that
// open but are not UTF-8 give kUnavailable. A caller may thus put the result into JSON without
// another check.
Result<WipingBuffer> unprotect_text(platform::DataProtector& protector, std::span<const std::uint8_t> sealed) {
  auto opened = protector.unprotect(sealed);
  if (!opened) return failed<WipingBuffer>(kOtherUser);
  if (!is_utf8(opened->view())) return failed<WipingBuffer>(kUnavailable);
  return std::move(*opened);
}

Result<std::int64_t> save_calendar_state(sqlite::Connection& db, platform::DataProtector& protector,
                                         std::string_view name, const json::Value& value) {
  // Sorted keys give equal objects the same text whatever order their members came in. The limit
  // is measured on this plain text, before protection.
  std::string text = json::to_text(value, json::Keys::sorted);
  if (text.size() > kMaxStateText) return failed<std::int64_t>(kTooMuchState);
  SORVIK_TRY(sealed, protect_data(protector, bytes_of(text), Direction::protect));
  const sqlite::Param params[] = {name, sqlite::Bytes{*sealed}};
  // The first save inserts the row, and later ones replace its data, so there is one row per name
  // and no history of older values.
  return db.execute(
      "INSERT INTO calendar_state(name,data) VALUES(?,?) ON CONFLICT(name) DO UPDATE SET data=excluded.data", params);
}

// Each call builds its own handler and with it its own connection, so nothing carries over between
// requests.
Result<json::Value> handle_calendar_request(const std::filesystem::path& folder, Request request,
                                            const Context& context) {
  Handler handler(folder, context);
  // The request is passed as an lvalue because some overloads take their alternative by non-const
  // reference; a moved variant would not compile.
  return std::visit(handler, request);
}

// The same work for callers that must not see an exception: whatever is thrown, such as
// std::bad_alloc, becomes kFailed. Ordinary refusals keep their own messages.
Result<json::Value> run_calendar_request(const std::filesystem::path& folder, Request request, const Context& context) {
  try {
    return handle_calendar_request(folder, std::move(request), context);
  } catch (...) {
    return failed(kFailed);
  }
}

}  // namespace sorvik::calendar
