/*
 * Checks one person's day plans, main tasks and block layout in `day`, and the focus intervals,
 * timer, current task and sessions in `focus`. Both stop at the first broken rule, so the order of
 * the tests decides which message is given. `day` keeps its state to itself, while `focus` also
 * adds to a set of ids that the caller passes in.
 */
#include <algorithm>
#include <array>

#include "storage/validate/checks.hpp"
#include "storage/validate/rules.hpp"

namespace sorvik::storage::rules {
namespace {

constexpr std::array<std::string_view, 10> kBlocks = {"plan",   "ideas",   "timer",    "quick",    "review",
                                                      "habits", "finance", "schedule", "counters", "important"};

bool named(const TaskRef& r) { return not_blank(r.board) && not_blank(r.task); }

// Absent fields count as mode "work", limit 1500 and not ready. Outside "watch" the elapsed time
// may reach the limit only when ready: with 1500, an elapsed 1499 passes either way, 1500 needs
// `ready`, and 1501 fails.
bool timer_sound(const Timer& t) {
  std::string_view mode = t.mode ? std::string_view(*t.mode) : "work";
  std::uint32_t limit = t.limit.value_or(1500);
  bool ready = t.ready.value_or(false);
  if (mode != "work" && mode != "break" && mode != "watch") return false;
  if (mode != "watch") {
    if (limit == 0 || t.elapsed > limit) return false;
    if (t.elapsed == limit && !ready) return false;
  }
  if (ready && t.since != 0) return false;
  // A review needs a non-zero `since` and `ready` needs a zero one, so the two cannot hold
  // together.
  if (t.review && t.since == 0) return false;
  if (t.run && t.run->empty()) return false;
  return true;
}

}  // namespace

Result<void> day(const Personal& p) {
  for (const auto& [date, refs] : p.days)
    if (!parse_date(date) || !task_reference_list(refs)) return fail("Проверьте дату и задачи в плане дня");

  for (const auto& [date, refs] : p.important) {
    auto plan = p.days.find(date);
    // Main tasks must be a part of that same date's plan. A date without a plan clears `ok`, which
    // also keeps the loop below from reading through the end iterator.
    bool ok = refs.size() <= 3 && task_reference_list(refs) && plan != p.days.end();
    for (std::size_t i = 0; ok && i < refs.size(); ++i)
      ok = std::find(plan->second.begin(), plan->second.end(), refs[i]) != plan->second.end();
    if (!ok) return fail("Проверьте главные задачи дня");
  }

  if (p.layout) {
    // One set serves both sides, so a block named left and right is a repeat. Blocks named on
    // neither side are accepted.
    Ids seen;
    for (const auto* side : {&p.layout->left, &p.layout->right})
      for (const std::string& name : *side)
        if (std::find(kBlocks.begin(), kBlocks.end(), name) == kBlocks.end() || !seen.insert(name).second)
          return fail("Проверьте расположение блоков дня");
  }
  return {};
}

// Ids are added to `entry_ids` as the sessions are read and stay there even when a later session
// fails.
Result<void> focus(const Personal& p, Ids& entry_ids) {
  if (const Intervals* i = p.intervals ? &*p.intervals : nullptr) {
    bool ok = (i->mode == "work" || i->mode == "watch") && i->work >= 1 && i->work <= 240 && i->short_ >= 1 &&
              i->short_ <= 120 && i->long_ >= 1 && i->long_ <= 120 && i->every >= 1 && i->every <= 12;
    if (!ok) return fail("Проверьте интервалы фокуса");
  }
  if (p.timer && !timer_sound(*p.timer)) return fail("Проверьте время фокуса");

  constexpr const char* kFocus = "Проверьте данные фокусировки";
  if (p.focus && !named(*p.focus)) return fail(kFocus);
  for (const Session& s : p.sessions) {
    // One set with the notes' entries: a session's id differs from theirs too.
    if (!not_blank(s.id) || !entry_ids.insert(s.id).second) return fail(kFocus);
    if (s.task && !named(*s.task)) return fail(kFocus);
  }
  return {};
}

}  // namespace sorvik::storage::rules
