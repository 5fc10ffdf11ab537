/*
 * Pins the JSON form and the error texts of templates, rules, saved views and their filter. Round
 * trips give the stored text and its sorted form, while message cases give an input with the
 * expected result. Where a case has a third string, it is the result of reading the input as a
 * parsed value, which carries no line and column. The columns are exact, so any edit to an input
 * has to be followed by a recount.
 */
#include "records/views.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;

// Has neither id nor color, and the Template case built on it still expects ok, so a board may
// lack both.
const std::string board = R"({"name":"B","symbol":"s","fav":false,"cols":[],"items":[]})";
// These 32 characters count towards the columns of the SavedView cases that embed them.
const std::string filter = R"({"query":"","tag":"","level":""})";

// The first string of each pair has its keys in the order of the record's fields, the second in
// byte order at every level, the nested board and filter included.
TEST(WsViews, RoundTrips) {
  expect_round_trip<Template>(
      R"({"id":"t","name":"Card","kind":"card","board":{"id":"","color":"","name":"B","symbol":"s","fav":false,"cols":[],"items":[]}})",
      R"({"board":{"color":"","cols":[],"fav":false,"id":"","items":[],"name":"B","symbol":"s"},"id":"t","kind":"card","name":"Card"})");
  expect_round_trip<Rule>(
      R"({"id":"r","name":"Done","enabled":false,"board":-1,"event":"done","condition":"","action":"priority","value":"7"})",
      R"({"action":"priority","board":-1,"condition":"","enabled":false,"event":"done","id":"r","name":"Done","value":"7"})");
  expect_round_trip<SavedView>(
      R"({"id":"v","name":"Week","mode":"calendar","board":-1,"filter":{"query":"","tag":"","level":""}})",
      R"({"board":-1,"filter":{"level":"","query":"","tag":""},"id":"v","mode":"calendar","name":"Week"})");
}

TEST(WsViews, FilterKeepsItsExtraKeys) {
  // The known keys stay first in stored text; sorted, the extra keys fall among them.
  expect_round_trip<ViewFilter>(R"({"query":"","tag":"","level":"","deadline":"range","tagMode":"all"})",
                                R"({"deadline":"range","level":"","query":"","tag":"","tagMode":"all"})");
  // Shows the merge at its edges: the empty key sorts before everything, `Query` is an extra key
  // because names are case-sensitive and capitals sort before small letters, `m` comes before
  // `more` as its prefix, and `z` follows the last known key.
  expect_round_trip<ViewFilter>(
      R"({"query":"q","tag":"t","level":"1","more":["a","b"],"":"e","Query":"x","m":"y","z":"w"})",
      R"({"":"e","Query":"x","level":"1","m":"y","more":["a","b"],"query":"q","tag":"t","z":"w"})");
  // The extra key comes twice and around the known ones, so this checks that the last value wins
  // and that reading does not depend on the order of keys.
  auto f = json::read_text<ViewFilter>(R"({"stage":"done","query":"","more":[],"tag":"","level":"2","stage":"doing"})");
  ASSERT_TRUE(f.has_value()) << f.error();
  EXPECT_TRUE(f->more.empty());
  EXPECT_EQ(f->extra, (std::map<std::string, std::string>{{"stage", "doing"}}));
  // The text is not reproduced as it was read: stage moves behind the known keys, and the empty
  // `more` is gone.
  EXPECT_EQ(json::write_text(*f), R"({"query":"","tag":"","level":"2","stage":"doing"})");
}

TEST(WsViews, FilterMessages) {
  // A wrong extra value is reported at the closing brace, not where it stands: `files` gives
  // column 45 both as the last member and in the middle. A wrong known value fails at once, so
  // `{"b":1,"query":5}` stops at column 16 on the 5, and `b` is never judged. For the doubled
  // query the text reader stops at the end of the second key, column 19, while the parsed value
  // holds one query and so goes on to miss tag.
  expect_cases<ViewFilter>({
      {filter, "ok"},
      {R"({"query":"","tag":"","level":"","files":true})",
       "invalid type: boolean `true`, expected a string at line 1 column 45"},
      {R"({"query":"","tag":"","level":"","files":null})",
       "invalid type: unit value, expected a string at line 1 column 45",
       "invalid type: unit value, expected a string"},
      {R"({"query":"","files":null,"tag":"","level":""})",
       "invalid type: unit value, expected a string at line 1 column 45",
       "invalid type: unit value, expected a string"},
      // Only a null is told apart from its JSON name.
      {R"({"query":"","tag":"","level":"","files":false})",
       "invalid type: boolean `false`, expected a string at line 1 column 46"},
      {R"({"query":"","tag":"","level":"","files":[]})",
       "invalid type: sequence, expected a string at line 1 column 43"},
      {R"({"query":"","tag":"","level":"","sort":{"by":"due"}})",
       "invalid type: map, expected a string at line 1 column 52"},
      // Every repeat of an extra key is checked in text; a request keeps only the last.
      {R"({"query":"","tag":"","level":"","x":1,"x":"a"})",
       "invalid type: integer `1`, expected a string at line 1 column 46", "ok"},
      // The known keys are settled before the extra values are looked at.
      {R"({"x":1,"tag":"","level":""})", "missing field `query` at line 1 column 27"},
      {"{\"x\":1,\"tag\":\"\",\"level\":\"\"  \n}", "missing field `query` at line 2 column 1"},
      {"{\"query\":\"\",\"tag\":\"\",\"level\":\"\",\"x\":1 }",
       "invalid type: integer `1`, expected a string at line 1 column 39"},
      {R"({"Query":"x","tag":"","level":""})", "missing field `query` at line 1 column 33"},
      {R"({"b":1,"query":5})", "invalid type: integer `5`, expected a string at line 1 column 16"},
      {R"({"query":"","query":""})", "duplicate field `query` at line 1 column 19", "missing field `tag`"},
      {R"({"query":"","tag":"","level":"","more":null})",
       "invalid type: null, expected a sequence at line 1 column 43"},
      {R"({"query":"","tag":"","level":"","more":[1]})",
       "invalid type: integer `1`, expected a string at line 1 column 41"},
      {R"(["","",""])", "invalid type: sequence, expected struct ViewFilter at line 1 column 0"},
      {R"(null)", "invalid type: null, expected struct ViewFilter at line 1 column 4"},
  });
}

TEST(WsViews, RuleTemplateAndViewMessages) {
  // The unknown key `k` is skipped, and board 99 passes since reading checks the type and not
  // whether such a board exists. The i32 range ends at 2147483647 and -2147483648, so both numbers
  // here are one step outside. An integer out of range is an invalid value, whereas 1.5 is an
  // invalid type.
  expect_cases<Rule>({
      {R"({"id":"r","name":"n","enabled":true,"board":99,"event":"x","condition":"c","action":"a","value":"v","k":[{}]})",
       "ok"},
      {R"(["r","n",true,-1,"todo","","move"])",
       "invalid length 7, expected struct Rule with 8 elements at line 1 column 34"},
      {R"({"id":"r","name":"n","enabled":true,"board":0,"event":"x","action":"a","value":"v"})",
       "missing field `condition` at line 1 column 83"},
      {R"({"enabled":1})", "invalid type: integer `1`, expected a boolean at line 1 column 12"},
      {R"({"enabled":"yes"})", "invalid type: string \"yes\", expected a boolean at line 1 column 16"},
      {R"({"board":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 19"},
      {R"({"board":-2147483649})", "invalid value: integer `-2147483649`, expected i32 at line 1 column 20"},
      {R"({"board":1.5})", "invalid type: floating point `1.5`, expected i32 at line 1 column 12"},
      {R"({"board":"1"})", "invalid type: string \"1\", expected i32 at line 1 column 12"},
  });
  // Any string is accepted as the kind, as `other` shows. A null board is not taken as an absent
  // one: it fails as a wrong type at its own place.
  expect_cases<Template>({
      {R"({"id":"t","name":"n","kind":"other","board":)" + board + "}", "ok"},
      {R"({})", "missing field `id` at line 1 column 2"},
      {R"({"id":"t","name":"n","kind":"card"})", "missing field `board` at line 1 column 35"},
      {R"({"id":"t","name":"n","kind":"card","board":null})",
       "invalid type: null, expected struct Board at line 1 column 47"},
      {R"(["t","n","board"])", "invalid length 3, expected struct Template with 4 elements at line 1 column 17"},
  });
  // The view itself may be an array, but the filter inside it may not. With one element too many
  // the two readers differ: the text reader stops at the surplus element, column 53 (19
  // characters, the filter's 32, a comma, then the 1), while the other knows the full length and
  // reports 6.
  expect_cases<SavedView>({
      {R"(["v","n","board",-1,)" + filter + "]", "ok"},
      {R"(["v","n","board",0,["","",""]])", "invalid type: sequence, expected struct ViewFilter at line 1 column 19"},
      {R"({"id":"v","name":"n","mode":"board","board":-1})", "missing field `filter` at line 1 column 47"},
      {R"({"id":"v","name":"n","mode":"board","board":-1,"filter":null})",
       "invalid type: null, expected struct ViewFilter at line 1 column 60"},
      {R"({"board":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 19"},
      {R"(["v","n","board",0])", "invalid length 4, expected struct SavedView with 5 elements at line 1 column 19"},
      {R"(["v","n","board",0,)" + filter + ",1]", "trailing characters at line 1 column 53",
       "invalid length 6, expected 5 elements in sequence"},
  });
}

TEST(WsViews, FilterEquality) {
  // The members are given in order of declaration: query, tag, level, more, extra.
  ViewFilter a{"q", "", "", {"x", "y"}, {{"stage", "done"}}};
  ViewFilter b = a;
  EXPECT_EQ(a, b);
  // Only an extra key differs now, so a filter setting unknown to the native side still counts as
  // a change.
  b.extra["column"] = "0";
  EXPECT_NE(a, b);
  b = a;
  // The same two elements in another order make a different filter.
  b.more = {"y", "x"};
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace sorvik
