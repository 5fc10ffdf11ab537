/*
 * Runs one table of cases against validate_habits. Each row takes a fresh copy of the fixture's
 * habits, changes it a little and states whether the list should still pass; a refused list must
 * also carry the one shared sentence. Rows pick habits by index, often through the position names
 * in the enum, so the order of the habits in the fixture is part of the test.
 */
#include "storage/validate/habits.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "storage/validate/fixture.hpp"

namespace sorvik::storage {
namespace {

// The fixture's habits: check, count, limit, avoid, steps and minutes, in this order.
enum : std::size_t { check, count, limit, avoid, steps, minutes };

// Holds a yes or no rather than a sentence, since every refusal by validate_habits reads the same;
// the label is what tells one failing row from another.
struct Row {
  const char* what;
  std::function<void(std::vector<Habit>&)> mutate;
  bool ok;
};

TEST(ValidateHabits, Rules) {
  // Mark is filled with skip first, then the value, which is the reverse of this helper's
  // parameters.
  auto mark = [](std::optional<double> v, bool skip = false) { return Mark{skip, v, ""}; };
  const Row rows[] = {
      {"the fixture", [](auto&) {}, true},
      {"id blank", [](auto& h) { h[0].id = " "; }, false},
      {"ids repeat", [](auto& h) { h[1].id = h[0].id; }, false},
      {"name blank", [](auto& h) { h[0].name = ""; }, false},
      {"kind unknown", [](auto& h) { h[0].kind = "often"; }, false},
      {"colour unknown", [](auto& h) { h[0].color = "blue"; }, false},
      {"no plans", [](auto& h) { h[0].plans.clear(); }, false},
      {"check goal 0", [](auto& h) { h[check].plans[0].goal = 0; }, false},
      {"avoid goal 2", [](auto& h) { h[avoid].plans[0].goal = 2; }, false},
      {"limit goal 0", [](auto& h) { h[limit].plans[0].goal = 0; }, true},
      {"count goal 0", [](auto& h) { h[count].plans[0].goal = 0; }, false},
      {"minutes goal 0", [](auto& h) { h[minutes].plans[0].goal = 0; }, false},
      {"steps goal 2.5", [](auto& h) { h[steps].plans[0].goal = 2.5; }, false},
      {"count goal 99,999,999", [](auto& h) { h[count].plans[0].goal = 99'999'999; }, true},
      {"count goal above 99,999,999", [](auto& h) { h[count].plans[0].goal = 100'000'000; }, false},
      {"limit goal negative", [](auto& h) { h[limit].plans[0].goal = -1; }, false},
      {"anchor the day after from", [](auto& h) { h[limit].plans[0].anchor = "2025-03-08"; }, false},
      {"anchor equal to from", [](auto& h) { h[check].plans[1].anchor = "2025-03-02"; }, true},
      {"plan from not a date", [](auto& h) { h[limit].plans[0].from = "2025-3-07"; }, false},
      {"two plans from one day", [](auto& h) { h[check].plans[1].from = h[check].plans[0].from; }, false},
      {"plans newest first", [](auto& h) { std::swap(h[check].plans[0], h[check].plans[1]); }, false},
      {"step 0", [](auto& h) { h[limit].plans[0].step = 0; }, false},
      {"step 366", [](auto& h) { h[limit].plans[0].step = 366; }, false},
      {"days [1, 1]",
       [](auto& h) {
         // A day must be greater than the one before it, so an equal pair is refused.
         h[limit].plans[0].days = {1, 1};
       },
       false},
      {"days [6, 0]",
       [](auto& h) {
         // Both days are in range; the descending order is what fails.
         h[limit].plans[0].days = {6, 0};
       },
       false},
      {"days [0, 6]",
       [](auto& h) {
         // The two ends of the allowed range, 0 and 6, in ascending order.
         h[limit].plans[0].days = {0, 6};
       },
       true},
      {"days [7]", [](auto& h) { h[limit].plans[0].days = {7}; }, false},
      {"days empty with step 2",
       [](auto& h) {
         // An empty list of days is refused whatever the step is; the 2 below is itself within 1
         // to 365.
         h[limit].plans[0].days.clear();
         h[limit].plans[0].step = 2;
       },
       false},
      {"open pause followed by another",
       [](auto& h) {
         // Replaces the whole list. Each pause is sound alone, but the first has no until and
         // another follows it.
         h[check].pauses = {Pause{"2025-03-05", {}, {}}, Pause{"2025-03-10", "2025-03-12", {}}};
       },
       false},
      {"open last pause",
       [](auto& h) {
         // Passes because an until is demanded just of pauses that have a successor.
         h[check].pauses.push_back(Pause{"2025-03-10", {}, {}});
       },
       true},
      {"pauses touching",
       [](auto& h) {
         // Together with the next row this pins the boundary: a start on 2025-03-09 passes and one
         // on 2025-03-08 overlaps, so a pause may begin on the very date the previous one ends.
         h[check].pauses.push_back(Pause{"2025-03-09", {}, {}});
       },
       true},
      {"pauses overlapping",
       [](auto& h) {
         h[check].pauses.push_back(Pause{"2025-03-08", {}, {}});
       },
       false},
      {"pause until equals from", [](auto& h) { h[check].pauses[0].until = "2025-03-05"; }, false},
      {"pause time 7:30", [](auto& h) { h[check].pauses[0].time = "7:30"; }, false},
      {"pause time empty", [](auto& h) { h[check].pauses[0].time = ""; }, true},
      {"mark skipped with a value", [&](auto& h) { h[count].log["2025-03-05"] = mark(3, true); }, false},
      {"mark not skipped, no value", [&](auto& h) { h[count].log["2025-03-05"] = mark(std::nullopt); }, false},
      {"mark skipped, no value", [&](auto& h) { h[count].log["2025-03-05"] = mark(std::nullopt, true); }, true},
      {"mark before the first plan", [&](auto& h) { h[count].log["2025-02-27"] = mark(1); }, false},
      {"mark key not a date", [&](auto& h) { h[count].log["2025-02-30"] = mark(1); }, false},
      {"check mark 0.5", [&](auto& h) { h[check].log["2025-03-03"] = mark(0.5); }, false},
      {"check mark 0", [&](auto& h) { h[check].log["2025-03-03"] = mark(0); }, true},
      {"minutes mark 0.5", [&](auto& h) { h[minutes].log["2025-03-13"] = mark(0.5); }, true},
      {"steps mark 0.5", [&](auto& h) { h[steps].log["2025-03-14"] = mark(0.5); }, false},
      {"limit mark above 99,999,999", [&](auto& h) { h[limit].log["2025-03-14"] = mark(100'000'000); }, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<Habit> habits = testing::fixture_workspace().personal.habits;
    // If the fixture can't be read it comes back as an empty Workspace. The rows index up to
    // position 5, so the test has to stop here before mutate runs.
    ASSERT_EQ(habits.size(), 6u);
    row.mutate(habits);
    auto r = validate_habits(habits);
    EXPECT_EQ(r.has_value(), row.ok);
    // The error may be read just when there is no value.
    if (!r) {
      EXPECT_EQ(r.error(), "Проверьте расписание и отметки привычек.");
    }
  }
}

}  // namespace
}  // namespace sorvik::storage
