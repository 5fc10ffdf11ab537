#include "schedule/local_time.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "schedule/occurrence.hpp"

namespace sorvik::schedule {
namespace {

// Runs the test body under one time zone and puts the process's zone back afterwards.
class Zone {
 public:
  explicit Zone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~Zone() {
    if (saved_) setenv("TZ", saved_->c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// Seconds since 1970 of a UTC moment.
std::time_t utc(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  return timegm(&tm);
}

TEST(LocalMoment, FourDigitYearAndTwoDigitFields) {
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(local_moment(0), "1970-01-01T00:00");
  EXPECT_EQ(local_moment(1798191599), "2026-12-25T09:39");
  EXPECT_EQ(local_moment(-62135596800 + 59), "0001-01-01T00:00");
}

TEST(LocalMoment, MoscowHasNoSummerTime) {
  Zone zone("Europe/Moscow");
  EXPECT_EQ(local_moment(utc(2024, 1, 1, 0, 0)), "2024-01-01T03:00");
  EXPECT_EQ(local_moment(utc(2024, 7, 1, 20, 59)), "2024-07-01T23:59");
  EXPECT_EQ(local_moment(utc(2024, 12, 31, 21, 0)), "2025-01-01T00:00");
  EXPECT_EQ(local_moment(utc(2024, 3, 31, 1, 0)), "2024-03-31T04:00");
}

TEST(LocalMoment, BerlinAcrossTheClockChanges) {
  Zone zone("Europe/Berlin");
  // Spring: 02:00 CET becomes 03:00 CEST at 01:00 UTC; no local 02:xx that day.
  EXPECT_EQ(local_moment(utc(2024, 3, 31, 0, 59)), "2024-03-31T01:59");
  EXPECT_EQ(local_moment(utc(2024, 3, 31, 1, 0)), "2024-03-31T03:00");
  // Autumn: 03:00 CEST becomes 02:00 CET at 01:00 UTC; local 02:xx comes twice.
  EXPECT_EQ(local_moment(utc(2024, 10, 27, 0, 30)), "2024-10-27T02:30");
  EXPECT_EQ(local_moment(utc(2024, 10, 27, 1, 30)), "2024-10-27T02:30");
  EXPECT_EQ(local_moment(utc(2024, 1, 15, 11, 0)), "2024-01-15T12:00");
  EXPECT_EQ(local_moment(utc(2024, 7, 15, 11, 0)), "2024-07-15T13:00");
}

// Occurrences are counted in calendar days, so a change of the clocks neither skips nor repeats
// a day; a moment the clock jumps over is due as soon as the clock passes it.
TEST(LocalMoment, DailyReminderOverTheChangeDays) {
  Zone zone("Europe/Berlin");
  Recurrence daily = recurrence::Daily{1, std::nullopt};
  struct Case {
    std::time_t when;
    const char* current;
    const char* next;
  };
  const Case cases[] = {
      {utc(2024, 3, 31, 0, 59), "2024-03-30T02:30", "2024-03-31T02:30"},  // 01:59 local
      {utc(2024, 3, 31, 1, 0), "2024-03-31T02:30", "2024-04-01T02:30"},   // 03:00 local
      {utc(2024, 4, 1, 0, 29), "2024-03-31T02:30", "2024-04-01T02:30"},   // 02:29 CEST
      {utc(2024, 4, 1, 0, 30), "2024-04-01T02:30", "2024-04-02T02:30"},
      {utc(2024, 10, 27, 0, 29), "2024-10-26T02:30", "2024-10-27T02:30"},  // 02:29 CEST
      {utc(2024, 10, 27, 0, 30), "2024-10-27T02:30", "2024-10-28T02:30"},  // first 02:30
      {utc(2024, 10, 27, 1, 30), "2024-10-27T02:30", "2024-10-28T02:30"},  // second 02:30
      {utc(2024, 10, 28, 1, 30), "2024-10-28T02:30", "2024-10-29T02:30"},  // 02:30 CET
  };
  for (const Case& c : cases) {
    std::string now = local_moment(c.when);
    SCOPED_TRACE(now);
    auto r = next_occurrence(daily, "2024-03-01T02:30", now);
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->current, c.current);
    EXPECT_EQ(r->next, c.next);
  }
}

}  // namespace
}  // namespace sorvik::schedule
