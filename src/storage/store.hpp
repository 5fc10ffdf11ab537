// The open storage of the process and the operations of the storage requests: open, load,
// save, unlock, switch, and the helpers that create and write databases for the other parts.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"
#include "base/wiping_buffer.hpp"
#include "platform/core/file_lock.hpp"
#include "records/status.hpp"
#include "records/workspace.hpp"
#include "sqlite/sqlite.hpp"

namespace sorvik::storage {

namespace texts {
inline constexpr std::string_view need_password = "Введите пароль хранилища.";
inline constexpr std::string_view database_missing = "База отсутствует. Выберите сохранённую копию для восстановления.";
inline constexpr std::string_view not_loaded = "Открытие базы не завершено";
inline constexpr std::string_view already_exists = "Хранилище уже существует";
inline constexpr std::string_view already_open = "Хранилище уже открыто или пароль пуст.";
inline constexpr std::string_view not_protected = "Эта база не защищена паролем.";
inline constexpr std::string_view mode_changed = "Режим изменился. Перезапустите Sorvik.";
inline constexpr std::string_view need_target_password = "Введите пароль целевой базы.";
inline constexpr std::string_view encrypt_target_first = "Сначала включите шифрование в целевой базе.";
inline constexpr std::string_view target_changed = "Папка назначения изменилась. Откройте настройки заново.";
inline constexpr std::string_view protection_unchecked = "Не удалось проверить режим защиты базы.";
inline constexpr std::string_view new_database_differs = "Ошибка проверки новой базы данных";
inline constexpr std::string_view switch_failed = "Не удалось переключить режим. Проверьте права на папку программы. ";
}  // namespace texts

// The earliest reminder not yet fired, as the last firing answered.
struct NextReminder {
  enum class Kind : std::uint8_t { unknown, none_pending, at } kind = Kind::unknown;
  std::string at;  // YYYY-MM-DDTHH:MM when `kind` is `at`
};

struct Store {
  // Declared first so that it goes last: the connection closes before the folder is released.
  platform::FileLock lock;
  std::filesystem::path default_folder;
  std::filesystem::path program_folder;
  std::filesystem::path active_folder;
  bool portable = false;
  bool loaded = false;
  NextReminder next_reminder;
  std::optional<WipingBuffer> password;
  // Kept between requests only while a password is there.
  std::optional<sqlite::Connection> connection;

  std::filesystem::path database() const;
  std::filesystem::path backups() const;
  const WipingBuffer* key() const { return password ? &*password : nullptr; }
  void set_password(const WipingBuffer* given);  // wipes the former one
};

// Reads the marker and opens the store of its mode.
Result<Store> create_store(const std::filesystem::path& default_folder, const std::filesystem::path& program_folder);
// Makes the mode's folder, takes its lock and finishes an interrupted password change there.
Result<Store> open_store(const std::filesystem::path& default_folder, const std::filesystem::path& program_folder,
                         bool portable);

Result<StorageStatus> storage_info(Store& s);
// None when the folder holds no workspace yet.
Result<std::optional<Workspace>> load_store(Store& s);
Result<std::string> read_store_attachment(Store& s, std::string_view id);
Result<void> initialize_store(Store& s, const Workspace& ws);
Result<void> save_store(Store& s, const Workspace& ws);
Result<void> unlock_store(Store& s, const WipingBuffer& password);
// Moves the storage to the other folder; on success `slot` holds the other folder's store.
Result<Workspace> switch_store(std::optional<Store>& slot, bool existing, bool copy, const WipingBuffer* password);

// Writes a whole workspace into the active database (creating it when the store is not loaded),
// taking stored files from `source`.
Result<void> write_store_workspace(Store& s, const Workspace& ws, sqlite::Connection* source);
// A new database file at `path` holding the workspace, placed atomically and read back.
Result<void> create_database_file(const std::filesystem::path& path, const Workspace& ws, sqlite::Connection* source,
                                  const WipingBuffer* password);
// Opens a file read-only in the way the store's own database is opened.
Result<sqlite::Connection> open_current_database(const Store& s, const std::filesystem::path& path);

// The database connection of a request: the kept one, or a new one that is kept when the store
// has a password.
Result<sqlite::Connection*> request_connection(Store& s, std::optional<sqlite::Connection>& own);

// Fires the due reminders through `fire` when the cached next time has come.
using FireReminders = std::function<Result<std::optional<std::string>>(sqlite::Connection& c, std::string_view now)>;
Result<void> take_due_reminders(Store& s, std::string_view now, const FireReminders& fire);

}  // namespace sorvik::storage
