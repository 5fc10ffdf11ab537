/*
 * Runs short SQL statements on a connection the caller owns and passes failures back as Result
 * errors. The workspace helpers address the row with id 1. Those that read prepare a statement,
 * step it to a row and check that step before they touch a column. The last function needs no
 * database: it compares a stored reminder with a moment and a rule.
 */
#include "storage/queries.hpp"
#include "base/try.hpp"

namespace sorvik::storage {

using sqlite::Param;

// Drops the count of changed rows; execute_with passes it on.
Result<void> execute_plain(sqlite::Connection& c, std::string_view sql) {
  SORVIK_TRY(r, c.execute(sql));
  return {};
}

Result<std::int64_t> execute_with(sqlite::Connection& c, std::string_view sql, std::span<const Param> params) {
  return c.execute(sql, params);
}

// The count is dropped here too, so an update that matches no row also answers success.
Result<void> write_personal_column(sqlite::Connection& c, std::string_view personal_text) {
  const Param p[] = {personal_text};
  SORVIK_TRY(r, c.execute("UPDATE workspace SET personal=? WHERE id=1", p));
  return {};
}

Result<std::string> read_personal_column(sqlite::Connection& c) {
  SORVIK_TRY(st, c.prepare("SELECT personal FROM workspace WHERE id=1"));
  SORVIK_CHECK(st->step_row());
  return st->get_text(0);
}

Result<WorkspaceRow> read_workspace_row(sqlite::Connection& c) {
  SORVIK_TRY(st, c.prepare("SELECT current_board, design FROM workspace WHERE id=1"));
  SORVIK_CHECK(st->step_row());
  SORVIK_TRY(current, st->get_u32(0));
  SORVIK_TRY(design, st->get_text(1));
  return WorkspaceRow{*current, std::move(*design)};
}

namespace {

Result<std::vector<std::uint8_t>> one_blob(sqlite::Connection& c, std::string_view sql, std::span<const Param> params) {
  SORVIK_TRY(st, c.prepare(sql));
  SORVIK_CHECK(st->bind_all(params));
  SORVIK_CHECK(st->step_row());
  return st->get_blob(0);
}

}  // namespace

// For a blob, length() counts bytes. The size is part of the condition, so content of 10 bytes
// asked for with size 12 selects no row instead of coming back with the wrong length.
Result<std::vector<std::uint8_t>> read_attachment_exact(sqlite::Connection& c, std::string_view id,
                                                        std::uint32_t size) {
  const Param p[] = {id, size};
  return one_blob(c, "SELECT content FROM attachments WHERE id=? AND length(content)=?", p);
}

// The copying happens while the SELECT is stepped, so preparing it alone would do nothing. The
// first argument is the target, the second the source, which must be attached by then.
Result<void> export_to_attached(sqlite::Connection& c) {
  SORVIK_TRY(st, c.prepare("SELECT sqlcipher_export('main','historical')"));
  return st->step_row();
}

Result<std::pair<std::string, std::optional<std::string>>> read_text_pair(sqlite::Statement& st) {
  return sqlite::first_text_pair(st);
}

// ---- Checks -------------------------------------------------------------------------------

std::optional<SentReminder> match_sent_reminder(const std::optional<SentReminder>& entry, std::string_view at,
                                                const std::optional<std::string>& recurrence) {
  // Two absent rules compare equal, so a one-time reminder matches on `at` alone. `next_at` takes
  // no part.
  if (entry && entry->at == at && entry->recurrence == recurrence) return entry;
  return std::nullopt;
}

}  // namespace sorvik::storage
