// Changing the password of a protected storage together with every copy in "backups": the files
// are re-encrypted into a staging folder, verified, swapped in and committed by one rename.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.hpp"
#include "base/wiping_buffer.hpp"
#include "records/workspace.hpp"
#include "sqlite/sqlite.hpp"
#include "storage/store.hpp"

namespace sorvik::storage {

namespace texts {
inline constexpr std::string_view copy_password_too_long = "Слишком длинный пароль копии";
inline constexpr std::string_view restart_to_finish = "Для завершения смены пароля перезапустите Sorvik";
inline constexpr std::string_view file_busy = "Файл занят. Закройте другие программы и повторите.";
inline constexpr std::string_view files_changed = "Файлы изменились во время проверки. Повторите смену пароля.";
inline constexpr std::string_view bad_copy_path = "Неверный путь к копии";
inline constexpr std::string_view new_password_in_force = "Новый пароль уже действует.";
inline constexpr std::string_view change_interrupted = "Смена пароля прервана. Сохраните текущий пароль.";
inline constexpr std::string_view restart_to_complete = " Перезапустите Sorvik для завершения операции. ";
}  // namespace texts

// Reports [done, total] of the copies re-encrypted; a failure to deliver is ignored.
using Progress = std::function<void(std::uint64_t done, std::uint64_t total)>;

struct RekeyEntry {
  std::string name;
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  bool operator==(const RekeyEntry&) const = default;
};

// Size and last-write time of a file that is about to be re-encrypted; a folder, a link, or a
// file with a side file beside it is refused.
Result<RekeyEntry> examine_rekey_file(const std::filesystem::path& path);

// The copies of "backups" by name, then "sorvik.sqlite3".
Result<std::vector<RekeyEntry>> plan_rekey(const Store& s);

// Answers the number of copies re-encrypted.
Result<std::uint64_t> change_password(Store& s, const WipingBuffer& current, const WipingBuffer& next,
                                      const std::vector<WipingBuffer>& copies, const Progress& progress);

// Re-encrypts `source` into the new file `target` under `next`; with `safety`, a verified copy of
// the result goes there too.
Result<void> export_with_key(const std::filesystem::path& source, const std::filesystem::path& target,
                             const WipingBuffer* source_password, const WipingBuffer& next,
                             sqlite::Connection source_connection, const std::filesystem::path* safety);

Result<void> verify_rekeyed_file(const std::filesystem::path& path, const WipingBuffer& next, std::int64_t version,
                                 const Workspace& expected);

struct OpenedCopy {
  sqlite::Connection connection;
  const WipingBuffer* password;
};
// The first of the current and the listed passwords that opens the copy, read-only.
std::optional<OpenedCopy> open_with_candidates(const std::filesystem::path& path, const WipingBuffer& current,
                                               const std::vector<WipingBuffer>& copies);

}  // namespace sorvik::storage
