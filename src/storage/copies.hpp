// Looking into a copy and putting one back, whether or not the storage is open.
#pragma once

#include <string_view>

#include "base/result.hpp"
#include "base/wiping_buffer.hpp"
#include "records/status.hpp"
#include "records/workspace.hpp"
#include "sqlite/sqlite.hpp"
#include "storage/store.hpp"

namespace sorvik::storage {

namespace texts {
inline constexpr std::string_view copy_not_found = "Копия не найдена в папке backups";
inline constexpr std::string_view copy_changed = "Копия изменилась. Выберите её заново.";
inline constexpr std::string_view unlock_first = "Сначала откройте защищённую базу паролем.";
}  // namespace texts

// A read-only connection to a listed copy.
Result<sqlite::Connection> open_copy(const Store& s, std::string_view name, const WipingBuffer* password);
Result<CopyContents> inspect_copy(const Store& s, std::string_view name, const WipingBuffer* password);
// Replaces the workspace by the copy's; the former database is kept as a "restore" copy, or
// moved into a "recovery-" folder when it was never opened.
Result<Workspace> restore_copy(Store& s, std::string_view name, const WipingBuffer* password);

}  // namespace sorvik::storage
