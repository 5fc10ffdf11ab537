// SQLite's online backup: copies a whole database page by page while it stays readable.
#pragma once

#include <chrono>

#include "base/result.hpp"
#include "sqlite/sqlite.hpp"

namespace sorvik::sqlite {

// Copies schema "main" of `from` into schema "main" of `to`, `pages` pages per step with a pause
// between steps, until done. Errors are SQLite's texts.
Result<void> online_backup(Connection& from, Connection& to, int pages, std::chrono::milliseconds pause);

}  // namespace sorvik::sqlite
