// Turning the password of the database on and off, and the checks every mode change starts with.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "base/wiping_buffer.hpp"
#include "records/workspace.hpp"
#include "sqlite/sqlite.hpp"
#include "storage/open.hpp"
#include "storage/store.hpp"

namespace sorvik::storage {

namespace texts {
inline constexpr std::string_view protection_changed = "Режим защиты изменился. Откройте настройки заново.";
inline constexpr std::string_view password_too_short = "Новый пароль должен содержать не менее 10 символов.";
inline constexpr std::string_view password_unchanged = "Новый пароль должен отличаться от текущего.";
inline constexpr std::string_view database_busy = kDatabaseBusy;
inline constexpr std::string_view copy_unchecked = "Копия не прошла проверку";
}  // namespace texts

inline constexpr std::size_t kMaxPasswordBytes = 1024;

// At most 1,024 bytes, and at least 10 characters once white space at both ends is set aside.
bool valid_new_password(std::string_view password);

// Checks the request against the file and the store, and opens the database read-only with the
// current password.
Result<sqlite::Connection> prepare_protection_change(Store& s, const WipingBuffer* current, const WipingBuffer* next);

// `protect` (no current, a new password) and `disableEncryption` (a current, no new one).
Result<void> change_protection(Store& s, const WipingBuffer* current, const WipingBuffer* next);

// Puts a new database file in place of the old one; a newly protected one is first copied into
// "backups" as a "manual" copy.
Result<void> swap_in_database(Store& s, const std::filesystem::path& file, const Workspace& ws,
                              const WipingBuffer* next);

}  // namespace sorvik::storage
