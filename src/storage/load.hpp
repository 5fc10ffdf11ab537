// Reading the whole workspace back from an opened database of any version from 1 to 22.
#pragma once

#include "base/result.hpp"
#include "records/status.hpp"
#include "records/workspace.hpp"
#include "sqlite/sqlite.hpp"

namespace sorvik::storage {

inline constexpr std::string_view kIntegrityFailed = "База не прошла проверку целостности SQLite";
inline constexpr std::string_view kBadNextAt = "Неверная дата очередного напоминания";
inline constexpr std::string_view kBoardSequence = "Нарушена последовательность досок";
inline constexpr std::string_view kLaneSequence = "Нарушена последовательность колонок";

// Checks the file's soundness, reads every table and validates what it read.
Result<Workspace> load_workspace(sqlite::Connection& c);

// Loads, then counts what the workspace holds.
Result<CopyContents> summarize_workspace(sqlite::Connection& c);

}  // namespace sorvik::storage
