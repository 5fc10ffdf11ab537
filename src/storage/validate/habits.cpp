/*
 * Accepts or refuses a whole list of habits with one shared sentence, so the answer doesn't tell
 * which habit is at fault. Each habit is checked for identity, kind and colour first, then for its
 * plans, pauses and day log. The set of ids spans the whole call and views strings owned by the
 * habits. The log check relies on the plan checks before it: the plans must be non-empty and
 * ascending for the first one's date to bound the marks.
 */
#include "storage/validate/habits.hpp"

#include <cmath>
#include <unordered_set>

#include "storage/validate/checks.hpp"

namespace sorvik::storage {
namespace {

constexpr double kMaxAmount = 99'999'999;

bool whole(double v) { return std::floor(v) == v; }

bool goal_fits(std::string_view kind, double goal) {
  // Negating the whole range test refuses NaN too, since NaN fails both comparisons.
  if (!(goal >= 0 && goal <= kMaxAmount)) return false;
  if (kind == "check" || kind == "avoid") return goal == 1;
  if (kind == "count" || kind == "minutes") return goal > 0;
  if (kind == "steps") return whole(goal);
  return true;  // "limit"
}

bool value_fits(std::string_view kind, double value) {
  if (!(value >= 0 && value <= kMaxAmount)) return false;
  if (kind == "check" || kind == "avoid") return value == 0 || value == 1;
  if (kind == "steps") return whole(value);
  return true;
}

bool plan_sound(const Habit& h, const HabitPlan& p) {
  // The dates are compared as text, which agrees with calendar order for zero-padded
  // year-month-day strings.
  if (!parse_date(p.from) || !parse_date(p.anchor) || p.anchor > p.from) return false;
  if (!goal_fits(h.kind, p.goal) || p.step < 1 || p.step > 365 || p.days.empty()) return false;
  // Days run from 0 to 6 and strictly ascend, so {0, 6} passes while {1, 1} and {6, 0} fail.
  for (std::size_t i = 0; i < p.days.size(); ++i)
    if (p.days[i] > 6 || (i > 0 && p.days[i - 1] >= p.days[i])) return false;
  return true;
}

bool pauses_sound(const std::vector<Pause>& pauses) {
  for (const Pause& p : pauses) {
    if (!parse_date(p.from)) return false;
    if (p.until && (!parse_date(*p.until) || !(p.from < *p.until))) return false;
    if (p.time && !p.time->empty() && !clock_time(*p.time)) return false;
  }
  // In time order, and only the last may still be open.
  for (std::size_t i = 0; i + 1 < pauses.size(); ++i)
    if (!pauses[i].until || *pauses[i].until > pauses[i + 1].from) return false;
  return true;
}

bool habit_sound(const Habit& h, std::unordered_set<std::string_view>& ids) {
  if (!not_blank(h.id) || !ids.insert(h.id).second || !not_blank(h.name)) return false;
  const std::string& k = h.kind;
  if (k != "check" && k != "avoid" && k != "count" && k != "limit" && k != "steps" && k != "minutes") return false;
  const std::string& c = h.color;
  if (c != "green" && c != "cyan" && c != "lav" && c != "gold" && c != "pink" && c != "red") return false;
  if (h.plans.empty()) return false;
  for (std::size_t i = 0; i + 1 < h.plans.size(); ++i)
    if (!(h.plans[i].from < h.plans[i + 1].from)) return false;
  for (const HabitPlan& p : h.plans)
    if (!plan_sound(h, p)) return false;
  if (!pauses_sound(h.pauses)) return false;
  for (const auto& [day, mark] : h.log) {
    if (!parse_date(day) || day < h.plans.front().from) return false;
    // A mark is either skipped or has a value. Equal flags mean both or neither, and both cases
    // are refused.
    if (mark.value.has_value() == mark.skip) return false;
    if (mark.value && !value_fits(k, *mark.value)) return false;
  }
  return true;
}

}  // namespace

Result<void> validate_habits(const std::vector<Habit>& habits) {
  std::unordered_set<std::string_view> ids;
  for (const Habit& h : habits)
    if (!habit_sound(h, ids)) return sorvik::unexpected(std::string("Проверьте расписание и отметки привычек."));
  return {};
}

}  // namespace sorvik::storage
