// Writing a whole workspace into an opened database in one transaction.
#pragma once

#include "base/result.hpp"
#include "records/workspace.hpp"
#include "sqlite/sqlite.hpp"

namespace sorvik::storage {

inline constexpr std::string_view kUploadTooLarge = "Файл больше 20 МБ";
inline constexpr std::string_view kUpgradeCheckFailed = "Проверка обновления не пройдена";

// Validates, then rewrites every row from the record. `create`: the file is new and empty and
// gets the creation script. `source`: the database the workspace came from, which then gives
// the stored files and the shown state of reminders instead of the target. On an error the
// file is left as it was.
Result<void> save_workspace(sqlite::Connection& c, const Workspace& ws, bool create,
                            sqlite::Connection* source = nullptr);

}  // namespace sorvik::storage
