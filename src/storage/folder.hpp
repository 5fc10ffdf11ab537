// The storage folder: where it is (per-user, or beside the program when portable), the marker
// that chooses, the names kept inside it, and the small file helpers the store shares.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sorvik::storage {

namespace names {
inline constexpr std::string_view database = "sorvik.sqlite3";
inline constexpr std::string_view lock = "sorvik.lock";
inline constexpr std::string_view backups = "backups";
inline constexpr std::string_view rekey = ".sorvik-rekey";
inline constexpr std::string_view rekey_done = ".sorvik-rekey-done";
inline constexpr std::string_view marker = "Sorvik.portable";
inline constexpr std::string_view portable_folder = "SorvikData";
inline constexpr std::string_view marker_text = "Sorvik portable v1";
inline constexpr std::string_view side_suffixes[] = {"-journal", "-wal", "-shm"};
}  // namespace names

namespace texts {
inline constexpr std::string_view bad_marker = "Неизвестный формат файла Sorvik.portable. Проверьте папку приложения.";
inline constexpr std::string_view busy = "Хранилище занято. Закройте другое окно Sorvik и повторите попытку.";
inline constexpr std::string_view odd_database = "Необычный тип файла базы";
inline constexpr std::string_view target_exists = "Целевой файл уже существует";
inline constexpr std::string_view folder_link = "Нельзя менять копии через ссылку на папку";
inline constexpr std::string_view folder_unavailable = "Папка хранилища недоступна";
inline constexpr std::string_view no_program_folder = "Не найдена папка программы";
}  // namespace texts

struct PortableFolders {
  std::filesystem::path webview;  // SorvikData/WebView2
  std::filesystem::path temp;     // SorvikData/Temp
};

// Milliseconds since 1970-01-01 00:00 UTC.
std::uint64_t now_ms();

// White space at both ends removed (every Unicode white-space character).
std::string_view trim_unicode_space(std::string_view text);

// Whether "Sorvik.portable" in the program folder makes the program portable.
Result<bool> read_portable_marker(const std::filesystem::path& program_folder);
// Not portable: none. Portable: "SorvikData/WebView2" and "SorvikData/Temp", made with parents.
Result<std::optional<PortableFolders>> prepare_portable_folders(const std::filesystem::path& program_folder);
// Writes (atomically) or deletes the marker; nothing when it already says so.
Result<void> set_portable_marker(const std::filesystem::path& program_folder, bool portable);

// The storage folder of a mode.
std::filesystem::path folder_for_mode(const std::filesystem::path& default_folder,
                                      const std::filesystem::path& program_folder, bool portable);

// Whether a database file is encrypted: a missing file or one shorter than 16 bytes is not; one
// that starts with the SQLite header is not; any other is.
Result<bool> probe_database_file(const std::filesystem::path& path);

// Whether "sorvik.sqlite3-journal", "-wal" or "-shm" exists in the folder (tested in that order).
Result<bool> has_side_files(const std::filesystem::path& active_folder);

// A plain folder passes; a link or a file is refused; a missing one gives the system's text.
Result<void> check_backups_folder(const std::filesystem::path& path);

// The temporary name beside a target: its extension replaced by "<pid>.<ms>.tmp".
std::filesystem::path temporary_name(const std::filesystem::path& target, std::uint64_t ms);

// Writes a new file under a temporary name, lets `fill` fill and check it, flushes it and renames
// it to `target`, refusing an existing target. On failure the temporary file is gone and the
// target untouched.
using FillStep = std::function<Result<void>(const std::filesystem::path& temporary)>;
Result<void> place_file_atomically(const std::filesystem::path& target, const FillStep& fill);
// The same with the millisecond count of the temporary name given.
Result<void> place_file_atomically(const std::filesystem::path& target, const FillStep& fill, std::uint64_t ms);

// Whether a name in "backups" is what a cut-off placement of a copy left: the copy's temporary
// name, or a side file SQLite made beside it.
bool is_placement_leftover(std::string_view name);

// Run when a store takes the folder: brings the folder and "backups" to mode 0700 and the
// database, its side files and the copies to 0600, and removes the leftovers of cut-off copy
// placements. Nothing else is touched; what cannot be changed is left as it is.
void tidy_storage_folder(const std::filesystem::path& active_folder);

// "<name> — <error>": an error about one file of several.
std::string about_file(std::string_view name, std::string_view error);

}  // namespace sorvik::storage
