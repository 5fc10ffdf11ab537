/*
 * Checks how a Workspace and its reminders are read, written and compared. The fixtures below are
 * pieces of JSON joined into whole texts, and most cases read them both as text and as a parsed
 * value. The uploads run through several tests: they are read, never written, counted by
 * same_workspace, and left out of same_as_saved on the request's side.
 */
#include "records/workspace.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::tree_outcome;

// The expected columns depend on the exact length of these fixtures. This one has 76 characters
// and `personal` has 63, so the array with five elements closes at 5 + 76 + 4 + 63 + 1 = 149.
const std::string design = R"({"light":false,"compact":false,"covers":true,"key":"#8062ee","hidden":false})";
const std::string personal = R"({"start":"board","inbox":[],"notes":[],"days":{},"sessions":[]})";
const std::string board = R"({"id":"b","name":"B","symbol":"board","fav":false,"cols":[],"items":[]})";
// Left without its braces, so that a test can append further members before closing the object.
const std::string members = R"("version":1,"current":0,"design":)" + design + R"(,"boards":[)" + board +
                            R"(],"personal":)" + personal + R"(,"reminders":[])";

// Goes through a parsed value, not the text reader. A failed read marks the test as failed and
// gives an empty workspace.
Workspace read(const std::string& text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.has_value()) << v.error();
  auto w = json::read_value<Workspace>(*v);
  EXPECT_TRUE(w.has_value()) << w.error();
  return w.has_value() ? *w : Workspace{};
}

TEST(WsWorkspace, ReadFromARequestWrittenWithoutUploads) {
  Workspace w = read("{" + members + R"(,"uploads":{"f1":"AAAA","f2":""}})");
  EXPECT_EQ(w.uploads.size(), 2u);
  EXPECT_EQ(w.uploads.at("f1"), "AAAA");
  const std::string sorted = json::write_sorted(w);
  EXPECT_EQ(sorted.find("uploads"), std::string::npos);
  // The 38 characters end right after the `fav` key. They show that sorting reaches into the
  // boards and that the absent color is written as an empty string.
  EXPECT_EQ(sorted.substr(0, 38), R"({"boards":[{"color":"","cols":[],"fav")");
  // Compares everything from the bracket that closes `boards` to the end. Values such as the
  // cardWidth of 300 are not in the fixture: absent settings are filled in on reading and then
  // written out.
  EXPECT_EQ(sorted.substr(sorted.find("],\"current\"")),
            R"(],"current":0,"design":{"cardWidth":300,"closeToTray":false,)"
            R"("compact":false,"covers":true,"foldBoards":false,"foldFav":false,)"
            R"("hidden":false,"key":"#8062ee","light":false},"personal":)"
            R"({"days":{},"focus":null,"inbox":[],"kest":null,"notes":[],)"
            R"("sessions":[],"start":"board"},"reminders":[],"version":1})");
  // Read back, the answer gives the same workspace without its uploads.
  Workspace back = read(sorted);
  EXPECT_TRUE(back.uploads.empty());
  // `w` still holds its two uploads and `back` has none, which is the one difference between them.
  // The order of arguments matters in the next check, as the loaded workspace comes first.
  EXPECT_FALSE(same_workspace(back, w));
  EXPECT_TRUE(same_as_saved(back, w));
}

TEST(WsWorkspace, Messages) {
  // Reading does not judge the numbers: current 7 passes with no boards at all. The u32 limit is
  // 4294967295, so 4294967296 is the first value refused. With both design and boards wrong, the
  // text reader fails on design, which comes first in the text, while the parsed value fails on
  // boards. In array form the uploads may be left off the end, but reminders may not, so six
  // elements pass and five fail.
  expect_cases<Workspace>({
      {"{" + members + "}", "ok"},
      {R"({})", "missing field `version` at line 1 column 2"},
      {R"({"version":1})", "missing field `current` at line 1 column 13"},
      {R"({"version":2,"current":7,"design":)" + design + R"(,"boards":[],"personal":)" + personal +
           R"(,"reminders":[]})",
       "ok"},
      {"{" + members + R"(,"uploads":null})", "invalid type: null, expected a map at line 1 column 298"},
      {"{" + members + R"(,"uploads":{"a":1}})", "invalid type: integer `1`, expected a string at line 1 column 300"},
      {R"({"version":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 13"},
      {R"({"current":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 21"},
      {R"({"design":5,"boards":5})", "invalid type: integer `5`, expected struct Design at line 1 column 11",
       "invalid type: integer `5`, expected a sequence"},
      {R"({"design":null})", "invalid type: null, expected struct Design at line 1 column 14"},
      {R"({"personal":null})", "invalid type: null, expected struct Personal at line 1 column 16"},
      {R"({"reminders":[{"id":"r","name":"n"}]})", "missing field `at` at line 1 column 35"},
      {"[1,0," + design + ",[]," + personal + ",[]]", "ok"},
      {"[1,0," + design + ",[]," + personal + R"(,[],{"f":"AA=="}])", "ok"},
      {"[1,0," + design + ",[]," + personal + "]",
       "invalid length 5, expected struct Workspace with 7 elements at line 1 column 149"},
      {"[1,0," + design + ",[]," + personal + ",[],{},1]", "trailing characters at line 1 column 156",
       "invalid length 8, expected 7 elements in sequence"},
      {"[]", "invalid length 0, expected struct Workspace with 7 elements at line 1 column 2"},
  });
}

TEST(WsWorkspace, PersonalReminders) {
  // A null repeat and a missing one are both accepted, and the time is any string at this stage,
  // as `x` shows. The two rule failures are placed at the rule's own closing brace: the weekly
  // rule starts after 39 characters and is 17 long, which gives column 56.
  expect_cases<PersonalReminder>({
      {R"({"id":"r","name":"n","at":"2025-03-01T09:00"})", "ok"},
      {R"({"id":"r","name":"n","at":"x","repeat":null})", "ok"},
      {R"(["r","n","x"])", "ok"},
      {R"(["r","n","x",{"kind":"dates","dates":["2025-01-01"]}])", "ok"},
      {R"(["r","n"])", "invalid length 2, expected struct PersonalReminder with 4 elements at line 1 column 9"},
      {R"(["r","n","x",null,1])", "trailing characters at line 1 column 19",
       "invalid length 5, expected 4 elements in sequence"},
      {R"({"id":"r","name":"n"})", "missing field `at` at line 1 column 21"},
      // A failure inside the rule is placed by the reminder that holds it.
      {R"({"id":"r","name":"n","at":"x","repeat":{"kind":"counter","anchor":"2024-02-29","months":12,"lead":3,"until":null}})",
       "unknown field `until`, expected one of `anchor`, `months`, `lead` at line 1 column 113"},
      {R"({"id":"r","name":"n","at":"x","repeat":{"kind":"weekly"}})", "missing field `days` at line 1 column 56"},
  });
  // No rule is no key when written.
  auto r = json::read_value<PersonalReminder>(*json::parse(R"({"id":"r","name":"n","at":"x","repeat":null})"));
  // Stops the test on failure, because the lines below dereference `r`.
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(json::write_sorted(*r), R"({"at":"x","id":"r","name":"n"})");
  // An absent repeat leaves no key, but an absent `until` inside the rule is written as null.
  r->repeat = recurrence::Daily{2, std::nullopt};
  EXPECT_EQ(json::write_sorted(*r),
            R"({"at":"x","id":"r","name":"n","repeat":{"kind":"daily","step":2,"until":null}})");
}

TEST(WsWorkspace, Equality) {
  Workspace a = read("{" + members + "}");
  a.personal.habits.push_back(Habit{});
  a.personal.habits[0].plans.push_back(HabitPlan{});
  // The goal is a double, so this test also settles how its special values compare.
  a.personal.habits[0].plans[0].goal = -0.0;
  Workspace b = a;
  b.personal.habits[0].plans[0].goal = 0.0;
  EXPECT_TRUE(same_workspace(a, b)) << "-0 equals 0";
  // The next double above 1.0, to show that there is no tolerance in the comparison.
  b.personal.habits[0].plans[0].goal = std::nextafter(1.0, 2.0);
  a.personal.habits[0].plans[0].goal = 1.0;
  EXPECT_FALSE(same_workspace(a, b));
  a.personal.habits[0].plans[0].goal = std::numeric_limits<double>::quiet_NaN();
  Workspace c = a;
  EXPECT_FALSE(same_workspace(a, c)) << "NaN equals nothing, not even itself";
  // The personal part is compared here as well, so a workspace with a NaN goal never matches what
  // was saved.
  EXPECT_FALSE(same_as_saved(c, a));

  Workspace d = read("{" + members + "}");
  Workspace e = d;
  // `e` gets boards b and c, and `f` gets c and b, until the swap below puts them in the same
  // order.
  e.boards.push_back(e.boards[0]);
  e.boards[1].id = "c";
  Workspace f = d;
  f.boards.insert(f.boards.begin(), e.boards[1]);
  EXPECT_FALSE(same_workspace(e, f)) << "order of boards matters";
  std::swap(f.boards[0], f.boards[1]);
  EXPECT_TRUE(same_workspace(e, f));

  // Uploads compare as a set, whatever the order they were added in.
  e.uploads = {{"a", "1"}, {"b", "2"}};
  f.uploads = {{"b", "2"}, {"a", "1"}};
  EXPECT_TRUE(same_workspace(e, f));
  // Same ids but other content for one of them, so the values count and not just the keys.
  f.uploads["b"] = "3";
  EXPECT_FALSE(same_workspace(e, f));
  // A reloaded workspace matches the request whatever uploads the request carried, and only then.
  Workspace loaded = d;
  Workspace request = d;
  request.uploads = {{"a", "AAAA"}};
  EXPECT_TRUE(same_as_saved(loaded, request));
  // The fixture leaves cardWidth at its default of 300, so 310 is a real difference that the
  // ignored uploads must not hide.
  request.design.cardWidth = 310;
  EXPECT_FALSE(same_as_saved(loaded, request));
  loaded = d;
  // Uploads on the loaded side make the comparison fail, even though everything else is equal.
  loaded.uploads = {{"a", "AAAA"}};
  EXPECT_FALSE(same_as_saved(loaded, d));
}

}  // namespace
}  // namespace sorvik
