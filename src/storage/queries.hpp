// Small statements and checks that the load, the save and other parts share.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.hpp"
#include "records/design.hpp"
#include "sqlite/sqlite.hpp"
#include "storage/validate/checks.hpp"  // parse_date, check_color_and_bin

namespace sorvik::storage {

// ---- Statements ---------------------------------------------------------------------------

Result<void> execute_plain(sqlite::Connection& c, std::string_view sql);
// Runs one statement with its parameters (their number must match); answers the changed rows.
Result<std::int64_t> execute_with(sqlite::Connection& c, std::string_view sql, std::span<const sqlite::Param> params);

Result<void> write_personal_column(sqlite::Connection& c, std::string_view personal_text);
Result<std::string> read_personal_column(sqlite::Connection& c);

struct WorkspaceRow {
  std::uint32_t current_board = 0;
  std::string design;
};
Result<WorkspaceRow> read_workspace_row(sqlite::Connection& c);

Result<std::vector<std::uint8_t>> read_attachment_exact(sqlite::Connection& c, std::string_view id, std::uint32_t size);
// Copies the database attached as `historical` into the open one.
Result<void> export_to_attached(sqlite::Connection& c);

// Steps a statement prepared elsewhere to its first row and reads column 0 as text and
// column 1 as text or NULL; no row, or a value of another type, is an error.
Result<std::pair<std::string, std::optional<std::string>>> read_text_pair(sqlite::Statement& st);

// ---- Checks -------------------------------------------------------------------------------

// A row of `personal_alarms` already shown.
struct SentReminder {
  std::string at;
  std::optional<std::string> recurrence;
  std::optional<std::string> next_at;
};
// The entry, when it was sent for this very `at` and rule.
std::optional<SentReminder> match_sent_reminder(const std::optional<SentReminder>& entry, std::string_view at,
                                                const std::optional<std::string>& recurrence);

}  // namespace sorvik::storage
