/*
 * Pins the calendar functions to fixed examples and then checks them against each other. The text
 * tests cover reading and writing separately, the day number tests compare known values in both
 * directions and walk through four centuries, and the last test probes both ends of the range.
 */
#include "schedule/date.hpp"

#include <gtest/gtest.h>

namespace sorvik::schedule {
namespace {

TEST(ReadDate, AcceptsOnlyRealDaysOfTheYearsOneTo9999) {
  // The rejected texts fail at different steps: "2024-1-01" on its length, "2024/01/01" on its
  // separators, "+024-01-01" on the digit test and "0000-01-01" on the year.
  const std::pair<const char*, bool> cases[] = {
      {"2024-02-29", true},   {"2000-02-29", true},  {"2023-02-29", false}, {"1900-02-29", false},
      {"2024-04-30", true},   {"2024-04-31", false}, {"2024-12-31", true},  {"2024-13-01", false},
      {"2024-00-10", false},  {"2024-01-00", false}, {"0000-01-01", false}, {"0001-01-01", true},
      {"9999-12-31", true},   {"2024-1-01", false},  {"2024-01-1", false},  {"2024-01-01T00:00", false},
      {"2024/01/01", false},  {"+024-01-01", false}, {"2024-0a-01", false}, {"", false},
      {" 2024-01-01", false},
  };
  for (auto [text, ok] : cases) EXPECT_EQ(read_date(text).has_value(), ok) << text;
  EXPECT_EQ(read_date("2024-03-07"), (Date{2024, 3, 7}));
}

TEST(Dates, WrittenWithFourDigitYearsAndSigns) {
  // Years 0 and below are built directly as Date values, because read_date would not accept their
  // texts.
  const std::pair<Date, const char*> cases[] = {
      {{2025, 3, 7}, "2025-03-07"}, {{1, 1, 1}, "0001-01-01"},      {{0, 12, 31}, "0000-12-31"},
      {{-1, 1, 1}, "-0001-01-01"},  {{-9999, 1, 1}, "-9999-01-01"}, {{9999, 12, 31}, "9999-12-31"},
  };
  for (const auto& [date, text] : cases) EXPECT_EQ(write_date(date), text);
}

TEST(Dates, DayNumbersAndWeekdays) {
  struct Case {
    Date date;
    std::int64_t number;
    unsigned weekday;
  };
  // 0000-03-01 opens a 400-year era: its era and day of era are both 0, which leaves just the
  // offset -719468.
  const Case cases[] = {
      {{1970, 1, 1}, 0, 3},     {{2024, 1, 1}, 19723, 0},     {{2024, 2, 29}, 19782, 3},
      {{2000, 3, 1}, 11017, 2}, {{1969, 12, 31}, -1, 2},      {{1, 1, 1}, -719162, 0},
      {{0, 3, 1}, -719468, 2},  {{9999, 12, 31}, 2932896, 4}, {{1600, 2, 29}, -135081, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(write_date(c.date));
    EXPECT_EQ(day_number(c.date), c.number);
    EXPECT_EQ(weekday(c.date), c.weekday);
    EXPECT_EQ(from_day_number(c.number), c.date);
  }
  // Every day of four centuries maps back to itself and follows its predecessor.
  Date d{1600, 1, 1};
  // The expected date is stepped by month_length alone, independently of the day count, so an
  // error in either shows up. ASSERT ends the walk at the first mismatch.
  for (std::int64_t n = day_number(d); n < day_number(Date{2000, 1, 1}); ++n) {
    auto back = from_day_number(n);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(day_number(*back), n);
    ASSERT_EQ(*back, d);
    d.day++;
    if (d.day > month_length(d.year, d.month)) {
      d.day = 1;
      if (++d.month > 12) {
        d.month = 1;
        ++d.year;
      }
    }
  }
}

TEST(Dates, ArithmeticStaysInsideTheRange) {
  EXPECT_EQ(add_days(Date{2024, 2, 28}, 1), (Date{2024, 2, 29}));
  EXPECT_EQ(add_days(Date{2023, 2, 28}, 1), (Date{2023, 3, 1}));
  EXPECT_EQ(add_days(Date{2024, 12, 31}, 1), (Date{2025, 1, 1}));
  EXPECT_EQ(add_days(Date{1, 1, 1}, -1), (Date{0, 12, 31}));
  EXPECT_EQ(add_days(Date{9999, 12, 31}, 0), (Date{9999, 12, 31}));
  EXPECT_FALSE(add_days(Date{9999, 12, 31}, 1).has_value());
  EXPECT_EQ(add_days(Date{-9999, 1, 1}, 0), (Date{-9999, 1, 1}));
  EXPECT_FALSE(add_days(Date{-9999, 1, 1}, -1).has_value());
  // Must be refused before the addition, which would overflow a signed integer.
  EXPECT_FALSE(add_days(Date{2024, 1, 1}, INT64_MAX).has_value());
  EXPECT_EQ(month_length(2024, 2), 29u);
  // 2100 divides by 100 but not by 400, so it has no leap day; 2000 does.
  EXPECT_EQ(month_length(2100, 2), 28u);
  EXPECT_EQ(month_length(2000, 2), 29u);
  EXPECT_EQ(month_length(2024, 11), 30u);
}

}  // namespace
}  // namespace sorvik::schedule
