// Bringing a file of an older schema version to the current one.
#pragma once

#include "base/result.hpp"
#include "records/workspace.hpp"
#include "sqlite/sqlite.hpp"

namespace sorvik::storage {

inline constexpr std::string_view kUpgradeChanged = "Данные после обновления отличаются от оригинала";

// Every step whose condition the version read just before it meets, in order; runs inside the
// caller's transaction and stops at the first error.
Result<void> run_upgrade_chain(sqlite::Connection& c);

// Brings an opened writable file forward without changing what it holds: `loaded` is the
// workspace just loaded from it. On an error the file keeps its old version and contents.
Result<void> upgrade_workspace_db(sqlite::Connection& c, const Workspace& loaded);

}  // namespace sorvik::storage
