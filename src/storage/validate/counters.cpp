/*
 * Walks the event counters once and refuses the whole list at the first unsound one, with one
 * message for every cause.
 */
#include "storage/validate/checks.hpp"
#include "storage/validate/rules.hpp"

namespace sorvik::storage::rules {

Result<void> counters(const std::vector<Counter>& counters) {
  Ids ids;
  for (const Counter& c : counters) {
    // Dates of fixed width sort as text in calendar order, so "2025-09-30" < "2025-10-01" holds. A
    // start must come strictly before the day; an empty start or time is accepted.
    bool ok =
        not_blank(c.id) && c.id.find('/') == std::string::npos && ids.insert(c.id).second && not_blank(c.name) &&
        parse_date(c.day) && (c.time.empty() || clock_time(c.time)) &&
        (c.start.empty() || (parse_date(c.start) && c.start < c.day)) && (c.mode == "until" || c.mode == "since") &&
        (c.repeat == "month" || c.repeat == "once" || c.repeat == "year") &&
        (c.unit == "minutes" || c.unit == "hours" || c.unit == "days" || c.unit == "weeks" || c.unit == "clock") &&
        strict_colour(c.color) && non_empty(c.icon) && (!c.cover || is_jpeg_data_url(*c.cover));
    if (!ok) return fail("Проверьте даты и оформление счётчиков событий.");
  }
  return {};
}

}  // namespace sorvik::storage::rules
