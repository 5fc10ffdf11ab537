/*
 * Replaces the stored workspace with the given record inside one transaction, so a failed save
 * keeps the former content. After validation the file is created or upgraded, the marks of
 * reminders already shown are read into memory, and then reminders, files, boards, lanes and tasks
 * are written. The marks have to be collected before their tables are emptied, because they are
 * carried over from the database and not from the record. With a separate source, both the marks
 * and the stored files come from there instead of the target.
 */
#include "storage/save.hpp"

#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "base/base64.hpp"
#include "base/try.hpp"
#include "json/record.hpp"
#include "storage/attachments.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"
#include "storage/queries.hpp"
#include "storage/schema.hpp"
#include "storage/upgrade.hpp"
#include "storage/validate/workspace.hpp"

namespace sorvik::storage {
namespace {

using sqlite::Param;

// Reminders already shown, as they stood before the rewrite. A task mark is keyed by board uid,
// task id and moment together, so changing one of them loses the mark. The transparent comparator
// lets write_rows search with string views, without building three strings for each task.
struct SentSets {
  std::map<std::string, SentReminder, std::less<>> personal;
  std::set<std::tuple<std::string, std::string, std::string>, std::less<>> tasks;
};

// Picks its queries by the version of the database it reads. The target has already been through
// the upgrade chain when this runs, so the branches for older versions serve a source that was not
// upgraded.
Result<SentSets> read_sent(sqlite::Connection& c) {
  SentSets out;
  SORVIK_TRY(v, check_application_id(c));
  // Personal reminders exist from version 8, and their recurrence and next_at columns from 10. For
  // 8 and 9 the query supplies NULLs, so the reading loop stays the same.
  if (*v >= 8) {
    SORVIK_TRY(st, c.prepare(*v >= 10 ? "SELECT id,at,recurrence,next_at FROM personal_alarms WHERE sent=1"
                                      : "SELECT id,at,NULL,NULL FROM personal_alarms WHERE sent=1"));
    for (;;) {
      SORVIK_TRY(row, st->step());
      if (!*row) break;
      SORVIK_TRY(id, st->get_text(0));
      SORVIK_TRY(at, st->get_text(1));
      SORVIK_TRY(recurrence, st->get_optional_text(2));
      SORVIK_TRY(next_at, st->get_optional_text(3));
      out.personal[std::move(*id)] = SentReminder{std::move(*at), std::move(*recurrence), std::move(*next_at)};
    }
  }
  // Before version 7 boards have no uid, so the query builds the one the upgrade would assign: the
  // board at position 2 becomes `legacy-2`. Without this, marks from an old source would match no
  // board.
  if (*v >= 4) {
    SORVIK_TRY(st, c.prepare(*v >= 7 ? "SELECT b.uid,a.task,a.at FROM alarms a JOIN boards b ON b.pos=a.board WHERE "
                                       "a.sent=1"
                                     : "SELECT 'legacy-' || board,task,at FROM alarms WHERE sent=1"));
    for (;;) {
      SORVIK_TRY(row, st->step());
      if (!*row) break;
      SORVIK_TRY(board, st->get_text(0));
      SORVIK_TRY(task, st->get_text(1));
      SORVIK_TRY(at, st->get_text(2));
      out.tasks.emplace(std::move(*board), std::move(*task), std::move(*at));
    }
  }
  return out;
}

Result<void> write_reminders(sqlite::Connection& c, const Workspace& ws, const SentSets& sent) {
  SORVIK_CHECK(execute_plain(c, "DELETE FROM personal_alarms"));
  SORVIK_TRY(insert, c.prepare("INSERT INTO personal_alarms(id,name,at,sent,recurrence,next_at) VALUES(?,?,?,?,?,?)"));
  for (const PersonalReminder& r : ws.reminders) {
    std::optional<std::string> rule;
    // The rule is compared in its stored JSON form, so a change in how it is written out would
    // look like a changed rule.
    if (r.repeat) rule = json::write_text(*r.repeat);
    std::optional<SentReminder> entry;
    if (auto it = sent.personal.find(r.id); it != sent.personal.end()) entry = it->second;
    // Without a match the row is written as not shown and with no next moment, which lets an
    // edited reminder fire again.
    auto match = match_sent_reminder(entry, r.at, rule);
    std::optional<std::string> next_at = match ? match->next_at : std::nullopt;
    const Param p[] = {r.id, r.name, r.at, match.has_value(), rule, next_at};
    SORVIK_CHECK(insert->bind_all(p));
    SORVIK_CHECK(insert->run());
  }
  return {};
}

Result<void> copy_attachments(sqlite::Connection& c, const Workspace& ws, sqlite::Connection& source) {
  SORVIK_CHECK(execute_plain(c, "DELETE FROM attachments"));
  SORVIK_TRY(insert, c.prepare("INSERT INTO attachments VALUES(?,?)"));
  // The callback cannot stop the iteration, so the first failure is kept here and the remaining
  // calls return at once.
  Result<void> out;
  for_each_distinct_attachment(ws, [&](const Attachment& a) {
    if (!out) return;
    auto content = read_attachment_exact(source, a.id, a.size);
    if (!content) {
      out = sorvik::unexpected(std::move(content.error()));
      return;
    }
    const Param row[] = {a.id, sqlite::Bytes{*content}};
    if (out = insert->bind_all(row); !out) return;
    out = insert->run();
  });
  return out;
}

Result<void> store_uploads(sqlite::Connection& c, const Workspace& ws) {
  // An id that is already stored keeps its present content, because OR IGNORE skips the
  // conflicting row. An upload therefore never overwrites a file.
  if (ws.uploads.empty()) return {};
  SORVIK_TRY(insert, c.prepare("INSERT OR IGNORE INTO attachments VALUES(?,?)"));
  for (const auto& [id, text] : ws.uploads) {
    // The length is compared in encoded form, so an oversized upload is refused before memory is
    // spent on decoding it.
    if (text.size() > base64_length(kMaxAttachmentBytes)) return sorvik::unexpected(std::string(kUploadTooLarge));
    SORVIK_TRY(bytes, base64_decode_checked(text));
    const Param p[] = {id, sqlite::Bytes{*bytes}};
    SORVIK_CHECK(insert->bind_all(p));
    SORVIK_CHECK(insert->run());
  }
  return {};
}

Result<void> write_rows(sqlite::Connection& c, const Workspace& ws, const SentSets& sent) {
  // Lanes and tasks have no DELETE of their own: they go by cascade from boards, which SQLite
  // performs only while foreign keys are enforced on the connection. The alarms table has no
  // foreign key, so the caller clears it.
  SORVIK_CHECK(c.exec("DELETE FROM boards; DELETE FROM workspace;"));
  {
    std::string design = json::write_text(ws.design);
    std::string personal = json::write_text(ws.personal);
    const Param p[] = {ws.current, design, personal};
    SORVIK_CHECK(execute_with(c, "INSERT INTO workspace(id,current_board,design,personal) VALUES(1,?1,?2,?3)", p));
  }
  SORVIK_TRY(boards, c.prepare("INSERT INTO boards(pos,name,symbol,favorite,color,bin,uid) VALUES(?,?,?,?,?,?,?)"));
  SORVIK_TRY(lanes, c.prepare("INSERT INTO lanes(board,pos,name,color,stage,collapsed,bin) VALUES(?,?,?,?,?,?,?)"));
  // No column list, so the thirteen values must follow the table's order: the twelve columns of
  // the creation script, then `details`, which an upgrade step appended.
  SORVIK_TRY(tasks, c.prepare("INSERT INTO tasks VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)"));
  SORVIK_TRY(alarms, c.prepare("INSERT INTO alarms VALUES(?,?,?,?)"));
  constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Declared outside the loops so that the text behind details_param still exists when the row is
  // bound, after the inner block has ended.
  std::string steps, details;
  for (std::size_t i = 0; i < ws.boards.size(); ++i) {
    if (i > kMax) return sorvik::unexpected(sqlite::out_of_range_text(static_cast<std::int64_t>(i), 0));
    const Board& b = ws.boards[i];
    const auto bi = static_cast<std::int64_t>(i);
    const Param row[] = {bi, b.name, b.symbol, b.fav, b.color, b.bin, b.id};
    SORVIK_CHECK(boards->bind_all(row));
    SORVIK_CHECK(boards->run());
    for (std::size_t j = 0; j < b.cols.size(); ++j) {
      if (j > kMax) return sorvik::unexpected(sqlite::out_of_range_text(static_cast<std::int64_t>(j), 1));
      const Column& col = b.cols[j];
      const Param lane[] = {bi, static_cast<std::int64_t>(j), col.name, col.color, col.stage, col.collapsed, col.bin};
      SORVIK_CHECK(lanes->bind_all(lane));
      SORVIK_CHECK(lanes->run());
    }
    for (std::size_t k = 0; k < b.items.size(); ++k) {
      if (k > kMax) return sorvik::unexpected(sqlite::out_of_range_text(static_cast<std::int64_t>(k), 1));
      const Task& t = b.items[k];
      // A reminder on a task without a due day gets no alarm row, yet it stays in the task's
      // stored details.
      if (t.details && t.details->reminder && !t.due.empty()) {
        const std::string& at = t.details->reminder->at;
        bool was_sent =
            sent.tasks.contains(std::tuple<std::string_view, std::string_view, std::string_view>(b.id, t.id, at));
        const Param alarm[] = {bi, t.id, at, was_sent};
        SORVIK_CHECK(alarms->bind_all(alarm));
        SORVIK_CHECK(alarms->run());
      }
      steps = json::write_text(t.steps);
      Param details_param;
      if (t.details) {
        details = json::write_text(*t.details);
        details_param = Param(details);
      }
      const Param task[] = {bi,
                            static_cast<std::int64_t>(k),
                            t.id,
                            t.col,
                            t.name,
                            t.tag,
                            static_cast<int>(t.p),
                            t.due,
                            t.desc,
                            t.art,
                            steps,
                            t.bin,
                            details_param};
      SORVIK_CHECK(tasks->bind_all(task));
      SORVIK_CHECK(tasks->run());
    }
  }
  return {};
}

// The order is binding. The version is noted before the upgrade changes it, marks are read before
// the reminder tables are emptied, and copied files and uploads are in place before
// check_attachments compares the table with the workspace.
Result<void> save_in_transaction(sqlite::Connection& c, const Workspace& ws, bool create, sqlite::Connection* source) {
  if (create) SORVIK_CHECK(c.exec(kCreationScript));
  SORVIK_TRY(before, check_application_id(c));
  SORVIK_CHECK(run_upgrade_chain(c));
  SORVIK_TRY(sent, read_sent(source ? *source : c));
  SORVIK_CHECK(write_reminders(c, ws, *sent));
  SORVIK_CHECK(execute_plain(c, "DELETE FROM alarms"));
  if (source) SORVIK_CHECK(copy_attachments(c, ws, *source));
  SORVIK_CHECK(store_uploads(c, ws));
  SORVIK_CHECK(check_attachments(ws, c, AttachmentCheck::remove));
  SORVIK_CHECK(write_rows(c, ws, *sent));
  // Only an older existing file is read back. If the result differs from the record, the error
  // returns before the commit, so the upgrade is dropped along with the rows.
  if (!create && *before < kCurrentVersion) {
    SORVIK_TRY(loaded, load_workspace(c));
    if (!same_as_saved(*loaded, ws)) return sorvik::unexpected(std::string(kUpgradeCheckFailed));
  }
  return {};
}

}  // namespace

// Validation comes before the transaction begins, so a refused workspace never touches the
// database. A later error returns without reaching the commit, and the transaction is undone when
// `tx` goes out of scope.
Result<void> save_workspace(sqlite::Connection& c, const Workspace& ws, bool create, sqlite::Connection* source) {
  SORVIK_CHECK(validate_workspace(ws));
  SORVIK_TRY(tx, sqlite::Transaction::begin(c));
  SORVIK_CHECK(save_in_transaction(c, ws, create, source));
  return tx->commit();
}

}  // namespace sorvik::storage
