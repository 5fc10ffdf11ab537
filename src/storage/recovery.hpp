// Finishing what an interrupted password change left in the storage folder: a committed change
// is completed, an uncommitted one undone.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace sorvik::storage {

namespace texts {
inline constexpr std::string_view two_changes = "Обнаружены две незавершённые смены пароля";
inline constexpr std::string_view unknown_rekey_file = "Неизвестный файл при смене пароля";
inline constexpr std::string_view unknown_rekey_object = "Неизвестный объект при смене пароля";
inline constexpr std::string_view safety_name_taken = "Имя новой копии занято";
}  // namespace texts

// Nothing to do without a staging folder. Every entry is checked before anything moves, and
// every step can be repeated on what an interrupted run left.
Result<void> finish_rekey(const std::filesystem::path& active_folder);

}  // namespace sorvik::storage
