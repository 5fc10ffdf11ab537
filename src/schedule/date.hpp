// Calendar days of the proleptic Gregorian calendar, years -9999 to 9999, and their texts.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik::schedule {

struct Date {
  int year = 1970;
  unsigned month = 1;  // 1 to 12
  unsigned day = 1;    // 1 to the month's length
  auto operator<=>(const Date&) const = default;
};

bool leap_year(int year);
unsigned month_length(int year, unsigned month);

// A text of exactly "YYYY-MM-DD" naming a real day of the years 0001 to 9999; none otherwise.
std::optional<Date> read_date(std::string_view text);

// "YYYY-MM-DD" with the year in four digits; a year outside 0 to 9999 with its sign.
std::string write_date(const Date& date);

// Days since 1970-01-01 (negative before).
std::int64_t day_number(const Date& date);
// None outside the years -9999 to 9999.
std::optional<Date> from_day_number(std::int64_t days);
std::optional<Date> add_days(const Date& date, std::int64_t days);

// 0 for Monday to 6 for Sunday.
unsigned weekday(const Date& date);

}  // namespace sorvik::schedule
