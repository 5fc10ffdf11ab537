/*
 * Decides whether a repeat rule fits its reminder's date and finds the latest due and the next
 * moment of a series. next_occurrence turns the current moment into the last day that may count as
 * due, jumps close to it where the rule allows, and then steps with following() until the next day
 * lies beyond it. Dates drive the stepping, while the time part is compared as text and copied
 * unchanged. Rules that check_reminder_repeat would reject can still be passed to next_occurrence,
 * so following() ends the series for those it cannot advance.
 */
#include "schedule/occurrence.hpp"

#include <algorithm>
#include <variant>

#include "schedule/date.hpp"

namespace sorvik::schedule {
namespace {

using namespace recurrence;

// The optional end of a Daily, Weekly or Monthly rule; Counter and Dates have none.
const std::optional<std::string>* until_of(const Recurrence& rule) {
  if (auto* r = std::get_if<Daily>(&rule)) return &r->until;
  if (auto* r = std::get_if<Weekly>(&rule)) return &r->until;
  if (auto* r = std::get_if<Monthly>(&rule)) return &r->until;
  return nullptr;
}

// An empty list passes here; check_reminder_repeat turns it down because the reminder's weekday is
// not found in it.
bool strictly_ascending_weekdays(const std::vector<std::uint8_t>& days) {
  for (std::size_t i = 0; i < days.size(); ++i) {
    if (days[i] > 6) return false;
    if (i > 0 && days[i - 1] >= days[i]) return false;
  }
  return true;
}

// `day` is the rule's wanted day, not the day of `from`, so a short month does not shorten later
// ones: with 31, 2024-01-31 leads to 02-29 and then to 03-31.
std::optional<Date> next_month_day(const Date& from, unsigned day) {
  int year = from.year;
  unsigned month = from.month + 1;
  if (month > 12) {
    month = 1;
    ++year;
  }
  if (year > 9999) return std::nullopt;
  return Date{year, month, std::min(day, month_length(year, month))};
}

// The occurrence after `o`, or none.
std::optional<Date> following(const Recurrence& rule, const Date& o) {
  if (auto* r = std::get_if<Daily>(&rule)) {
    if (r->step == 0) return std::nullopt;  // would never move on
    return add_days(o, r->step);
  }
  if (auto* r = std::get_if<Weekly>(&rule)) {
    unsigned c = weekday(o);
    // Starts at 1 to leave the current day and runs to 7 so that a rule with a single weekday
    // finds it again a week later.
    for (unsigned k = 1; k <= 7; ++k)
      if (std::find(r->days.begin(), r->days.end(), (c + k) % 7) != r->days.end()) return add_days(o, k);
    return std::nullopt;
  }
  if (auto* r = std::get_if<Monthly>(&rule)) {
    if (r->anchor == 0) return std::nullopt;
    return next_month_day(o, r->anchor);
  }
  if (auto* r = std::get_if<recurrence::Counter>(&rule)) {
    auto a = read_date(r->anchor);
    if (!a) return std::nullopt;
    // The reminder falls `lead` days before the counted event, so the step is made from event to
    // event and the lead taken off again. With anchor 2020-03-15, 12 months and lead 2, 2024-03-13
    // becomes 03-15, then 2025-03-15, then 2025-03-13.
    auto e = add_days(o, r->lead);
    if (!e) return std::nullopt;
    std::optional<Date> target;
    if (r->months == 12) {
      if (e->year + 1 > 9999) return std::nullopt;
      target = Date{e->year + 1, e->month, std::min(a->day, month_length(e->year + 1, e->month))};
    } else if (r->months == 1) {
      target = next_month_day(*e, a->day);
    } else {
      return std::nullopt;  // only monthly and yearly counters exist
    }
    if (!target) return std::nullopt;
    return add_days(*target, -static_cast<std::int64_t>(r->lead));
  }
  const auto& dates = std::get<Dates>(rule).dates;
  std::string after = write_date(o);
  // Dates written as YYYY-MM-DD sort as text in calendar order, so the search needs no parsing.
  auto it = std::upper_bound(dates.begin(), dates.end(), after);
  if (it == dates.end() || !(after < *it)) return std::nullopt;  // also ends an unsorted list
  return read_date(*it);
}

}  // namespace

bool check_reminder_repeat(const Recurrence& rule, std::string_view date) {
  auto d = read_date(date);
  if (!d) return false;
  bool fits = std::visit(
      [&](const auto& r) -> bool {
        using R = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<R, Daily>) {
          return r.step >= 1 && r.step <= 365;
        } else if constexpr (std::is_same_v<R, Weekly>) {
          return std::find(r.days.begin(), r.days.end(), weekday(*d)) != r.days.end() &&
                 strictly_ascending_weekdays(r.days);
        } else if constexpr (std::is_same_v<R, Monthly>) {
          // The 31st fits 2024-02-29, the last day of a short month, but not 2024-02-28.
          return r.anchor >= 1 && r.anchor <= 31 &&
                 d->day == std::min<unsigned>(r.anchor, month_length(d->year, d->month));
        } else if constexpr (std::is_same_v<R, recurrence::Counter>) {
          auto a = read_date(r.anchor);
          if (!a || r.lead > 14 || (r.months != 1 && r.months != 12)) return false;
          auto e = add_days(*d, r.lead);
          // The counted event may fall on the anchor day itself but not before it.
          if (!e || *e < *a) return false;
          if (r.months == 12 && e->month != a->month) return false;
          return e->day == std::min(a->day, month_length(e->year, e->month));
        } else {
          if (r.dates.empty() || r.dates.front() != date) return false;
          for (std::size_t i = 0; i < r.dates.size(); ++i) {
            if (!read_date(r.dates[i])) return false;
            if (i > 0 && !(r.dates[i - 1] < r.dates[i])) return false;
          }
          return true;
        }
      },
      rule);
  if (!fits) return false;
  if (auto* until = until_of(rule); until && *until) {
    // Both texts have passed read_date by the time they are compared, so text order is date order;
    // an end on the reminder's own day is accepted.
    if (!read_date(**until) || std::string_view(**until) < date) return false;
  }
  return true;
}

Result<Occurrence> next_occurrence(const Recurrence& rule, std::string_view at, std::string_view now) {
  auto t = at.find('T');
  if (t == std::string_view::npos) return sorvik::unexpected(std::string("Неверное время повтора"));
  auto start = read_date(at.substr(0, t));
  if (!start) return sorvik::unexpected(std::string("Неверная дата повтора"));
  std::string_view time = at.substr(t + 1);

  auto nt = now.find('T');
  if (nt == std::string_view::npos) return sorvik::unexpected(std::string("Неверное системное время"));
  auto today = read_date(now.substr(0, nt));
  if (!today) return sorvik::unexpected(std::string("Неверная системная дата"));

  // The last day on which an occurrence at `time` is already due.
  Date limit = *today;
  // An occurrence later today is not due yet, so the limit moves back a day.
  if (now.substr(nt + 1) < time) {
    auto before = add_days(*today, -1);
    if (!before) return sorvik::unexpected(std::string("Неверная дата"));
    limit = *before;
  }
  std::optional<Date> until;
  // An end date that cannot be read leaves the series without an end.
  if (auto* u = until_of(rule); u && *u) until = read_date(**u);
  if (until && *until < limit) limit = *until;

  Date o = *start;
  std::int64_t step = 0;
  if (auto* r = std::get_if<Daily>(&rule)) step = r->step;
  if (std::holds_alternative<Weekly>(rule)) step = 7;
  // Skips whole steps at once instead of walking through years of days. Step 3 from 2024-01-01
  // with limit 2024-01-12 gives v = 11 and a move of 9 days, to 01-10. Weekly rules move by 7 to
  // keep their weekday, and the loop below covers the rest.
  if (step != 0) {
    std::int64_t v = day_number(limit) - day_number(o);
    if (v > 0) {
      if (auto moved = add_days(o, v - v % step)) o = *moved;
    }
  }
  if (auto* r = std::get_if<Dates>(&rule)) {
    std::string last = write_date(limit);
    // Searching from the back finds the latest listed date within the limit; if there is none, the
    // start stays current.
    for (auto it = r->dates.rbegin(); it != r->dates.rend(); ++it) {
      if (*it <= last) {
        if (auto d = read_date(*it)) o = *d;
        break;
      }
    }
  }

  auto moment = [&](const Date& d) {
    std::string s = write_date(d);
    s += 'T';
    s += time;
    return s;
  };
  // Ends because following() gives either a later day or none. A start beyond the limit returns on
  // the first pass with itself as current.
  for (;;) {
    auto n = following(rule, o);
    if (n && until && *until < *n) n.reset();
    if (!n) return Occurrence{moment(o), std::nullopt};
    if (*n > limit) return Occurrence{moment(o), moment(*n)};
    o = *n;
  }
}

}  // namespace sorvik::schedule
