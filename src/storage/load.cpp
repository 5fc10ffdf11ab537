#include "storage/load.hpp"

#include <limits>
#include <optional>
#include <thread>
#include <unordered_set>

#include "base/try.hpp"
#include "json/record.hpp"
#include "storage/attachments.hpp"
#include "storage/open.hpp"
#include "storage/queries.hpp"
#include "storage/validate/workspace.hpp"

namespace sorvik::storage {
namespace {

template <class T>
using R = Result<T>;

// A stored JSON column read by its record's text reader.
template <class T>
R<T> read_column(std::string_view text) {
  auto r = json::read_text<T>(text);
  if (!r) return sorvik::unexpected(std::string(r.error()));
  return std::move(*r);
}

R<void> quick_check(sqlite::Connection& c) {
  SORVIK_TRY(st, c.prepare("PRAGMA quick_check"));
  SORVIK_TRY(row, st->step());
  if (!*row || st->is_null(0) || st->text(0) != "ok") return sorvik::unexpected(std::string(kIntegrityFailed));
  return {};
}

R<void> foreign_key_check(sqlite::Connection& c) {
  SORVIK_TRY(st, c.prepare("PRAGMA foreign_key_check"));
  SORVIK_TRY(row, st->step());
  if (*row) return sorvik::unexpected(std::string(kIntegrityFailed));
  return {};
}

// What the rows read say of the references between boards, lanes and tasks. Every board is read,
// with positions 0 to n-1; lanes and tasks are read board by board. When every lane and task
// row was read that way, each lane's position an integer and each task's lane one of its
// board's lanes, and the file holds no other foreign key, the foreign key check can find nothing.
struct References {
  std::uint64_t lanes = 0;
  std::uint64_t tasks = 0;
  bool resolved = true;
};

// The foreign keys of the schema as created, and the shape of their parent keys. Anything else
// (another table with a reference, a changed key) leaves the proof to the real check.
constexpr std::string_view kReferenceShape =
    "SELECT (SELECT group_concat(m.name||'.'||f.seq||'.'||f.\"table\"||'.'||f.\"from\"||'.'||ifnull(f.\"to\",''),' ') "
    "FROM sqlite_schema m, pragma_foreign_key_list(m.name) f WHERE m.type='table'),"
    "(SELECT group_concat(name||':'||type||':'||pk) FROM pragma_table_info('boards') WHERE pk>0),"
    "(SELECT count(*) FROM pragma_index_list('lanes') l WHERE l.\"unique\" AND NOT l.partial AND "
    "(SELECT group_concat(name) FROM pragma_index_info(l.name))='board,pos'),"
    "(SELECT count(*) FROM lanes),(SELECT count(*) FROM tasks)";
constexpr std::string_view kReferences = "lanes.0.boards.board.pos tasks.0.lanes.board.board tasks.1.lanes.lane.pos";

bool references_proven(sqlite::Connection& c, const References& refs) {
  if (!refs.resolved) return false;
  auto st = c.prepare(kReferenceShape);
  if (!st) return false;
  auto row = st->step();
  if (!row || !*row) return false;
  return st->text(0) == kReferences && st->text(1) == "pos:INTEGER:1" && st->integer(2) >= 1 &&
         st->integer(3) == static_cast<std::int64_t>(refs.lanes) &&
         st->integer(4) == static_cast<std::int64_t>(refs.tasks);
}

R<std::vector<PersonalReminder>> read_reminders(sqlite::Connection& c, std::int64_t v) {
  std::vector<PersonalReminder> out;
  SORVIK_TRY(st, c.prepare(v >= 10 ? "SELECT id,name,at,recurrence,next_at FROM personal_alarms ORDER BY rowid"
                                   : "SELECT id,name,at,NULL,NULL FROM personal_alarms ORDER BY rowid"));
  for (;;) {
    SORVIK_TRY(row, st->step());
    if (!*row) break;
    PersonalReminder r;
    SORVIK_TRY(recurrence, st->get_optional_text_view(3));
    if (*recurrence) {
      SORVIK_TRY(rule, read_column<Recurrence>(**recurrence));
      r.repeat = std::move(*rule);
    }
    SORVIK_TRY(id, st->get_text(0));
    SORVIK_TRY(name, st->get_text(1));
    SORVIK_TRY(at, st->get_text(2));
    SORVIK_TRY(next_at, st->get_optional_text(4));
    if (*next_at) {
      const std::string& n = **next_at;
      bool ok = n.size() >= 10 && parse_date(std::string_view(n).substr(0, 10)) && at->size() >= 10 &&
                std::string_view(n).substr(10) == std::string_view(*at).substr(10) && r.repeat.has_value();
      if (!ok) return sorvik::unexpected(std::string(kBadNextAt));
    }
    r.id = std::move(*id);
    r.name = std::move(*name);
    r.at = std::move(*at);
    out.push_back(std::move(r));
  }
  return out;
}

R<std::vector<Board>> read_boards(sqlite::Connection& c, std::int64_t v, References& refs) {
  const char* board_sql = v == 1 ? "SELECT pos,name,symbol,favorite,'',NULL,'legacy-' || pos FROM boards ORDER BY pos"
                          : v < 7
                              ? "SELECT pos,name,symbol,favorite,color,bin,'legacy-' || pos FROM boards ORDER BY pos"
                              : "SELECT pos,name,symbol,favorite,color,bin,uid FROM boards ORDER BY pos";
  const char* lane_sql =
      v == 1 ? "SELECT pos,name,'',CASE WHEN pos=0 THEN 'todo' WHEN pos=(SELECT max(pos) FROM lanes WHERE board=?1) "
               "THEN 'done' ELSE 'doing' END,0,NULL FROM lanes WHERE board=?1 ORDER BY pos"
             : "SELECT pos,name,color,stage,collapsed,bin FROM lanes WHERE board=? ORDER BY pos";
  std::string task_sql = "SELECT id,lane,name,tag,priority,due,description,art,steps,bin,";
  task_sql += v >= 3 ? "details" : "NULL";
  task_sql += " FROM tasks WHERE board=? ORDER BY pos";

  SORVIK_TRY(boards, c.prepare(board_sql));
  SORVIK_TRY(lanes, c.prepare(lane_sql));
  SORVIK_TRY(tasks, c.prepare(task_sql));
  auto last_task = c.prepare("SELECT max(pos) FROM tasks WHERE board=?");
  std::vector<Board> out;
  for (std::uint64_t n = 0;; ++n) {
    SORVIK_TRY(row, boards->step());
    if (!*row) break;
    if (n > std::numeric_limits<std::uint32_t>::max())
      return sorvik::unexpected(sqlite::out_of_range_text(static_cast<std::int64_t>(n), 0));
    if (boards->is_null(0) || boards->integer(0) != static_cast<std::int64_t>(n))
      return sorvik::unexpected(std::string(kBoardSequence));
    Board b;
    SORVIK_TRY(uid, boards->get_text(6));
    SORVIK_TRY(name, boards->get_text(1));
    SORVIK_TRY(symbol, boards->get_text(2));
    SORVIK_TRY(fav, boards->get_bool(3));
    SORVIK_TRY(color, boards->get_text(4));
    SORVIK_TRY(bin, boards->get_optional_text(5));
    b.id = std::move(*uid);
    b.name = std::move(*name);
    b.symbol = std::move(*symbol);
    b.fav = *fav;
    b.color = std::move(*color);
    b.bin = std::move(*bin);

    const sqlite::Param key[] = {static_cast<std::int64_t>(n)};
    SORVIK_CHECK(lanes->bind_all(key));
    for (std::int64_t j = 0;; ++j) {
      SORVIK_TRY(lane, lanes->step());
      if (!*lane) break;
      if (lanes->is_null(0) || lanes->integer(0) != j) return sorvik::unexpected(std::string(kLaneSequence));
      // A position read as a number but stored otherwise is no parent key of the tasks' lanes.
      if (!lanes->is_integer(0)) refs.resolved = false;
      ++refs.lanes;
      Column col;
      SORVIK_TRY(lname, lanes->get_text(1));
      SORVIK_TRY(lcolor, lanes->get_text(2));
      SORVIK_TRY(stage, lanes->get_text(3));
      SORVIK_TRY(collapsed, lanes->get_bool(4));
      SORVIK_TRY(lbin, lanes->get_optional_text(5));
      col.name = std::move(*lname);
      col.color = std::move(*lcolor);
      col.stage = std::move(*stage);
      col.collapsed = *collapsed;
      col.bin = std::move(*lbin);
      b.cols.push_back(std::move(col));
    }

    // Positions are written 0 to n-1: the last one tells how many tasks to make room for, so none
    // is moved while the list grows. It is a hint only; a file with wide gaps gets no room.
    if (last_task && last_task->bind_all(key) && last_task->step().value_or(false) && last_task->is_integer(0)) {
      std::int64_t last = last_task->integer(0);
      if (last >= 0 && last < 65536) b.items.reserve(static_cast<std::size_t>(last) + 1);
    }
    SORVIK_CHECK(tasks->bind_all(key));
    for (;;) {
      SORVIK_TRY(task, tasks->step());
      if (!*task) break;
      // Filled in place: a task is a few dozen strings, and moving each one in costs a pass.
      Task& t = b.items.emplace_back();
      SORVIK_TRY(id, tasks->get_text(0));
      SORVIK_TRY(lane, tasks->get_u32(1));
      if (*lane >= b.cols.size()) refs.resolved = false;
      ++refs.tasks;
      SORVIK_TRY(tname, tasks->get_text(2));
      SORVIK_TRY(tag, tasks->get_text(3));
      SORVIK_TRY(p, tasks->get_u8(4));
      SORVIK_TRY(due, tasks->get_text(5));
      SORVIK_TRY(desc, tasks->get_text(6));
      SORVIK_TRY(art, tasks->get_text(7));
      SORVIK_TRY(steps_text, tasks->get_text_view(8));
      SORVIK_CHECK(json::read_text_into(*steps_text, t.steps));
      SORVIK_TRY(tbin, tasks->get_optional_text(9));
      SORVIK_TRY(details_text, tasks->get_optional_text_view(10));
      if (*details_text) SORVIK_CHECK(json::read_text_into(**details_text, t.details.emplace(), json::Rules::personal));
      t.id = std::move(*id);
      t.col = *lane;
      t.name = std::move(*tname);
      t.tag = std::move(*tag);
      t.p = *p;
      t.due = std::move(*due);
      t.desc = std::move(*desc);
      t.art = std::move(*art);
      t.bin = std::move(*tbin);
    }
    out.push_back(std::move(b));
  }
  return out;
}

// Steps 4 on: everything after the checks.
R<Workspace> read_workspace(sqlite::Connection& c, std::int64_t version, References& refs) {
  SORVIK_TRY(header, read_workspace_row(c));

  Workspace ws;
  ws.version = 1;
  ws.current = header->current_board;
  if (version >= 8) {
    SORVIK_TRY(reminders, read_reminders(c, version));
    ws.reminders = std::move(*reminders);
  }
  if (version >= 7) {
    SORVIK_TRY(text, read_personal_column(c));
    SORVIK_CHECK(json::read_text_into(*text, ws.personal, json::Rules::personal));
  }
  SORVIK_TRY(boards, read_boards(c, version, refs));
  ws.boards = std::move(*boards);
  SORVIK_TRY(design, read_column<Design>(header->design));
  ws.design = std::move(*design);

  SORVIK_CHECK(validate_workspace(ws));
  if (version >= 3) SORVIK_CHECK(check_attachments(ws, c, AttachmentCheck::report));
  return ws;
}

// The checks read every page of the file: a second connection runs them while this one reads
// the rows. Inside a transaction only this connection sees what was written, so they run here;
// and once this connection's cache holds a good part of the file (a kept connection, a copy
// just written through it), the checks cost less here than reading and decrypting every page
// again on another connection.
std::optional<sqlite::Connection> checking_connection(const sqlite::Connection& c) {
  if (c.in_transaction() || c.failing_operations() || c.cached_share() > 0.1) return std::nullopt;
  auto reader = c.open_reader();
  if (!reader) return std::nullopt;
  if (!reader->busy_timeout(5000) ||
      !reader->exec("PRAGMA temp_store=MEMORY;PRAGMA trusted_schema=OFF;PRAGMA cache_size=-65536;"))
    return std::nullopt;
  return std::move(*reader);
}

}  // namespace

// The foreign key check is left out where the rows read prove it would find nothing; after any
// failure it runs, as its answer stands over the failure's.
Result<Workspace> load_workspace(sqlite::Connection& c) {
  SORVIK_TRY(v, check_application_id(c));
  References refs;
  auto reader = checking_connection(c);
  if (!reader) {
    SORVIK_CHECK(quick_check(c));
    R<Workspace> ws = read_workspace(c, *v, refs);
    if (!ws || !references_proven(c, refs)) SORVIK_CHECK(foreign_key_check(c));
    return ws;
  }
  R<void> checked;
  R<Workspace> ws = sorvik::unexpected(std::string());
  {
    std::jthread checks([&] { checked = quick_check(*reader); });
    ws = read_workspace(c, *v, refs);
  }
  // A check that could not run on the second connection (not a failed check) runs here, so
  // the answer is the one the checks give on this connection.
  if (!checked && checked.error() != kIntegrityFailed) checked = quick_check(c);
  if (!checked) return sorvik::unexpected(checked.error());
  if (!ws || !references_proven(c, refs)) {
    checked = foreign_key_check(*reader);
    if (!checked && checked.error() != kIntegrityFailed) checked = foreign_key_check(c);
    if (!checked) return sorvik::unexpected(checked.error());
  }
  return ws;
}

Result<CopyContents> summarize_workspace(sqlite::Connection& c) {
  SORVIK_TRY(ws, load_workspace(c));
  CopyContents out;
  const Personal& p = ws->personal;
  out.diary = p.diary.has_value();
  out.habits = p.habits.size();
  out.counters = p.counters.size();
  out.canvases = p.canvases.size();
  out.transactions = p.finance ? p.finance->entries.size() : 0;
  out.finance = p.finance.has_value();
  out.boards = ws->boards.size();
  for (const Board& b : ws->boards) out.tasks += b.items.size();
  out.notes = p.notes.size();
  out.inbox = p.inbox.size() + p.archive.size();
  out.plans = p.days.size();
  for_each_distinct_attachment(*ws, [&](const Attachment&) { ++out.files; });
  SORVIK_TRY(v, check_application_id(c));
  out.legacy = *v < 7;
  return out;
}

}  // namespace sorvik::storage
