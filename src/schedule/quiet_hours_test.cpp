/*
 * Runs one table of quiet-hours settings and moments through in_quiet_hours, with a fresh Alerts
 * value for each row.
 */
#include "schedule/quiet_hours.hpp"

#include <gtest/gtest.h>

namespace sorvik::schedule {
namespace {

TEST(QuietHours, TimeOfDayAgainstTheRange) {
  struct Row {
    bool quiet;
    const char* from;
    const char* to;
    const char* moment;
    bool inside;
  };
  // The end is exclusive: 07:00 is already outside 22:00 to 07:00. Equal ends cover the whole day.
  // A moment without a usable time compares as empty text, which sorts before "07:00" and so falls
  // inside a range that wraps past midnight, but outside 09:00 to 17:00.
  const Row rows[] = {
      {true, "22:00", "07:00", "2025-01-01T23:30", true},
      {true, "22:00", "07:00", "2025-01-01T06:59", true},
      {true, "22:00", "07:00", "2025-01-01T07:00", false},
      {true, "22:00", "07:00", "2025-01-01T12:00", false},
      {true, "09:00", "17:00", "2025-01-01T09:00", true},
      {true, "09:00", "17:00", "2025-01-01T17:00", false},
      {true, "10:00", "10:00", "2025-01-01T03:00", true},
      {false, "00:00", "23:59", "2025-01-01T12:00", false},
      {true, "09:00", "17:00", "2025-01-01T", false},
      {true, "22:00", "07:00", "2025-01-01T", true},
      {true, "22:00", "07:00", "short", true},
      {true, "22:00", "07:00", "2025-01-01Ж23:30", true},
  };
  for (const Row& r : rows) {
    Alerts a;
    a.quiet = r.quiet;
    a.from = r.from;
    a.to = r.to;
    EXPECT_EQ(in_quiet_hours(r.moment, a), r.inside) << r.from << "-" << r.to << " " << r.moment;
  }
}

}  // namespace
}  // namespace sorvik::schedule
