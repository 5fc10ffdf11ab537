/*
 * Turns dates into text and back, and into a running day count that makes adding days and finding
 * weekdays plain integer arithmetic. add_days goes through day_number and then from_day_number,
 * whose range check makes a result past either end of the calendar come back empty. read_date
 * takes a narrower range than the rest, so write_date can produce texts that it refuses, such as
 * those of year 0 or with a sign.
 */
#include "schedule/date.hpp"

#include <algorithm>
#include <charconv>

namespace sorvik::schedule {
namespace {

constexpr int kFirstYear = -9999;
constexpr int kLastYear = 9999;

bool digits(std::string_view s) {
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// Expects characters that already passed digits(); read_date hands over at most four, so the sum
// cannot overflow.
unsigned number(std::string_view s) {
  unsigned n = 0;
  for (char c : s) n = n * 10 + static_cast<unsigned>(c - '0');
  return n;
}

}  // namespace

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned month_length(int year, unsigned month) {
  static constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && leap_year(year)) return 29;
  return month >= 1 && month <= 12 ? lengths[month - 1] : 0;
}

std::optional<Date> read_date(std::string_view text) {
  // The length test comes first so that positions 4 and 7 exist.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  auto y = text.substr(0, 4), m = text.substr(5, 2), d = text.substr(8, 2);
  if (!digits(y) || !digits(m) || !digits(d)) return std::nullopt;
  Date date{static_cast<int>(number(y)), number(m), number(d)};
  if (date.year == 0 || date.month < 1 || date.month > 12) return std::nullopt;
  if (date.day < 1 || date.day > month_length(date.year, date.month)) return std::nullopt;
  return date;
}

std::string write_date(const Date& date) {
  std::string out;
  int year = date.year;
  if (year < 0) out += '-';
  else if (year > 9999) out += '+';
  unsigned y = static_cast<unsigned>(year < 0 ? -year : year);
  char buf[16];
  auto end = std::to_chars(buf, buf + sizeof buf, y).ptr;
  // Year 33 gives two characters and so two zeros; a year of five digits gets none.
  out.append(static_cast<std::size_t>(4 - std::min<long>(4, end - buf)), '0');
  out.append(buf, end);
  out += '-';
  out += static_cast<char>('0' + date.month / 10);
  out += static_cast<char>('0' + date.month % 10);
  out += '-';
  out += static_cast<char>('0' + date.day / 10);
  out += static_cast<char>('0' + date.day % 10);
  return out;
}

// Day counts after H. Hinnant's civil calendar algorithms, in 400-year eras.
std::int64_t day_number(const Date& date) {
  // Years are counted from March, which puts the leap day last: 2024-02-29 has y = 2023 and doy =
  // 337 + 28 = 365.
  std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  // Division truncates toward zero, so negative years are shifted first: y = -1 gives era -1 and
  // yoe 399, not era 0 and yoe -1.
  std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  std::int64_t yoe = y - era * 400;
  std::int64_t m = date.month;
  std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + date.day - 1;
  std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::optional<Date> from_day_number(std::int64_t days) {
  static const std::int64_t first = day_number(Date{kFirstYear, 1, 1});
  static const std::int64_t last = day_number(Date{kLastYear, 12, 31});
  if (days < first || days > last) return std::nullopt;
  std::int64_t z = days + 719468;
  std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  std::int64_t doe = z - era * 146097;
  // Leap days are taken out before dividing: doe 1460, the leap day closing the fourth year, gives
  // 1459 / 365 = 3 instead of 4.
  std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  std::int64_t mp = (5 * doy + 2) / 153;
  auto d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  auto m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  auto y = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
  return Date{y, m, d};
}

std::optional<Date> add_days(const Date& date, std::int64_t days) {
  // Keeps the sum below from overflowing; the whole calendar spans about 7.3 million days, so no
  // reachable date is lost.
  if (days > 10'000'000 || days < -10'000'000) return std::nullopt;
  return from_day_number(day_number(date) + days);
}

unsigned weekday(const Date& date) {
  // 1970-01-01 was a Thursday (3).
  std::int64_t n = (day_number(date) + 3) % 7;
  return static_cast<unsigned>(n < 0 ? n + 7 : n);
}

}  // namespace sorvik::schedule
