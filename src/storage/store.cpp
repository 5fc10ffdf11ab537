/*
 * Runs the life of one storage folder, from taking its lock to handing the store over to the other
 * folder. Opening gives a locked but unloaded store; `loaded` turns true once a workspace has been
 * read from the database or written to a new one, and saving, reading attachments and switching
 * refuse before that. A protected database needs the unlock first, then the load. Requests share
 * the password, the kept connection and the cached reminder time, which loading and writing reset
 * to unknown.
 */
#include "storage/store.hpp"

#include "base/try.hpp"
#include "json/utf8.hpp"
#include "platform/core/files.hpp"
#include "storage/attachments.hpp"
#include "storage/backups.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"
#include "storage/recovery.hpp"
#include "storage/save.hpp"
#include "storage/schema.hpp"
#include "storage/upgrade.hpp"

namespace sorvik::storage {

namespace fs = std::filesystem;

namespace {

// Whether the folder looks like a storage already: side files or at least one listed copy.
Result<bool> leftovers(const Store& s) {
  // A failure of either check goes to the caller and is not taken for an empty folder.
  SORVIK_TRY(side, has_side_files(s.active_folder));
  if (*side) return true;
  SORVIK_TRY(copies, list_copies(s.active_folder));
  return !copies->empty();
}

}  // namespace

fs::path Store::database() const { return active_folder / names::database; }
fs::path Store::backups() const { return active_folder / names::backups; }

void Store::set_password(const WipingBuffer* given) {
  // Without this check a pointer to the store's own password would be wiped below before it could
  // be copied back.
  if (given != nullptr && password && given == &*password) return;
  if (password) password->wipe();
  password.reset();
  if (given != nullptr) password.emplace(*given);
}

// The lock comes before the password change is finished and the folder tidied, so both work on
// files this process holds. A lock that cannot be had, whatever the cause, is reported as busy.
// The result is not loaded, has no password and an unknown reminder time.
Result<Store> open_store(const fs::path& default_folder, const fs::path& program_folder, bool portable) {
  fs::path active = folder_for_mode(default_folder, program_folder, portable);
  SORVIK_CHECK(platform::make_folders(active));
  auto lock = platform::FileLock::acquire(active / names::lock);
  if (!lock) return failure(texts::busy);
  SORVIK_CHECK(finish_rekey(active));
  tidy_storage_folder(active);
  Store s{std::move(*lock), default_folder, program_folder, active, portable};
  return s;
}

Result<Store> create_store(const fs::path& default_folder, const fs::path& program_folder) {
  SORVIK_TRY(portable, read_portable_marker(program_folder));
  return open_store(default_folder, program_folder, *portable);
}

Result<StorageStatus> storage_info(Store& s) {
  StorageStatus out;
  out.portable = s.portable;
  out.folder = s.active_folder.string();
  // The same rule that chose the active folder, asked for the opposite mode.
  fs::path other = folder_for_mode(s.default_folder, s.program_folder, !s.portable);
  out.otherFolder = other.string();
  out.otherExists = platform::is_file_following_links(other / names::database);
  SORVIK_TRY(encrypted, probe_database_file(s.database()));
  out.encrypted = *encrypted;
  auto other_encrypted = probe_database_file(other / names::database);
  // A failed probe of the other database counts as encrypted and does not fail the whole answer,
  // unlike the probe of the active one.
  out.otherEncrypted = !other_encrypted || *other_encrypted;
  SORVIK_TRY(copies, list_copies(s.active_folder));
  out.backups = std::move(*copies);
  return out;
}

// Both resets come first, so a load that fails leaves the store unloaded even if it was loaded
// before. A missing database is a plain "none" only in a folder without leftovers; with side files
// or copies it is an error that points to recovery.
Result<std::optional<Workspace>> load_store(Store& s) {
  s.next_reminder = {};
  s.loaded = false;
  SORVIK_TRY(there, platform::path_exists(s.database()));
  if (!*there) {
    SORVIK_TRY(left, leftovers(s));
    if (*left) return failure(texts::database_missing);
    return std::optional<Workspace>{};
  }
  // The kept connection is closed before the file is opened anew.
  s.connection.reset();
  if (!s.password) {
    SORVIK_TRY(encrypted, probe_database_file(s.database()));
    if (*encrypted) return failure(texts::need_password);
  }
  // Opened writable, since an older file is upgraded through this same connection.
  SORVIK_TRY(c, open_workspace_db(s.database().string(), true, s.key()));
  SORVIK_TRY(ws, load_workspace(*c));
  SORVIK_TRY(version, check_application_id(*c));
  // The copy is made before the upgrade touches the file, and a failed copy stops the load.
  // Version 21 is below 22 and takes this path; a file at 22 skips it and gets no copy.
  if (*version < kCurrentVersion) {
    SORVIK_TRY(copied, make_copy(s, upgrade_copy_kind(*version), now_ms()));
    SORVIK_CHECK(upgrade_workspace_db(*c, *ws));
  }
  s.loaded = true;
  // Without a password the connection closes on return, and each later request opens its own.
  if (s.password) s.connection = std::move(*c);
  return std::optional<Workspace>(std::move(*ws));
}

// The pointer leads into `s.connection` or into `own`, so the caller must keep `own` alive as long
// as it uses the result.
Result<sqlite::Connection*> request_connection(Store& s, std::optional<sqlite::Connection>& own) {
  if (s.password) {
    if (!s.connection) {
      SORVIK_TRY(c, open_workspace_db(s.database().string(), true, s.key()));
      s.connection = std::move(*c);
    }
    return &*s.connection;
  }
  SORVIK_TRY(c, open_workspace_db(s.database().string(), true, nullptr));
  own = std::move(*c);
  return &*own;
}

// Prefers the kept connection and otherwise opens the file read-only for this one read.
Result<std::string> read_store_attachment(Store& s, std::string_view id) {
  if (!s.loaded) return failure(texts::not_loaded);
  if (s.connection) return read_attachment(*s.connection, id);
  SORVIK_TRY(encrypted, probe_database_file(s.database()));
  if (*encrypted && !s.password) return failure(texts::need_password);
  // The file's probed state picks the key: a plain file is opened without one even when the store
  // holds a password.
  SORVIK_TRY(c, open_workspace_db(s.database().string(), false, *encrypted ? s.key() : nullptr));
  return read_attachment(*c, id);
}

// `loaded` is also false after a failed load, so the disk is checked too: a database, side file or
// copy already there stops the creation.
Result<void> initialize_store(Store& s, const Workspace& ws) {
  if (s.loaded) return failure(texts::already_exists);
  SORVIK_TRY(there, platform::path_exists(s.database()));
  if (*there) return failure(texts::already_exists);
  SORVIK_TRY(left, leftovers(s));
  if (*left) return failure(texts::already_exists);
  if (auto made = create_database_file(s.database(), ws, nullptr, s.key()); !made) return made;
  s.loaded = true;
  s.next_reminder = {};
  return {};
}

Result<void> save_store(Store& s, const Workspace& ws) {
  if (!s.loaded) return failure(texts::not_loaded);
  // Forgotten before the write, so even a failed save makes the next reminder check run.
  s.next_reminder = {};
  std::optional<sqlite::Connection> own;
  SORVIK_TRY(c, request_connection(s, own));
  return save_workspace(**c, ws, false, nullptr);
}

// Proves the password by opening the file with it, and stores it only after that. The workspace is
// not read here: the store stays unloaded until `load_store`.
Result<void> unlock_store(Store& s, const WipingBuffer& password) {
  if (s.loaded || password.empty()) return failure(texts::already_open);
  SORVIK_TRY(encrypted, probe_database_file(s.database()));
  if (!*encrypted) return failure(texts::not_protected);
  // A write cut off by a crash leaves its journal, and only a writable connection may roll it
  // back; a read-only one would be refused for good. The store's lock keeps others out meanwhile.
  SORVIK_TRY(journal, platform::path_exists(s.active_folder / (std::string(names::database) + "-journal")));
  if (*journal) {
    SORVIK_TRY(c, open_workspace_db(s.database().string(), true, &password));
  }
  { SORVIK_TRY(c, open_workspace_db(s.database().string(), false, &password)); }
  s.set_password(&password);
  return {};
}

// The file itself decides whether a key is used, which lets a copy be opened whose protection may
// differ from the store's.
Result<sqlite::Connection> open_current_database(const Store& s, const fs::path& path) {
  SORVIK_TRY(encrypted, probe_database_file(path));
  if (!*encrypted) return open_workspace_db(path.string(), false, nullptr);
  if (!s.password) return failure(texts::need_password);
  return open_workspace_db(path.string(), false, s.key());
}

// Writes to the temporary file, then checks it in two ways: its protection must match whether a
// password was given, and the workspace read back must equal the one saved. The inner block closes
// the writing connection before the file is probed and reopened.
Result<void> create_database_file(const fs::path& path, const Workspace& ws, sqlite::Connection* source,
                                  const WipingBuffer* password) {
  return place_file_atomically(path, [&](const fs::path& temp) -> Result<void> {
    {
      SORVIK_TRY(c, open_workspace_db(temp.string(), true, password));
      if (auto saved = save_workspace(*c, ws, true, source); !saved) return saved;
    }
    SORVIK_TRY(encrypted, probe_database_file(temp));
    if (*encrypted != (password != nullptr)) return failure(texts::protection_unchecked);
    SORVIK_TRY(c, open_workspace_db(temp.string(), false, password));
    SORVIK_TRY(back, load_workspace(*c));
    if (!same_as_saved(*back, ws)) return failure(texts::new_database_differs);
    return {};
  });
}

// A loaded store is saved in place; an unloaded one gets a new database file under its current key
// and becomes loaded.
Result<void> write_store_workspace(Store& s, const Workspace& ws, sqlite::Connection* source) {
  s.next_reminder = {};
  if (s.loaded) {
    std::optional<sqlite::Connection> own;
    SORVIK_TRY(c, request_connection(s, own));
    return save_workspace(**c, ws, false, source);
  }
  if (auto made = create_database_file(s.database(), ws, source, s.key()); !made) return made;
  s.loaded = true;
  return {};
}

// Everything that can be refused is checked before either database is written. `slot` is replaced
// only at the very end, so an error leaves the current store in it. `existing` is what the caller
// believes about the target: true with an empty target folder, or false with a workspace there,
// ends in `target_changed`.
Result<Workspace> switch_store(std::optional<Store>& slot, bool existing, bool copy, const WipingBuffer* password) {
  Store& s = *slot;
  if (!s.loaded) return failure(texts::not_loaded);
  SORVIK_TRY(marker, read_portable_marker(s.program_folder));
  if (*marker != s.portable) return failure(texts::mode_changed);

  SORVIK_TRY(opened, open_store(s.default_folder, s.program_folder, !s.portable));
  Store& target = *opened;
  SORVIK_TRY(encrypted, probe_database_file(target.database()));
  if (*encrypted) {
    if (password == nullptr) return failure(texts::need_target_password);
    SORVIK_CHECK(unlock_store(target, *password));
  } else {
    SORVIK_TRY(there, platform::path_exists(target.database()));
    // A new target takes over the current password, or none. A plain target that already exists
    // may not receive the contents of a protected store.
    if (!*there) target.set_password(s.key());
    else if (copy && s.password) return failure(texts::encrypt_target_first);
  }
  SORVIK_TRY(found, load_store(target));
  if (existing != found->has_value()) return failure(texts::target_changed);

  // The workspace is read afresh from disk, and the same connection later supplies the stored
  // files.
  SORVIK_TRY(current_conn, open_current_database(s, s.database()));
  SORVIK_TRY(current, load_workspace(*current_conn));

  SORVIK_CHECK(make_copy(s, "switch", now_ms()));
  std::optional<fs::path> target_copy;
  // The target is copied only when its own workspace is about to be overwritten.
  if (found->has_value() && copy) {
    SORVIK_TRY(made, make_copy(target, "switch", now_ms()));
    target_copy = *made;
  }
  // An empty target receives the workspace even when `copy` is false; a filled one keeps its own
  // unless `copy` is true.
  const bool carry = copy || !found->has_value();
  if (carry) {
    if (auto written = write_store_workspace(target, *current, &*current_conn); !written)
      return sorvik::unexpected(written.error());
  }
  // The marker changes after the target is complete. If that fails, an overwritten target gets its
  // former workspace back, with stored files from the copy just made.
  auto marked = set_portable_marker(s.program_folder, !s.portable);
  if (!marked) {
    if (target_copy) {
      SORVIK_TRY(back, open_current_database(target, *target_copy));
      if (auto restored = write_store_workspace(target, **found, &*back); !restored)
        return sorvik::unexpected(restored.error());
    }
    return sorvik::unexpected(std::string(texts::switch_failed) + marked.error());
  }
  Workspace answer = carry ? std::move(*current) : std::move(**found);
  // The old database is closed before `reset` gives up its folder's lock. From the reset on, `s`
  // refers to a destroyed store and must not be used.
  current_conn->close();
  slot.reset();
  slot.emplace(std::move(target));
  return answer;
}

// An unknown time always calls `fire`, and its answer becomes the new cached time. If `fire` fails
// the cache stays as it was, so the next call tries again.
Result<void> take_due_reminders(Store& s, std::string_view now, const FireReminders& fire) {
  if (!s.loaded) return {};
  if (s.next_reminder.kind == NextReminder::Kind::none_pending) return {};
  // Text order equals time order in this fixed-width form: a cached 10:00 is later than 09:59 and
  // returns here, while at 10:00 sharp the firing runs.
  if (s.next_reminder.kind == NextReminder::Kind::at && s.next_reminder.at > now) return {};
  std::optional<sqlite::Connection> own;
  SORVIK_TRY(c, request_connection(s, own));
  SORVIK_TRY(next, fire(**c, now));
  if (*next) s.next_reminder = {NextReminder::Kind::at, std::move(**next)};
  else s.next_reminder = {NextReminder::Kind::none_pending, {}};
  return {};
}

}  // namespace sorvik::storage
