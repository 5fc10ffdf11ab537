/*
 * Pins the JSON form of `Recurrence`: what is written, what is read back, and the exact wording of
 * each refusal listed. The same kind of input goes in as text and as an already parsed tree, and
 * the outcome is compared with "ok" or a full message. Expected messages from text end in a line
 * and column, those from `tree_outcome` do not. The cases depend on the order of the variants and
 * of their fields, since tags may be indexes and the array form goes by position. The tests share
 * only constants, so they can run in any order.
 */
#include "records/recurrence.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::Mode;
using json::testing::expect_cases;
using json::testing::expect_round_trip;
using json::testing::tree_outcome;

// Follows the order of the names in `tagged<Recurrence>`, so adding, renaming or moving a kind
// changes this text too.
const std::string kinds = "one of `daily`, `weekly`, `monthly`, `counter`, `dates`";

TEST(WsRecurrence, KindComesFirstAndUntilIsAlwaysWritten) {
  // The first text has `kind` and then the members in record order, the second the same members
  // sorted by key. For `daily` the two orders coincide; the weekly case below shows them apart,
  // with `days` before `kind`.
  expect_round_trip<Recurrence>(R"({"kind":"daily","step":2,"until":null})",
                                R"({"kind":"daily","step":2,"until":null})");
  expect_round_trip<Recurrence>(R"({"kind":"weekly","days":[0,2,4],"until":"2025-12-31"})",
                                R"({"days":[0,2,4],"kind":"weekly","until":"2025-12-31"})");
  expect_round_trip<Recurrence>(R"({"kind":"monthly","anchor":31,"until":null})",
                                R"({"anchor":31,"kind":"monthly","until":null})");
  // `anchor` is a date string here but a day number in the monthly case above, so the tag has to
  // settle which type the member is read as.
  expect_round_trip<Recurrence>(R"({"kind":"counter","anchor":"2024-02-29","months":12,"lead":3})",
                                R"({"anchor":"2024-02-29","kind":"counter","lead":3,"months":12})");
  // An empty list is a valid value and comes back as `[]`, unlike an absent `dates`, which is
  // refused.
  expect_round_trip<Recurrence>(R"({"kind":"dates","dates":[]})", R"({"dates":[],"kind":"dates"})");
  // Here the tag comes second and `until` is left out: members read before the tag must be kept
  // until the kind is known, and the absent `until` becomes empty, then is written as null.
  auto w = json::read_text<Recurrence>(R"({"days":[0,2,4],"kind":"weekly"})");
  ASSERT_TRUE(w.has_value()) << w.error();
  EXPECT_EQ(json::write_text(*w), R"({"kind":"weekly","days":[0,2,4],"until":null})");
  // In the array form the tag comes first and the members follow by position, so the null has to
  // stand in for `until`.
  EXPECT_EQ(*w, *json::read_text<Recurrence>(R"(["weekly",[0,2,4],null])"));
}

// Failures inside the variant are read from the buffered copy: a stored rule reports them without
// a position, as its reader does.
TEST(WsRecurrence, Messages) {
  // Each entry is a JSON text and its outcome; a third string gives the second outcome where that
  // differs. A repeated `kind`, for example, fails in text just after the second key, at column
  // 22, but a parsed tree gives "ok". Number limits come from the member types: 70000 is above the
  // 65535 of `step`, 300 above the 255 of a weekday. Array lengths leave out the tag, so
  // `["daily",1]` has length 1 of 2. One expected name stands alone, two are joined by "or", three
  // or more follow "one of".
  expect_cases<Recurrence>({
      {R"({"kind":"daily","step":1})", "ok"},
      {R"({"step":1,"kind":"daily","until":"2025-01-01"})", "ok"},
      {R"({"kind":"daily","until":null})", "missing field `step` at line 1 column 29"},
      {R"({"kind":"daily","step":1,"note":"x"})",
       "unknown field `note`, expected `step` or `until` at line 1 column 36"},
      {R"({"kind":"weekly","days":[7],"x":1})", "unknown field `x`, expected `days` or `until` at line 1 column 34"},
      {R"({"kind":"monthly","anchor":1,"step":1})",
       "unknown field `step`, expected `anchor` or `until` at line 1 column 38"},
      {R"({"kind":"counter","anchor":"2024-02-29","months":12,"lead":3,"until":null})",
       "unknown field `until`, expected one of `anchor`, `months`, `lead` at line 1 column 74"},
      {R"({"kind":"dates","dates":[],"until":null})", "unknown field `until`, expected `dates` at line 1 column 40"},
      {R"({"kind":"counter","anchor":"2024-02-29","months":12})", "missing field `lead` at line 1 column 52"},
      {R"({"kind":"counter"})", "missing field `anchor` at line 1 column 18"},
      {R"({"kind":"daily","step":70000})", "invalid value: integer `70000`, expected u16 at line 1 column 29"},
      {R"({"kind":"daily","step":-1})", "invalid value: integer `-1`, expected u16 at line 1 column 26"},
      {R"({"kind":"daily","step":1.5})", "invalid type: floating point `1.5`, expected u16 at line 1 column 27"},
      {R"({"kind":"weekly","days":[300]})", "invalid value: integer `300`, expected u8 at line 1 column 30"},
      {R"({"kind":"monthly","anchor":300})", "invalid value: integer `300`, expected u8 at line 1 column 31"},
      {R"({"kind":"dates","dates":[1]})", "invalid type: integer `1`, expected a string at line 1 column 28"},
      {R"(["daily",1])",
       "invalid length 1, expected struct variant Recurrence::Daily with 2 elements at line 1 column 11"},
      {R"(["daily",1,null])", "ok"},
      {R"(["counter","2024-01-01",1])",
       "invalid length 2, expected struct variant Recurrence::Counter with 3 elements at line 1 column 26"},
      {R"(["dates"])", "invalid length 0, expected struct variant Recurrence::Dates with 1 element at line 1 column 9"},
      {R"(["dates",[],[]])", "invalid length 2, expected 1 element in sequence at line 1 column 15"},
      // The tag itself is read from the text, so these carry a position.
      {R"({"step":1})", "missing field `kind` at line 1 column 10"},
      {R"([])", "missing field `kind` at line 1 column 2"},
      {R"({"kind":"Daily","step":1})", "unknown variant `Daily`, expected " + kinds + " at line 1 column 15"},
      {R"({"kind":"daily","kind":"daily","step":1})", "duplicate field `kind` at line 1 column 22", "ok"},
      {R"({"kind":true})", "invalid type: boolean `true`, expected variant identifier at line 1 column 12"},
      {R"(5)", "invalid type: integer `5`, expected internally tagged enum Recurrence at line 1 column 1"},
      {R"({"kind":"daily","step":1,"until":null} {})", "trailing characters at line 1 column 40",
       "parse: trailing characters at line 1 column 40"},
  });
}

// A stored recurrence is a tagged record at the root of its text: what its buffered copy refuses
// still carries a position, just after the value.
TEST(WsRecurrence, StoredRootFailuresCarryTheirPosition) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {R"({"kind":"daily","step":1,"note":"x"})",
       "unknown field `note`, expected `step` or `until` at line 1 column 36"},
      {"{\"kind\":\"daily\",\n\"step\":1,\"note\":\"x\"}  \n",
       "unknown field `note`, expected `step` or `until` at line 2 column 20"},
      {R"({"kind":"counter","anchor":"2024-02-29","months":12})", "missing field `lead` at line 1 column 52"},
      {"\n{\"kind\":\"counter\",\"anchor\":\"2024-02-29\",\"months\":12} ", "missing field `lead` at line 2 column 52"},
      {R"(["daily",1])",
       "invalid length 1, expected struct variant Recurrence::Daily with 2 elements at line 1 column 11"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(json::testing::text_outcome<Recurrence>(text), error) << text;
}

// A buffered copy and stored text name a variant by its index too; plain values do not.
TEST(WsRecurrence, BufferedTagMayBeAnIndex) {
  // An index counts the alternatives from 0 in the order of the variant, so 0 is `daily` and 4 is
  // `dates`. Moving an alternative would change what a stored index means.
  EXPECT_EQ(tree_outcome<Recurrence>(R"({"kind":0,"step":1})"), "ok");
  EXPECT_EQ(tree_outcome<Recurrence>(R"([4,["2025-01-01"]])"), "ok");
  // With five kinds the last index is 4, so 5 is the first one out of range. A negative number is
  // not taken as an index at all and gets the type message instead.
  EXPECT_EQ(tree_outcome<Recurrence>(R"({"kind":5})"), "invalid value: integer `5`, expected variant index 0 <= i < 5");
  EXPECT_EQ(tree_outcome<Recurrence>(R"({"kind":-1})"), "invalid type: integer `-1`, expected variant identifier");
  // The same input that passed above fails in value mode, where the tag has to be a name.
  EXPECT_EQ(tree_outcome<Recurrence>(R"({"kind":0,"step":1})", Mode::value),
            "invalid type: integer `0`, expected variant identifier");
  EXPECT_EQ(json::testing::text_outcome<Recurrence>(R"({"kind":0,"step":1})"), "ok");
  // Column 9 is the digit itself: a bad tag is reported where it stands, not at the closing brace.
  EXPECT_EQ(json::testing::text_outcome<Recurrence>(R"({"kind":5})"),
            "invalid value: integer `5`, expected variant index 0 <= i < 5 at line 1 column 9");
  // An index is accepted on reading but never kept: 3 selects the counter, and writing gives its
  // name.
  auto r = json::read_value<Recurrence>(*json::parse(R"({"kind":3,"anchor":"2024-01-31","months":1,"lead":0})"));
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(json::write_text(*r), R"({"kind":"counter","anchor":"2024-01-31","months":1,"lead":0})");
}

TEST(WsRecurrence, Equality) {
  Recurrence a = recurrence::Daily{1, std::nullopt};
  EXPECT_EQ(a, Recurrence(recurrence::Daily{1, std::nullopt}));
  // `until` counts in the comparison, so a rule with an end differs from the same rule without
  // one.
  EXPECT_NE(a, Recurrence(recurrence::Daily{1, std::string("2025-01-01")}));
  // Different alternatives are unequal whatever their members hold.
  EXPECT_NE(a, Recurrence(recurrence::Weekly{{}, std::nullopt}));
  // Lists compare element by element, so the same dates in another order make another value.
  EXPECT_NE(Recurrence(recurrence::Dates{{"2025-01-01", "2025-02-01"}}),
            Recurrence(recurrence::Dates{{"2025-02-01", "2025-01-01"}}));
}

}  // namespace
}  // namespace sorvik
