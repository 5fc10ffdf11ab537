/*
 * Runs the rule groups over a whole workspace one after another and returns the first failure as
 * it is. The order of the calls decides which sentence a workspace with several faults gets, so
 * moving a call changes the answer. Diary and finance are optional and are skipped when absent.
 */
#include "storage/validate/workspace.hpp"

#include "storage/validate/canvas.hpp"
#include "storage/validate/checks.hpp"
#include "storage/validate/finance.hpp"
#include "storage/validate/habits.hpp"
#include "storage/validate/rules.hpp"

namespace sorvik::storage {

Result<void> validate_workspace(const Workspace& ws) {
  const Personal& p = ws.personal;
  {
    rules::Ids ids;
    for (const Board& b : ws.boards)
      if (!not_blank(b.id) || !ids.insert(b.id).second)
        return rules::fail("Отсутствует или повторяется идентификатор доски");
  }
  if (auto r = validate_habits(p.habits); !r) return r;
  if (auto r = rules::counters(p.counters); !r) return r;
  if (auto r = validate_canvases(p.canvases); !r) return r;
  if (p.diary) {
    if (auto r = rules::diary(*p.diary); !r) return r;
  }
  if (p.finance) {
    if (auto r = validate_finance(*p.finance); !r) return r;
  }
  // Filled by the notes rules and then handed to the focus rules, so those two calls can't swap
  // places.
  rules::Ids entry_ids;
  if (auto r = rules::notes(p, entry_ids); !r) return r;
  if (auto r = rules::day(p); !r) return r;
  if (auto r = rules::focus(p, entry_ids); !r) return r;
  if (auto r = rules::care_and_alerts(ws.design); !r) return r;
  if (auto r = rules::reminders(ws.reminders); !r) return r;
  if (auto r = rules::settings(ws); !r) return r;
  return rules::boards(ws.boards);
}

}  // namespace sorvik::storage
