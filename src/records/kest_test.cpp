/*
 * Pins the accepted forms, error messages and written texts of the two records in kest.hpp. Tables
 * of single inputs come first in each test, then round trips that give each record in field order
 * and with sorted keys.
 */
#include "records/kest.hpp"

#include <gtest/gtest.h>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;

// Names are not checked against a list, so the skin "unknown" reads. `["Пятнышко"]` lacks `face`,
// which has a default, and fails at `skin`, index 2. Its column is 20 because each Cyrillic letter
// counts as two bytes.
TEST(PersKest, Forms) {
  expect_cases<Kest>({
      {R"({"skin":"Мята","hat":"Очки"})", "ok"},
      {R"({"name":null,"face":null,"skin":"unknown","hat":""})", "ok"},
      {R"({"name":"Пятнышко","hat":"Очки"})", "missing field `skin` at line 1 column 44"},
      {R"({"skin":null,"hat":"Очки"})", "invalid type: null, expected a string at line 1 column 12"},
      {R"({"skin":"Розовая","hat":"Очки","skin":"Мята"})", "duplicate field `skin` at line 1 column 48", "ok"},
      {R"({"size":1})", "unknown field `size`, expected one of `name`, `face`, `skin`, `hat` at line 1 column 7"},
      {R"(["Пятнышко","Сонное","Лайм","Корона"])", "ok"},
      {R"([null,null,"Лайм"])", "invalid length 3, expected struct Kest with 4 elements at line 1 column 22"},
      {R"(["Пятнышко"])", "invalid length 2, expected struct Kest with 4 elements at line 1 column 20"},
  });
  expect_round_trip<Kest>(R"({"skin":"Мята","hat":"Очки"})", R"({"hat":"Очки","skin":"Мята"})");
  // The empty name is kept, unlike the missing one above.
  expect_round_trip<Kest>(R"({"name":"","face":"Сонное","skin":"Мята","hat":"Очки"})",
                          R"({"face":"Сонное","hat":"Очки","name":"","skin":"Мята"})");
}

// Repeated block names are accepted, but null is not a string even inside a list. With only two
// fields the unknown-key message says "expected `left` or `right`" rather than "one of".
TEST(PersDayLayout, Forms) {
  expect_cases<DayLayout>({
      {R"({"left":["plan","plan"],"right":["nothing"]})", "ok"},  // names are the workspace check's
      {R"({"left":["plan"]})", "missing field `right` at line 1 column 17"},
      {R"({"left":"plan","right":[]})", R"(invalid type: string "plan", expected a sequence at line 1 column 14)"},
      {R"({"left":[null],"right":[]})", "invalid type: null, expected a string at line 1 column 13"},
      {R"({"left":[],"right":[],"top":[]})", "unknown field `top`, expected `left` or `right` at line 1 column 27"},
      {R"([["plan"]])", "invalid length 1, expected struct DayLayout with 2 elements at line 1 column 10"},
      {R"([])", "invalid length 0, expected struct DayLayout with 2 elements at line 1 column 2"},
  });
  // Both texts are equal because `left` already sorts before `right`.
  expect_round_trip<DayLayout>(R"({"left":[],"right":["timer"]})", R"({"left":[],"right":["timer"]})");
}

}  // namespace
}  // namespace sorvik
