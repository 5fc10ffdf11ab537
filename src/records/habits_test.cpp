/*
 * Pins how habits and their nested plans, pauses and marks are read from JSON and written back.
 * Whole habits are built from a shared opening text plus the members under test, while the nested
 * records are also read alone so that their messages can be checked with short inputs. The last
 * test follows one full habit from text to value and back, covering day order, repeated days and
 * omitted fields, and ends with a number that JSON cannot express.
 */
#include "records/habits.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;

// Ends in a comma, so whatever is appended must begin with a member and close the object. Its
// length shifts the columns expected below.
constexpr const char* head = R"({"id":"h","name":"Бег","group":"","kind":"check","unit":"","color":"green",)";

// Columns count bytes, not letters: the name takes 6 bytes for its 3 Cyrillic letters, so the
// opening text is 78 bytes, the two empty lists bring it to 100 and the closing brace stands at
// 101.
TEST(PersHabits, HabitForms) {
  const std::string h = head;
  expect_cases<Habit>({
      {h + R"("plans":[],"pauses":[],"log":{}})", "ok"},
      {h + R"("plans":[],"pauses":[]})", "missing field `log` at line 1 column 101"},
      {R"({"id":"h","group":""})", "missing field `name` at line 1 column 21"},
      {h + R"("plans":[],"pauses":[],"log":[]})", "invalid type: sequence, expected a map at line 1 column 107"},
      {h + R"("plans":null,"pauses":[],"log":{}})", "invalid type: null, expected a sequence at line 1 column 90"},
      {h + R"("plans":[],"pauses":[],"log":{},"streak":1})",
       "unknown field `streak`, expected one of `id`, `name`, `group`, `kind`, `unit`, `color`, `plans`, `pauses`, "
       "`log` at line 1 column 118"},
      {R"(["h","n","","check","","green",[],[]])",
       "invalid length 8, expected struct Habit with 9 elements at line 1 column 37"},
      {R"(["h","n","","check","","green",[],[],{"2025-01-01":{"skip":true,"note":""}}])", "ok"},
  });
}

// Reading stops at the first error, so `{"step":70000}` reports the range and not the missing
// `from`.
TEST(PersHabits, PlanPauseAndMarkForms) {
  // The integer widths set the limits: 256 is one too many for a u8 and 70000 exceeds the u16
  // maximum of 65535. Weekday 7 and step 0 fit their types and are accepted here.
  expect_cases<HabitPlan>({
      {R"({"from":"2025-01-01","goal":3,"days":[0,6,7],"step":0,"anchor":""})", "ok"},
      {R"({"step":70000})", "invalid value: integer `70000`, expected u16 at line 1 column 13"},
      {R"({"step":1.5})", "invalid type: floating point `1.5`, expected u16 at line 1 column 11"},
      {R"({"days":[256]})", "invalid value: integer `256`, expected u8 at line 1 column 12"},
      {R"({"days":"0"})", R"(invalid type: string "0", expected a sequence at line 1 column 11)"},
      {R"({"from":"d","goal":1,"days":[],"step":1,"anchor":"d","x":0})",
       "unknown field `x`, expected one of `from`, `goal`, `days`, `step`, `anchor` at line 1 column 56"},
      {R"(["d",1,[],1])", "invalid length 4, expected struct Plan with 5 elements at line 1 column 12"},
  });
  // Both fields after `from` have defaults, so a one-element array is a complete pause. A fourth
  // element is reported where it starts, at column 14.
  expect_cases<Pause>({
      {R"({"from":"2025-01-01","until":null})", "ok"},
      {R"(["2025-01-01"])", "ok"},
      {R"({"until":"x"})", "missing field `from` at line 1 column 13"},
      {R"(["a","b","c","d"])", "trailing characters at line 1 column 14",
       "invalid length 4, expected 3 elements in sequence"},
  });
  // `value` may be left out but `note` may not, so `[true]` fails at index 2 and reports length 2.
  expect_cases<Mark>({
      {R"({"skip":false,"note":""})", "ok"},
      {R"({"skip":false,"value":null,"note":""})", "ok"},
      {R"([true,null,""])", "ok"},
      {R"([true])", "invalid length 2, expected struct Mark with 3 elements at line 1 column 6"},
      {R"({"note":""})", "missing field `skip` at line 1 column 11"},
      {R"({"skip":0})", "invalid type: integer `0`, expected a boolean at line 1 column 9"},
      {R"({"skip":true,"note":"","done":1})",
       "unknown field `done`, expected one of `skip`, `value`, `note` at line 1 column 29"},
  });
}

// The input lists 2025-01-03, 2025-01-02 and 2025-01-03 again, so the log ends with two marks and
// the value 2.5 replaces 1.
TEST(PersHabits, WritesInOrderWithItsOmissions) {
  const std::string h = head;
  // The log comes back in day order; a repeated day keeps its later mark.
  auto r = json::read_text<Habit>(
      h + R"("plans":[{"from":"2025-01-01","goal":3,"days":[0,2,4],"step":1,"anchor":"2025-01-01"}],)"
          R"("pauses":[{"from":"2025-02-01","until":"2025-02-05","time":""},{"from":"2025-03-01"}],)"
          R"("log":{"2025-01-03":{"skip":false,"value":1,"note":""},)"
          R"("2025-01-02":{"skip":true,"note":"болел"},"2025-01-03":{"skip":false,"value":2.5,"note":"x"}}})");
  // Stops the test here on failure, because the lines below read through `r`.
  ASSERT_TRUE(r.has_value()) << r.error();
  ASSERT_EQ(r->log.size(), 2u);
  // Differs from the input in more than the log: `goal` is a double, so 3 comes back as 3.0. The
  // empty `time` stays because it is present, unlike the missing one of the second pause.
  const std::string text =
      h + R"("plans":[{"from":"2025-01-01","goal":3.0,"days":[0,2,4],"step":1,"anchor":"2025-01-01"}],)"
          R"("pauses":[{"from":"2025-02-01","until":"2025-02-05","time":""},{"from":"2025-03-01"}],)"
          R"("log":{"2025-01-02":{"skip":true,"note":"болел"},"2025-01-03":{"skip":false,"value":2.5,"note":"x"}}})";
  EXPECT_EQ(json::write_text(*r), text);
  expect_round_trip<Habit>(
      text, R"({"color":"green","group":"","id":"h","kind":"check",)"
            R"("log":{"2025-01-02":{"note":"болел","skip":true},"2025-01-03":{"note":"x","skip":false,"value":2.5}},)"
            R"("name":"Бег","pauses":[{"from":"2025-02-01","time":"","until":"2025-02-05"},{"from":"2025-03-01"}],)"
            R"("plans":[{"anchor":"2025-01-01","days":[0,2,4],"from":"2025-01-01","goal":3.0,"step":1}],"unit":""})");
  expect_round_trip<Habit>(h + R"("plans":[],"pauses":[],"log":{}})",
                           R"({"color":"green","group":"","id":"h","kind":"check","log":{},"name":"Бег","pauses":[],)"
                           R"("plans":[],"unit":""})");
  // A value that is not finite is written as null, which reads back as none.
  Mark m{false, 1.0 / 0.0, ""};
  // The infinite value is present, so the omission rule for none does not apply and the key stays.
  EXPECT_EQ(json::write_text(m), R"({"skip":false,"value":null,"note":""})");
  auto back = json::read_text<Mark>(json::write_text(m));
  ASSERT_TRUE(back.has_value());
  // Such a mark therefore does not survive a round trip unchanged.
  EXPECT_FALSE(back->value.has_value());
}

}  // namespace
}  // namespace sorvik
