/*
 * Tables of rules and moments that pin down when a repeat rule fits its reminder and which moments
 * are reported as due and next. The small builders at the top keep the rows short and make no
 * checks, so invalid rules can be written as easily as valid ones. Fit and stepping are tested
 * separately, because next_occurrence does not call check_reminder_repeat and must still give a
 * defined answer for rules that the check refuses. A last table covers malformed moments, which
 * produce an error instead of an occurrence.
 */
#include "schedule/occurrence.hpp"

#include <gtest/gtest.h>

namespace sorvik::schedule {
namespace {

using namespace recurrence;
using std::nullopt;

// Returns the Recurrence type, not Daily, so that rules of different kinds can share one table
// column. Without a second argument the series has no end date.
Recurrence daily(std::uint16_t step, std::optional<std::string> until = nullopt) { return Daily{step, until}; }
// The list is passed on in the order given, which lets rows hold unsorted, repeated or empty
// weekday lists.
Recurrence weekly(std::vector<std::uint8_t> days, std::optional<std::string> until = nullopt) {
  return Weekly{std::move(days), until};
}
Recurrence monthly(std::uint8_t anchor, std::optional<std::string> until = nullopt) { return Monthly{anchor, until}; }
// The arguments are the event's first date, the months between events and the days of advance
// notice. counter("2020-03-15", 12, 2) is a yearly event on 15 March whose reminder falls on 13
// March.
Recurrence counter(std::string anchor, std::uint8_t months, std::uint8_t lead) {
  return recurrence::Counter{std::move(anchor), months, lead};
}
Recurrence dates(std::vector<std::string> list) { return Dates{std::move(list)}; }

// Most refused rows break a single condition, so a wrong acceptance points to the check that let
// it through. weekly({4, 0}) contains the right weekday and fails on order alone, and monthly(15,
// "2024-04-14") fails because it ends a day before it starts.
TEST(CheckReminderRepeat, RuleFitsTheReminderDate) {
  struct Case {
    Recurrence rule;
    // Just the date part of a reminder's moment; the time plays no role in whether a rule fits.
    const char* date;
    bool fits;
  };
  // For counters the lead is added before comparing. 2024-02-29 plus 15 days is 2024-03-15, the
  // right day, so that row is refused solely for a lead above 14. 2020-03-12 plus 2 days is 03-14,
  // one day before the anchor, while 03-13 reaches it exactly. For short months the anchor day is
  // cut to the month's length: 2020-03-31 fits 2024-04-30, and 2020-02-29 fits 2023-02-28.
  const Case cases[] = {
      {daily(1), "2024-01-01", true},
      {daily(365), "2024-01-01", true},
      {daily(0), "2024-01-01", false},
      {daily(366), "2024-01-01", false},
      {daily(1), "2024-02-30", false},
      {daily(1), "2024-1-01", false},
      {daily(1, "2024-01-01"), "2024-01-01", true},  // ends on its own day
      {daily(1, "2023-12-31"), "2024-01-01", false},
      {daily(1, "2024-02-30"), "2024-01-01", false},
      {weekly({0, 4}), "2024-01-01", true},  // a Monday
      {weekly({0, 4}), "2024-01-02", false},
      {weekly({0, 4}), "2024-01-05", true},
      {weekly({4, 0}), "2024-01-01", false},
      {weekly({0, 0}), "2024-01-01", false},
      {weekly({0, 7}), "2024-01-01", false},
      {weekly({}), "2024-01-01", false},
      {weekly({6}), "2024-01-07", true},
      {monthly(31), "2024-02-29", true},
      {monthly(31), "2024-02-28", false},
      {monthly(31), "2023-02-28", true},
      {monthly(30), "2024-04-30", true},
      {monthly(15), "2024-04-15", true},
      {monthly(15), "2024-04-16", false},
      {monthly(0), "2024-04-01", false},
      {monthly(32), "2024-04-30", false},
      {monthly(15, "2024-04-14"), "2024-04-15", false},
      {counter("2020-03-15", 12, 2), "2024-03-13", true},
      {counter("2020-03-15", 12, 0), "2024-03-15", true},
      {counter("2020-03-15", 12, 2), "2024-03-15", false},
      {counter("2020-03-15", 12, 15), "2024-02-29", false},
      {counter("2020-03-15", 6, 2), "2024-03-13", false},
      {counter("2020-03-15", 1, 2), "2024-06-13", true},
      {counter("2020-03-15", 12, 2), "2020-03-12", false},  // before the event itself
      {counter("2020-03-15", 12, 2), "2020-03-13", true},
      {counter("2020-03-31", 1, 0), "2024-04-30", true},  // the month's last day
      {counter("2020-03-31", 1, 0), "2024-04-29", false},
      {counter("2020-02-29", 12, 0), "2023-02-28", true},
      {counter("2020-02-30", 12, 0), "2023-02-28", false},
      {dates({"2024-01-01", "2024-02-01"}), "2024-01-01", true},
      {dates({"2024-01-02", "2024-02-01"}), "2024-01-01", false},
      {dates({"2024-01-01", "2024-01-01"}), "2024-01-01", false},
      {dates({"2024-01-01", "2023-02-01"}), "2024-01-01", false},
      {dates({"2024-01-01", "2024-02-30"}), "2024-01-01", false},
      {dates({}), "2024-01-01", false},
  };
  for (const Case& c : cases) {
    // The rule number is the row's index from 0, found by pointer difference. That requires `c` to
    // be a reference into the table; with a copy the subtraction would be meaningless.
    SCOPED_TRACE(testing::Message() << c.date << " rule #" << (&c - cases));
    EXPECT_EQ(check_reminder_repeat(c.rule, c.date), c.fits);
  }
}

// Each row runs one rule from its start and compares both returned moments, so a row shows where
// the series stands and whether it goes on.
TEST(NextOccurrence, LatestDueAndFollowing) {
  struct Case {
    Recurrence rule;
    // The series' first moment, which is also the expected `current` when nothing is due yet or
    // the rule cannot advance.
    const char* at;
    const char* now;
    const char* current;
    // nullopt stands for a series that has ended.
    std::optional<std::string> next;
  };
  // Weekly rows exercise the jump and the walk together. From Monday 2024-01-01 to 2024-03-02 are
  // 61 days; 56 of them are skipped in whole weeks, reaching Monday 02-26, and one more step finds
  // Friday 03-01. With an empty weekday list the jump still happens but no step follows, hence
  // 02-26 and no next. In the counter row with lead 14, 2024-12-27 stands for the event on
  // 2025-01-10; the next event, on 02-10, gives 2025-01-27. An end date of 2024-03-30 stops the
  // monthly 31st at 02-29, since 03-31 lies past it.
  const Case cases[] = {
      // Every third day: just before and at the moment of the fourth occurrence.
      {daily(3), "2024-01-01T09:00", "2024-01-10T08:59", "2024-01-07T09:00", "2024-01-10T09:00"},
      {daily(3), "2024-01-01T09:00", "2024-01-10T09:00", "2024-01-10T09:00", "2024-01-13T09:00"},
      {daily(3), "2024-01-01T09:00", "2024-01-10T23:59", "2024-01-10T09:00", "2024-01-13T09:00"},
      {daily(1), "2024-02-28T09:00", "2024-02-29T10:00", "2024-02-29T09:00", "2024-03-01T09:00"},
      // Still in the future: its own moment is current.
      {daily(2), "2024-05-01T09:00", "2024-04-20T12:00", "2024-05-01T09:00", "2024-05-03T09:00"},
      {daily(2), "2024-05-01T09:00", "2024-05-01T08:00", "2024-05-01T09:00", "2024-05-03T09:00"},
      // An end date stops the series, the end day itself included.
      {daily(1, "2024-01-05"), "2024-01-01T09:00", "2024-01-04T10:00", "2024-01-04T09:00", "2024-01-05T09:00"},
      {daily(1, "2024-01-05"), "2024-01-01T09:00", "2024-01-05T10:00", "2024-01-05T09:00", nullopt},
      {daily(1, "2024-01-05"), "2024-01-01T09:00", "2024-03-01T10:00", "2024-01-05T09:00", nullopt},
      {daily(3, "2024-01-05"), "2024-01-01T09:00", "2024-01-02T10:00", "2024-01-01T09:00", "2024-01-04T09:00"},
      {daily(3, "2024-01-05"), "2024-01-01T09:00", "2024-01-04T10:00", "2024-01-04T09:00", nullopt},
      {daily(1, "2024-13-01"), "2024-01-01T09:00", "2024-01-04T10:00", "2024-01-04T09:00", "2024-01-05T09:00"},
      // A zero step never moves on.
      {daily(0), "2024-01-01T09:00", "2024-01-04T10:00", "2024-01-01T09:00", nullopt},
      // Mondays and Fridays.
      {weekly({0, 4}), "2024-01-01T09:00", "2024-01-03T12:00", "2024-01-01T09:00", "2024-01-05T09:00"},
      {weekly({0, 4}), "2024-01-01T09:00", "2024-01-05T09:00", "2024-01-05T09:00", "2024-01-08T09:00"},
      {weekly({0, 4}), "2024-01-01T09:00", "2024-03-01T09:00", "2024-03-01T09:00", "2024-03-04T09:00"},
      {weekly({0, 4}), "2024-01-01T09:00", "2024-03-02T09:00", "2024-03-01T09:00", "2024-03-04T09:00"},
      {weekly({}), "2024-01-01T09:00", "2024-03-02T09:00", "2024-02-26T09:00", nullopt},  // still in step
      {weekly({0}, "2024-01-14"), "2024-01-01T09:00", "2024-01-09T09:00", "2024-01-08T09:00", nullopt},
      // The 31st through the short months of a leap year.
      {monthly(31), "2024-01-31T08:00", "2024-02-01T00:00", "2024-01-31T08:00", "2024-02-29T08:00"},
      {monthly(31), "2024-01-31T08:00", "2024-02-29T08:00", "2024-02-29T08:00", "2024-03-31T08:00"},
      {monthly(31), "2024-01-31T08:00", "2024-03-31T08:00", "2024-03-31T08:00", "2024-04-30T08:00"},
      {monthly(31), "2024-01-31T08:00", "2024-04-30T07:59", "2024-03-31T08:00", "2024-04-30T08:00"},
      {monthly(31), "2023-01-31T08:00", "2023-02-28T09:00", "2023-02-28T08:00", "2023-03-31T08:00"},
      {monthly(15), "2024-11-15T08:00", "2024-12-20T08:00", "2024-12-15T08:00", "2025-01-15T08:00"},
      {monthly(31, "2024-03-30"), "2024-01-31T08:00", "2024-03-31T08:00", "2024-02-29T08:00", nullopt},
      {monthly(0), "2024-01-31T08:00", "2024-03-31T08:00", "2024-01-31T08:00", nullopt},
      // A yearly counter two days ahead, and a monthly one.
      {counter("2020-03-15", 12, 2), "2024-03-13T10:00", "2024-03-13T10:00", "2024-03-13T10:00", "2025-03-13T10:00"},
      {counter("2020-03-15", 12, 2), "2024-03-13T10:00", "2026-01-01T10:00", "2025-03-13T10:00", "2026-03-13T10:00"},
      {counter("2020-02-29", 12, 0), "2024-02-29T10:00", "2024-03-01T10:00", "2024-02-29T10:00", "2025-02-28T10:00"},
      {counter("2020-02-29", 12, 0), "2024-02-29T10:00", "2027-03-01T10:00", "2027-02-28T10:00", "2028-02-29T10:00"},
      {counter("2020-03-31", 1, 1), "2024-03-30T10:00", "2024-04-01T10:00", "2024-03-30T10:00", "2024-04-29T10:00"},
      {counter("2020-01-10", 1, 14), "2024-12-27T10:00", "2024-12-28T10:00", "2024-12-27T10:00", "2025-01-27T10:00"},
      {counter("2020-03-15", 6, 2), "2024-03-13T10:00", "2025-01-01T10:00", "2024-03-13T10:00", nullopt},
      {counter("bad", 12, 2), "2024-03-13T10:00", "2025-01-01T10:00", "2024-03-13T10:00", nullopt},
      // A list of dates: the last one due has no successor.
      {dates({"2024-01-01", "2024-02-10", "2024-03-05"}), "2024-01-01T07:00", "2024-02-10T06:59", "2024-01-01T07:00",
       "2024-02-10T07:00"},
      {dates({"2024-01-01", "2024-02-10", "2024-03-05"}), "2024-01-01T07:00", "2024-02-10T07:00", "2024-02-10T07:00",
       "2024-03-05T07:00"},
      {dates({"2024-01-01", "2024-02-10", "2024-03-05"}), "2024-01-01T07:00", "2024-12-01T07:00", "2024-03-05T07:00",
       nullopt},
      {dates({"2024-01-01", "2024-02-10"}), "2024-01-01T07:00", "2023-12-01T07:00", "2024-01-01T07:00",
       "2024-02-10T07:00"},
      {dates({"2024-01-01", "2024-02-30"}), "2024-01-01T07:00", "2024-02-01T07:00", "2024-01-01T07:00", nullopt},
      // The time part is kept as written and compared as text.
      {daily(1), "2024-01-01T9:00", "2024-01-02T10:00", "2024-01-01T9:00", "2024-01-02T9:00"},  // "10:00" < "9:00"
      {daily(1), "2024-01-01T09:00", "2024-01-02T", "2024-01-01T09:00", "2024-01-02T09:00"},
      {daily(1), "2024-01-01T", "2024-01-02T", "2024-01-02T", "2024-01-03T"},
      // The series runs out at the end of the calendar.
      {daily(365), "9999-01-01T10:00", "9999-06-01T10:00", "9999-01-01T10:00", nullopt},
      {monthly(1), "9999-12-01T10:00", "9999-12-02T10:00", "9999-12-01T10:00", nullopt},
      // The day before the first day of the years 1 to 9999 is still a day.
      {daily(1), "0001-01-01T10:00", "0001-01-01T09:00", "0001-01-01T10:00", "0001-01-02T10:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << " at " << c.now << " rule #" << (&c - cases));
    auto r = next_occurrence(c.rule, c.at, c.now);
    // Stops the test before an empty result is dereferenced below, and prints the error text as
    // the reason. Rows after a failing one are not run.
    ASSERT_TRUE(r.has_value()) << r.error();
    EXPECT_EQ(r->current, c.current);
    EXPECT_EQ(r->next, c.next);
  }
}

// The checks run in a fixed order: the reminder's separator, its date, then the separator and date
// of the current moment. The first one that fails decides the message.
TEST(NextOccurrence, RefusesMomentsWithoutDateOrTime) {
  // "2024-01-01" has no 'T' and fails on the time, while "T09:00" has one but an empty date part.
  // The messages are compared in full, so rewording one in next_occurrence requires the same
  // change here.
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"2024-01-01 09:00", "2024-01-02T10:00", "Неверное время повтора"},
      {"2024-01-01", "2024-01-02T10:00", "Неверное время повтора"},
      {"2024-02-30T09:00", "2024-01-02T10:00", "Неверная дата повтора"},
      {"T09:00", "2024-01-02T10:00", "Неверная дата повтора"},
      {"2024-01-01T09:00", "2024-01-02 10:00", "Неверное системное время"},
      {"2024-01-01T09:00", "", "Неверное системное время"},
      {"2024-01-01T09:00", "2024-13-02T10:00", "Неверная системная дата"},
      {"x", "y", "Неверное время повтора"},  // the reminder's moment is looked at first
  };
  for (const auto& [at, now, message] : cases) {
    // A plain daily rule is used throughout, so a refusal can come from the two moments alone.
    auto r = next_occurrence(daily(1), at, now);
    // An error must be present before error() is read on the next line.
    ASSERT_FALSE(r.has_value()) << at << " / " << now;
    EXPECT_EQ(r.error(), message);
  }
}

}  // namespace
}  // namespace sorvik::schedule
