#include "storage/open.hpp"

#include <stdlib.h>

#include <memory>

#include "base/try.hpp"
#include "storage/schema.hpp"

namespace sorvik::storage {
namespace {

// Why the first read of a keyed file failed, in the store's words.
std::string probe_failure(const sqlite::Connection& c) {
  if (c.busy()) return std::string(kDatabaseBusy);
  if (c.system_failure()) return std::string(kDatabaseUnreadable);
  return std::string(kWrongPassword);
}

}  // namespace

std::string resolve_folders(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return path;
  std::string folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  std::unique_ptr<char, decltype(&free)> real(realpath(folder.c_str(), nullptr), &free);
  if (!real) return path;
  std::string out(real.get());
  if (out.back() != '/') out += '/';
  out.append(path, slash + 1, std::string::npos);
  return out;
}

Result<sqlite::Connection> open_workspace_db(const std::string& path, bool writable, const WipingBuffer* password) {
  SORVIK_TRY(c, sqlite::Connection::open(resolve_folders(path),
                                         writable ? sqlite::Access::read_write : sqlite::Access::read_only));
  SORVIK_CHECK(c->busy_timeout(5000));
  if (password) {
    WipingBuffer passphrase;
    passphrase.reserve(kKeyPrefix.size() + password->size());
    passphrase.append(kKeyPrefix);
    passphrase.append(password->view());
    auto keyed = c->key(passphrase.view());
    passphrase.wipe();
    if (!keyed) return sorvik::unexpected(keyed.error());
    auto probe = c->prepare("SELECT count(*) FROM sqlite_master");
    Result<void> read = probe ? probe->step_row() : sorvik::unexpected(probe.error());
    if (!read) return sorvik::unexpected(probe_failure(*c));
  }
  if (auto r = c->exec("PRAGMA temp_store=MEMORY;PRAGMA foreign_keys=ON;PRAGMA trusted_schema=OFF;PRAGMA "
                       "synchronous=FULL;");
      !r) {
    // Without a key an encrypted file cannot even be asked its schema; the open still succeeds
    // so the first read reports what the file is.
    if (!(password == nullptr && c->not_a_database())) return sorvik::unexpected(r.error());
  } else {
    // Every save rewrites and every load reads the whole file; a page cache that holds it spares
    // decrypting each page again. The cache only grows as far as the file needs.
    (void)c->exec("PRAGMA cache_size=-65536;");
  }
  return std::move(*c);
}

Result<sqlite::Connection> open_workspace_db_derived(const std::string& path, bool writable,
                                                     const WipingBuffer& derived_key) {
  auto c = sqlite::Connection::open(resolve_folders(path),
                                    writable ? sqlite::Access::read_write : sqlite::Access::read_only);
  if (!c) return sorvik::unexpected(c.error());
  if (auto r = c->busy_timeout(5000); !r) return sorvik::unexpected(r.error());
  if (auto keyed = c->key(derived_key.view()); !keyed) return sorvik::unexpected(keyed.error());
  auto probe = c->prepare("SELECT count(*) FROM sqlite_master");
  if (!probe || !probe->step_row()) return sorvik::unexpected(probe_failure(*c));
  if (auto r = c->exec("PRAGMA temp_store=MEMORY;PRAGMA foreign_keys=ON;PRAGMA trusted_schema=OFF;PRAGMA "
                       "synchronous=FULL;PRAGMA cache_size=-65536;");
      !r)
    return sorvik::unexpected(r.error());
  return std::move(*c);
}

namespace {

Result<std::int64_t> pragma_integer(sqlite::Connection& c, std::string_view sql) {
  SORVIK_TRY(st, c.prepare(sql));
  SORVIK_CHECK(st->step_row());
  return st->get_i64(0);
}

}  // namespace

Result<std::int64_t> check_application_id(sqlite::Connection& c) {
  auto id = pragma_integer(c, "PRAGMA application_id");
  if (!id) return id;
  auto version = pragma_integer(c, "PRAGMA user_version");
  if (!version) return version;
  if (*id != kApplicationId || *version < 1 || *version > kCurrentVersion)
    return sorvik::unexpected(std::string(kNotOurs));
  return *version;
}

}  // namespace sorvik::storage
