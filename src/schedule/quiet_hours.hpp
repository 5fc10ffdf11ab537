// Whether reminders keep quiet at a moment.
#pragma once

#include <string_view>

#include "records/design.hpp"

namespace sorvik::schedule {

// Whether the time of day of a moment (the part after "YYYY-MM-DDT") lies in the quiet hours.
bool in_quiet_hours(std::string_view moment, const Alerts& alerts);

}  // namespace sorvik::schedule
