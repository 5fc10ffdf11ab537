/*
 * Opens a listed copy for inspection or puts its workspace back as the current one. Both paths go
 * through open_copy, which finds the file by its listed name and settles which password applies. A
 * restore reads the copy fully into memory first, then preserves the current database, and only
 * then writes, so a copy that can't be read leaves the current files as they were.
 */
#include "storage/copies.hpp"

#include <charconv>

#include "base/try.hpp"
#include "platform/core/file_place.hpp"
#include "platform/core/files.hpp"
#include "storage/backups.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"

namespace sorvik::storage {

namespace fs = std::filesystem;

namespace {

std::string decimal(std::uint64_t v) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// Moves the never-opened database and its side files aside into a new "recovery-<ms>" folder.
Result<void> move_aside(const Store& s) {
  SORVIK_TRY(there, platform::path_exists(s.database()));
  SORVIK_TRY(side, has_side_files(s.active_folder));
  // Nothing to preserve, so no empty recovery folder is made.
  if (!*there && !*side) return {};
  fs::path folder = s.active_folder / ("recovery-" + decimal(now_ms()));
  if (auto made = platform::make_folder(folder); !made) return made;
  std::string name(names::database);
  for (std::string_view suffix :
       {std::string_view(), names::side_suffixes[0], names::side_suffixes[1], names::side_suffixes[2]}) {
    // The empty suffix stands for the database itself. Side files keep their names beside it,
    // since SQLite finds them by the database's name.
    std::string file = name + std::string(suffix);
    SORVIK_TRY(present, platform::path_exists(s.active_folder / file));
    if (!*present) continue;
    if (auto moved = platform::rename_no_replace(s.active_folder / file, folder / file); !moved) return moved;
  }
  return {};
}

}  // namespace

Result<sqlite::Connection> open_copy(const Store& s, std::string_view name, const WipingBuffer* password) {
  SORVIK_TRY(copies, list_copies(s.active_folder));
  const BackupEntry* entry = nullptr;
  // The name is compared with the listing and not joined to a path, so "../sorvik.sqlite3" is
  // simply not found.
  for (const BackupEntry& e : *copies)
    if (e.name == name) entry = &e;
  if (entry == nullptr) return failure(texts::copy_not_found);
  fs::path path = s.backups() / entry->name;
  if (password != nullptr) {
    if (!entry->encrypted) return failure(texts::copy_changed);
    return open_workspace_db(path.string(), false, password);
  }
  // Probed afresh because the listing counts a file it couldn't probe as encrypted; here the error
  // itself is returned.
  SORVIK_TRY(encrypted, probe_database_file(path));
  if (!*encrypted) return open_workspace_db(path.string(), false, nullptr);
  if (!s.password) return failure(texts::need_password);
  return open_workspace_db(path.string(), false, s.key());
}

Result<CopyContents> inspect_copy(const Store& s, std::string_view name, const WipingBuffer* password) {
  SORVIK_TRY(c, open_copy(s, name, password));
  return summarize_workspace(*c);
}

Result<Workspace> restore_copy(Store& s, std::string_view name, const WipingBuffer* password) {
  if (!s.loaded) {
    SORVIK_TRY(encrypted, probe_database_file(s.database()));
    if (*encrypted && password == nullptr && !s.password) return failure(texts::unlock_first);
  }
  SORVIK_TRY(c, open_copy(s, name, password));
  SORVIK_TRY(ws, load_workspace(*c));
  if (s.loaded) {
    // A failure to make this copy ends the restore before the current database is written.
    SORVIK_CHECK(make_copy(s, "restore", now_ms()));
  } else {
    SORVIK_CHECK(move_aside(s));
  }
  if (s.loaded || password == nullptr) {
    SORVIK_CHECK(write_store_workspace(s, *ws, &*c));
  } else {
    // Reached only for a store that isn't loaded and a given password: the old files have been
    // moved aside, so a new database is created under that password.
    if (auto made = create_database_file(s.database(), *ws, &*c, password); !made)
      return sorvik::unexpected(made.error());
    // Later saves need the password the new file was created with.
    s.set_password(password);
    s.loaded = true;
    s.next_reminder = {};
  }
  return std::move(*ws);
}

}  // namespace sorvik::storage
