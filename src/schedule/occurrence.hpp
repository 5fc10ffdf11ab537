// When a repeating personal reminder is due: whether its rule fits its own date, and which of its
// moments is the latest due by now and which comes next.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "records/recurrence.hpp"

namespace sorvik::schedule {

// Whether `rule` fits a reminder whose `at` has the date part `date`.
bool check_reminder_repeat(const Recurrence& rule, std::string_view date);

// Both moments are the date, "T" and the time part of the reminder's `at`, unchanged.
struct Occurrence {
  std::string current;              // the latest moment due by now, or the first when none is
  std::optional<std::string> next;  // the first moment after now; none when the series has ended
  bool operator==(const Occurrence&) const = default;
};

// `at` is the reminder's moment and `now` the current local moment, both "date T time".
Result<Occurrence> next_occurrence(const Recurrence& rule, std::string_view at, std::string_view now);

}  // namespace sorvik::schedule
