/*
 * Writes a time as local date and minute, in the "date T time" form that next_occurrence takes; a
 * time that localtime_r cannot convert gives an empty string.
 */
#include "schedule/local_time.hpp"

#include "schedule/date.hpp"

namespace sorvik::schedule {

std::string local_moment(std::time_t when) {
  std::tm tm{};
  if (!localtime_r(&when, &tm)) return {};
  std::string out =
      write_date(Date{tm.tm_year + 1900, static_cast<unsigned>(tm.tm_mon + 1), static_cast<unsigned>(tm.tm_mday)});
  auto two = [&](int n) {
    out += static_cast<char>('0' + n / 10);
    out += static_cast<char>('0' + n % 10);
  };
  out += 'T';
  two(tm.tm_hour);
  out += ':';
  two(tm.tm_min);
  return out;
}

}  // namespace sorvik::schedule
