/*
 * Turns the due rows of the workspace database into one notice and marks them sent, all in one
 * transaction. fire_due_reminders opens it and cleans up, while fire_in_transaction reads the
 * settings, walks the rows in order of time, has compose_notice build the text, payload and sound,
 * shows the notice, then marks and commits. The order matters: whatever can fail while reading or
 * composing does so before the user sees anything, and marking comes last. Times are compared as
 * YYYY-MM-DDTHH:MM text, whose fixed width makes text order the order of time.
 */
#include "reminders/due.hpp"

#include <array>
#include <charconv>
#include <ctime>
#include <vector>

#include "base/try.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "schedule/local_time.hpp"
#include "schedule/occurrence.hpp"
#include "schedule/quiet_hours.hpp"

namespace sorvik::reminders {
namespace {

// json_extract gives the stored look as JSON text, or NULL when there is none. compose_notice
// takes both.
constexpr std::string_view kWorkspaceQuery = "SELECT design,json_extract(personal,'$.kest') FROM workspace WHERE id=1";

// Task reminders of live tasks whose details still hold the alarm's time, then personal
// reminders (a sent repeating one by its next time), all in order of time.
constexpr std::string_view kDueQuery =
    "SELECT a.board,a.task,t.name,b.name,t.due,json_extract(t.details,'$.time'),a.at,b.uid,NULL\n"
    "            FROM alarms a JOIN tasks t ON t.board=a.board AND t.id=a.task\n"
    "            JOIN boards b ON b.pos=a.board\n"
    "            JOIN lanes l ON l.board=a.board AND t.lane=l.pos\n"
    "            WHERE a.sent=0 AND t.bin IS NULL AND b.bin IS NULL AND l.bin IS NULL AND l.stage!='done'\n"
    "            AND t.due!='' AND json_extract(t.details,'$.reminder.at')=a.at\n"
    "            UNION ALL SELECT NULL,id,name,NULL,NULL,NULL,CASE WHEN sent=1 THEN next_at ELSE at END,NULL,recurrence\n"
    "            FROM personal_alarms WHERE sent=0 OR next_at IS NOT NULL\n"
    "            ORDER BY 7";

// Zero-padded to `width` digits.
std::string decimal(std::int64_t v, int width) {
  // Room for any 64-bit value: at most 19 digits and a sign.
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
  std::string text(digits, end);
  // For example 7 at width 2 becomes "07"; text already at the width is left as it is.
  if (static_cast<int>(text.size()) < width) text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
  return text;
}

// What marking needs to know of a due row. With a board it is a task's alarm, found by board and
// task id; without one it is a personal reminder, and `next` becomes its next_at.
struct Item {
  std::string id;
  std::optional<std::uint32_t> board;
  std::optional<std::string> next;
};

void earliest(std::optional<std::string>& known, const std::string& candidate) {
  if (!known || candidate < *known) known = candidate;
}

// The payload's description of the first reminder. With `hide` the names and the due date are left
// out altogether, so the popup never receives them.
std::string event_object(const DueReminder& r, bool hide) {
  json::Writer w;
  w.begin_object();
  w.key("id");
  w.string(r.id);
  w.key("at");
  w.string(r.at);
  w.key("board");
  if (r.board_uid) w.string(*r.board_uid);
  else w.null();
  if (!hide) {
    w.key("title");
    w.string(r.name);
    if (r.is_task()) {
      w.key("boardName");
      w.string(r.board_name);
      w.key("due");
      w.string(r.due);
      w.key("time");
      w.string(r.time);
    }
  }
  w.end_object();
  return w.take();
}

// Everything inside the transaction; the caller rolls back whatever way this ends.
Result<Fired> fire_in_transaction(sqlite::Connection& c, std::string_view minute, const DueServices& services) {
  SORVIK_TRY(row_query, c.prepare(kWorkspaceQuery));
  SORVIK_CHECK(row_query->step_row());
  SORVIK_TRY(design_text, row_query->get_text(0));
  SORVIK_TRY(look, row_query->get_optional_text(1));
  SORVIK_TRY(design, json::read_text<Design>(*design_text));
  const std::optional<Alerts>& alerts = design->alerts;
  // Leaves before the reminders are read, so the result has no next_due even when some are
  // waiting.
  if (design->notifications == false || (alerts && alerts->mode == Channel::inside)) return Fired{};

  SORVIK_TRY(query, c.prepare(kDueQuery));
  std::vector<Item> items;
  std::optional<std::string> next_due;
  DueReminder first;
  for (;;) {
    SORVIK_TRY(more, query->step());
    if (!*more) break;
    SORVIK_TRY(at, query->get_text(6));
    // Rows come in order of time, so the first one ahead is the earliest stored one and the rest
    // need no reading. It is merged, not assigned, since a repeat worked out above may come
    // sooner: a daily one tomorrow against a task next week.
    if (*at > minute) {
      earliest(next_due, *at);
      break;
    }
    // Asked only once something is due. Giving the current minute as next_due makes the caller
    // look again at the next tick, and nothing is marked, so the reminder fires when the quiet
    // hours end.
    if (alerts && schedule::in_quiet_hours(minute, *alerts)) return Fired{0, std::string(minute)};
    Item item;
    SORVIK_TRY(rule_text, query->get_optional_text(8));
    if (*rule_text) {
      SORVIK_TRY(rule, json::read_text<Recurrence>(**rule_text));
      // The next time is worked out before the notice is shown, so a broken rule fails the run
      // while nothing has been seen or marked.
      SORVIK_TRY(next, schedule::next_occurrence(*rule, *at, minute));
      item.next = next->next;
      if (item.next) earliest(next_due, *item.next);
    }
    if (!query->is_null(0)) {
      SORVIK_TRY(board, query->get_u32(0));
      item.board = *board;
    }
    SORVIK_TRY(id, query->get_text(1));
    item.id = std::move(*id);
    // Only the earliest reminder is described; later ones add to the count.
    if (items.empty()) {
      SORVIK_TRY(name, query->get_text(2));
      first.id = item.id;
      first.at = *at;
      first.name = std::move(*name);
      if (item.board) {
        SORVIK_TRY(uid, query->get_optional_text(7));
        // A missing uid becomes an empty string and not nullopt, because is_task() goes by whether
        // there is a value.
        first.board_uid = uid->value_or(std::string());
        // Column numbers of kDueQuery, counted from zero.
        for (auto [column, target] : {std::pair{3, &first.board_name}, {4, &first.due}, {5, &first.time}}) {
          SORVIK_TRY(text, query->get_text(column));
          *target = std::move(*text);
        }
      }
    }
    items.push_back(std::move(item));
  }
  if (items.empty()) return Fired{0, next_due};

  SORVIK_TRY(notice,
             compose_notice(*design, *look, first, static_cast<std::uint32_t>(items.size()), minute, services.pick));
  // Shown before marking: if it is refused, the reminders stay unsent and come up again.
  SORVIK_CHECK(services.show_notice(*notice));

  for (const Item& item : items) {
    // A personal reminder that does not repeat gets a NULL next_at, and with sent=1 that takes it
    // out of kDueQuery for good. One that repeats comes back under its next_at.
    Result<std::int64_t> marked = item.board ? c.execute("UPDATE alarms SET sent=1 WHERE board=? AND task=?",
                                                         std::array<sqlite::Param, 2>{*item.board, item.id})
                                             : c.execute("UPDATE personal_alarms SET sent=1,next_at=? WHERE id=?",
                                                         std::array<sqlite::Param, 2>{item.next, item.id});
    if (!marked) return unexpected(marked.error());
  }
  SORVIK_CHECK(c.exec("COMMIT"));
  return Fired{static_cast<std::uint32_t>(items.size()), next_due};
}

}  // namespace

std::string rewrite_date(std::string_view date) {
  std::vector<std::string_view> pieces;
  for (std::size_t from = 0;;) {
    // "2026-03-07" is cut at 0, 5 and 8. The piece after the last hyphen is added before the loop
    // ends, so an empty date yields one empty piece and an empty result.
    std::size_t dash = date.find('-', from);
    pieces.push_back(date.substr(from, dash == std::string_view::npos ? std::string_view::npos : dash - from));
    if (dash == std::string_view::npos) break;
    from = dash + 1;
  }
  std::string out;
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
    if (it != pieces.rbegin()) out += '.';
    out += *it;
  }
  return out;
}

Result<Notice> compose_notice(const Design& design, const std::optional<std::string>& look, const DueReminder& first,
                              std::uint32_t count, std::string_view minute, const Pick& pick) {
  const std::optional<Alerts>& alerts = design.alerts;
  Notice n;
  if (count == 1) {
    n.title = kOneTitle;
    n.body = first.name;
    if (first.is_task()) n.body += "\n" + first.board_name + " · " + rewrite_date(first.due) + " " + first.time;
  } else {
    n.title = "Sorvik · Напоминания (" + decimal(count, 1) + ")";
    n.body = kManyBody;
  }
  bool hide = alerts && alerts->private_;
  // Only the body is replaced; the title still tells how many there are.
  if (hide) n.body = kPrivateBody;
  if (alerts && alerts->mode == Channel::kest) {
    // No stored look is written as null. A look that is not JSON fails the whole notice, before
    // anything is shown.
    SORVIK_TRY(look_value, json::parse(look ? std::string_view(*look) : std::string_view("null")));
    json::Writer w;
    w.begin_object();
    w.key("look");
    w.value(*look_value);
    w.key("options");
    w.raw(json::write_text(*alerts));
    w.key("theme");
    w.string(design.theme ? *design.theme : design.light ? "light" : "dark");
    w.key("count");
    w.number(std::uint64_t{count});
    w.key("event");
    w.raw(event_object(first, hide));
    w.key("minute");
    w.string(minute);
    w.end_object();
    n.preview = w.take();
  }
  // The first reminder picks the sound even when several are due. Without alerts the sound is on.
  n.sound = choose_sound(alerts ? alerts->sound : true, alerts ? alerts->sounds : std::nullopt,
                         first.is_task() ? "task" : "reminder", std::nullopt, pick);
  return n;
}

Result<Fired> fire_due_reminders(sqlite::Connection& c, std::string_view minute, const DueServices& services) {
  // Deferred: SQLite takes the write lock at the first UPDATE, so reading alone does not block
  // other writers.
  SORVIK_CHECK(c.exec("BEGIN DEFERRED"));
  auto fired = fire_in_transaction(c, minute, services);
  // After a COMMIT there is nothing left to roll back; every early return above ends here with the
  // transaction still open.
  sqlite::rollback_if_open(c);
  return fired;
}

}  // namespace sorvik::reminders
