// The local wall-clock moment as reminders compare it, through the system's time zone rules.
#pragma once

#include <ctime>
#include <string>

namespace sorvik::schedule {

// "YYYY-MM-DDTHH:MM" of `when` in the local time zone (TZ, else /etc/localtime), the year in four
// digits.
std::string local_moment(std::time_t when);

}  // namespace sorvik::schedule
