#include "storage/store.hpp"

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
#include "storage/upgrade.hpp"

namespace sorvik::storage {

namespace fs = std::filesystem;

namespace {

sorvik::unexpected<std::string> failure(std::string_view text) { return sorvik::unexpected(std::string(text)); }

// Whether the folder looks like a storage already: side files or at least one listed copy.
Result<bool> leftovers(const Store& s) {
  auto side = has_side_files(s.active_folder);
  if (!side) return sorvik::unexpected(side.error());
  if (*side) return true;
  auto copies = list_copies(s.active_folder);
  if (!copies) return sorvik::unexpected(copies.error());
  return !copies->empty();
}

}  // namespace

fs::path Store::database() const { return active_folder / names::database; }
fs::path Store::backups() const { return active_folder / names::backups; }

void Store::set_password(const WipingBuffer* given) {
  if (given != nullptr && password && given == &*password) return;
  if (password) password->wipe();
  password.reset();
  if (given != nullptr) password.emplace(*given);
}

Result<Store> open_store(const fs::path& default_folder, const fs::path& program_folder, bool portable) {
  fs::path active = folder_for_mode(default_folder, program_folder, portable);
  if (auto made = platform::make_folders(active); !made) return sorvik::unexpected(made.error());
  auto lock = platform::FileLock::acquire(active / names::lock);
  if (!lock) return failure(texts::busy);
  if (auto recovered = finish_rekey(active); !recovered) return sorvik::unexpected(recovered.error());
  tidy_storage_folder(active);
  Store s{std::move(*lock), default_folder, program_folder, active, portable};
  return s;
}

Result<Store> create_store(const fs::path& default_folder, const fs::path& program_folder) {
  auto portable = read_portable_marker(program_folder);
  if (!portable) return sorvik::unexpected(portable.error());
  return open_store(default_folder, program_folder, *portable);
}

Result<StorageStatus> storage_info(Store& s) {
  StorageStatus out;
  out.portable = s.portable;
  out.folder = s.active_folder.string();
  fs::path other = folder_for_mode(s.default_folder, s.program_folder, !s.portable);
  out.otherFolder = other.string();
  out.otherExists = platform::is_file_following_links(other / names::database);
  auto encrypted = probe_database_file(s.database());
  if (!encrypted) return sorvik::unexpected(encrypted.error());
  out.encrypted = *encrypted;
  auto other_encrypted = probe_database_file(other / names::database);
  out.otherEncrypted = !other_encrypted || *other_encrypted;
  auto copies = list_copies(s.active_folder);
  if (!copies) return sorvik::unexpected(copies.error());
  out.backups = std::move(*copies);
  return out;
}

Result<std::optional<Workspace>> load_store(Store& s) {
  s.next_reminder = {};
  s.loaded = false;
  auto there = platform::path_exists(s.database());
  if (!there) return sorvik::unexpected(there.error());
  if (!*there) {
    auto left = leftovers(s);
    if (!left) return sorvik::unexpected(left.error());
    if (*left) return failure(texts::database_missing);
    return std::optional<Workspace>{};
  }
  s.connection.reset();
  if (!s.password) {
    auto encrypted = probe_database_file(s.database());
    if (!encrypted) return sorvik::unexpected(encrypted.error());
    if (*encrypted) return failure(texts::need_password);
  }
  auto c = open_workspace_db(s.database().string(), true, s.key());
  if (!c) return sorvik::unexpected(c.error());
  auto ws = load_workspace(*c);
  if (!ws) return sorvik::unexpected(ws.error());
  auto version = check_application_id(*c);
  if (!version) return sorvik::unexpected(version.error());
  if (*version < 22) {
    auto copied = make_copy(s, upgrade_copy_kind(*version), now_ms());
    if (!copied) return sorvik::unexpected(copied.error());
    if (auto up = upgrade_workspace_db(*c, *ws); !up) return sorvik::unexpected(up.error());
  }
  s.loaded = true;
  if (s.password) s.connection = std::move(*c);
  return std::optional<Workspace>(std::move(*ws));
}

Result<sqlite::Connection*> request_connection(Store& s, std::optional<sqlite::Connection>& own) {
  if (s.password) {
    if (!s.connection) {
      auto c = open_workspace_db(s.database().string(), true, s.key());
      if (!c) return sorvik::unexpected(c.error());
      s.connection = std::move(*c);
    }
    return &*s.connection;
  }
  auto c = open_workspace_db(s.database().string(), true, nullptr);
  if (!c) return sorvik::unexpected(c.error());
  own = std::move(*c);
  return &*own;
}

Result<std::string> read_store_attachment(Store& s, std::string_view id) {
  if (!s.loaded) return failure(texts::not_loaded);
  if (s.connection) return read_attachment(*s.connection, id);
  auto encrypted = probe_database_file(s.database());
  if (!encrypted) return sorvik::unexpected(encrypted.error());
  if (*encrypted && !s.password) return failure(texts::need_password);
  auto c = open_workspace_db(s.database().string(), false, *encrypted ? s.key() : nullptr);
  if (!c) return sorvik::unexpected(c.error());
  return read_attachment(*c, id);
}

Result<void> initialize_store(Store& s, const Workspace& ws) {
  if (s.loaded) return failure(texts::already_exists);
  auto there = platform::path_exists(s.database());
  if (!there) return sorvik::unexpected(there.error());
  if (*there) return failure(texts::already_exists);
  auto left = leftovers(s);
  if (!left) return sorvik::unexpected(left.error());
  if (*left) return failure(texts::already_exists);
  if (auto made = create_database_file(s.database(), ws, nullptr, s.key()); !made) return made;
  s.loaded = true;
  s.next_reminder = {};
  return {};
}

Result<void> save_store(Store& s, const Workspace& ws) {
  if (!s.loaded) return failure(texts::not_loaded);
  s.next_reminder = {};
  std::optional<sqlite::Connection> own;
  auto c = request_connection(s, own);
  if (!c) return sorvik::unexpected(c.error());
  return save_workspace(**c, ws, false, nullptr);
}

Result<void> unlock_store(Store& s, const WipingBuffer& password) {
  if (s.loaded || password.empty()) return failure(texts::already_open);
  auto encrypted = probe_database_file(s.database());
  if (!encrypted) return sorvik::unexpected(encrypted.error());
  if (!*encrypted) return failure(texts::not_protected);
  // A write cut off by a crash leaves its journal, and only a writable connection may roll it
  // back; a read-only one would be refused for good. The store's lock keeps others out meanwhile.
  auto journal = platform::path_exists(s.active_folder / (std::string(names::database) + "-journal"));
  if (!journal) return sorvik::unexpected(journal.error());
  if (*journal) {
    auto c = open_workspace_db(s.database().string(), true, &password);
    if (!c) return sorvik::unexpected(c.error());
  }
  {
    auto c = open_workspace_db(s.database().string(), false, &password);
    if (!c) return sorvik::unexpected(c.error());
  }
  s.set_password(&password);
  return {};
}

Result<sqlite::Connection> open_current_database(const Store& s, const fs::path& path) {
  auto encrypted = probe_database_file(path);
  if (!encrypted) return sorvik::unexpected(encrypted.error());
  if (!*encrypted) return open_workspace_db(path.string(), false, nullptr);
  if (!s.password) return failure(texts::need_password);
  return open_workspace_db(path.string(), false, s.key());
}

Result<void> create_database_file(const fs::path& path, const Workspace& ws, sqlite::Connection* source,
                                  const WipingBuffer* password) {
  return place_file_atomically(path, [&](const fs::path& temp) -> Result<void> {
    {
      auto c = open_workspace_db(temp.string(), true, password);
      if (!c) return sorvik::unexpected(c.error());
      if (auto saved = save_workspace(*c, ws, true, source); !saved) return saved;
    }
    auto encrypted = probe_database_file(temp);
    if (!encrypted) return sorvik::unexpected(encrypted.error());
    if (*encrypted != (password != nullptr)) return failure(texts::protection_unchecked);
    auto c = open_workspace_db(temp.string(), false, password);
    if (!c) return sorvik::unexpected(c.error());
    auto back = load_workspace(*c);
    if (!back) return sorvik::unexpected(back.error());
    if (!same_as_saved(*back, ws)) return failure(texts::new_database_differs);
    return {};
  });
}

Result<void> write_store_workspace(Store& s, const Workspace& ws, sqlite::Connection* source) {
  s.next_reminder = {};
  if (s.loaded) {
    std::optional<sqlite::Connection> own;
    auto c = request_connection(s, own);
    if (!c) return sorvik::unexpected(c.error());
    return save_workspace(**c, ws, false, source);
  }
  if (auto made = create_database_file(s.database(), ws, source, s.key()); !made) return made;
  s.loaded = true;
  return {};
}

Result<Workspace> switch_store(std::optional<Store>& slot, bool existing, bool copy, const WipingBuffer* password) {
  Store& s = *slot;
  if (!s.loaded) return failure(texts::not_loaded);
  auto marker = read_portable_marker(s.program_folder);
  if (!marker) return sorvik::unexpected(marker.error());
  if (*marker != s.portable) return failure(texts::mode_changed);

  auto opened = open_store(s.default_folder, s.program_folder, !s.portable);
  if (!opened) return sorvik::unexpected(opened.error());
  Store& target = *opened;
  auto encrypted = probe_database_file(target.database());
  if (!encrypted) return sorvik::unexpected(encrypted.error());
  if (*encrypted) {
    if (password == nullptr) return failure(texts::need_target_password);
    if (auto unlocked = unlock_store(target, *password); !unlocked) return sorvik::unexpected(unlocked.error());
  } else {
    auto there = platform::path_exists(target.database());
    if (!there) return sorvik::unexpected(there.error());
    if (!*there) target.set_password(s.key());
    else if (copy && s.password) return failure(texts::encrypt_target_first);
  }
  auto found = load_store(target);
  if (!found) return sorvik::unexpected(found.error());
  if (existing != found->has_value()) return failure(texts::target_changed);

  auto current_conn = open_current_database(s, s.database());
  if (!current_conn) return sorvik::unexpected(current_conn.error());
  auto current = load_workspace(*current_conn);
  if (!current) return sorvik::unexpected(current.error());

  if (auto made = make_copy(s, "switch", now_ms()); !made) return sorvik::unexpected(made.error());
  std::optional<fs::path> target_copy;
  if (found->has_value() && copy) {
    auto made = make_copy(target, "switch", now_ms());
    if (!made) return sorvik::unexpected(made.error());
    target_copy = *made;
  }
  const bool carry = copy || !found->has_value();
  if (carry) {
    if (auto written = write_store_workspace(target, *current, &*current_conn); !written)
      return sorvik::unexpected(written.error());
  }
  auto marked = set_portable_marker(s.program_folder, !s.portable);
  if (!marked) {
    if (target_copy) {
      auto back = open_current_database(target, *target_copy);
      if (!back) return sorvik::unexpected(back.error());
      if (auto restored = write_store_workspace(target, **found, &*back); !restored)
        return sorvik::unexpected(restored.error());
    }
    return sorvik::unexpected(std::string(texts::switch_failed) + marked.error());
  }
  Workspace answer = carry ? std::move(*current) : std::move(**found);
  current_conn->close();
  slot.reset();
  slot.emplace(std::move(target));
  return answer;
}

Result<void> take_due_reminders(Store& s, std::string_view now, const FireReminders& fire) {
  if (!s.loaded) return {};
  if (s.next_reminder.kind == NextReminder::Kind::none_pending) return {};
  if (s.next_reminder.kind == NextReminder::Kind::at && s.next_reminder.at > now) return {};
  std::optional<sqlite::Connection> own;
  auto c = request_connection(s, own);
  if (!c) return sorvik::unexpected(c.error());
  auto next = fire(**c, now);
  if (!next) return sorvik::unexpected(next.error());
  if (*next) s.next_reminder = {NextReminder::Kind::at, std::move(**next)};
  else s.next_reminder = {NextReminder::Kind::none_pending, {}};
  return {};
}

}  // namespace sorvik::storage
