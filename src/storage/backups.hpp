// Copies of the workspace database in "backups": made, verified and thinned out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "base/result.hpp"
#include "storage/store.hpp"

namespace sorvik::storage {

namespace texts {
inline constexpr std::string_view copy_differs = "Данные копии отличаются от исходной базы";
inline constexpr std::string_view wait_for_write = "Дождитесь завершения записи";
inline constexpr std::string_view encrypted_copy_unchecked = "Не удалось проверить зашифрованную копию";
inline constexpr std::string_view unknown_copy_kind = "Неизвестный тип копии";
}  // namespace texts

// Makes and verifies one copy of the database; answers its path. The time moves on by one
// millisecond while the name is taken.
Result<std::filesystem::path> make_copy(Store& s, std::string_view kind, std::uint64_t time);

// The `backup` request: "auto", "manual" or "import", stamped now.
Result<void> backup_store(Store& s, std::string_view kind);

// Keeps the newest automatic copy of each of the 14 latest days that have one; `keep` is never
// deleted.
Result<void> thin_automatic_copies(const std::filesystem::path& active_folder, const std::filesystem::path& keep);

// The kind of the copy made before an older database is brought up to date.
std::string_view upgrade_copy_kind(std::int64_t version);

}  // namespace sorvik::storage
