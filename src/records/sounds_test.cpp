/*
 * Pins the JSON form of `Sounds` and the messages for input it refuses. The inputs are read as
 * text, as a buffered tree and as a plain value, because the three differ in how they take a tone
 * given as a number or a map and in how they word an array that is too long. Unlike the variants
 * of `Recurrence`, this record skips unknown keys.
 */
#include "records/sounds.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::Mode;
using json::testing::expect_cases;
using json::testing::expect_round_trip;
using json::testing::tree_outcome;

// Lists the twelve tones in index order; a new tone changes this text and also the `0 <= i < 12`
// bound expected below.
const std::string tones =
    "one of `system`, `silent`, `croak`, `double`, `drop`, `pond`, `bell`, `bamboo`, `piano`, `retro`, `custom`, "
    "`random`";

TEST(WsSounds, WritesEveryMemberAnAbsentOneAsNull) {
  expect_round_trip<Sounds>(
      R"({"base":"bell","volume":70,"task":null,"reminder":null,"calendar":null,"focus":null,"favorites":[],"custom":null,"filename":null})",
      R"({"base":"bell","calendar":null,"custom":null,"favorites":[],"filename":null,"focus":null,"reminder":null,"task":null,"volume":70})");
  expect_round_trip<Sounds>(
      R"({"base":"random","volume":100,"task":"double","reminder":"custom","calendar":"pond","focus":"silent","favorites":["croak","drop","bell"],"custom":"AAA=","filename":"a.wav"})",
      R"({"base":"random","calendar":"pond","custom":"AAA=","favorites":["croak","drop","bell"],"filename":"a.wav","focus":"silent","reminder":"custom","task":"double","volume":100})");
  // The six optional members may be missing from an object and come back as null, while
  // `favorites` has to be present even when empty.
  auto s = json::read_text<Sounds>(R"({"base":"piano","volume":50,"favorites":[]})");
  ASSERT_TRUE(s.has_value()) << s.error();
  EXPECT_EQ(
      json::write_text(*s),
      R"({"base":"piano","volume":50,"task":null,"reminder":null,"calendar":null,"focus":null,"favorites":[],"custom":null,"filename":null})");
}

TEST(WsSounds, StoredAndRequestMessages) {
  // The volume is limited only by its type, so 101 passes and 256 fails. A third string gives the
  // tree's outcome where it differs: the number 7 is no tone in text but a valid index in a tree,
  // and 12 is one past the last. A repeated `task` stops the text reader at the second key, while
  // the tree reader goes on to miss `base`. In an array even a trailing null must be written:
  // eight elements are refused, nine pass.
  expect_cases<Sounds>({
      {R"({"base":"piano","volume":101,"favorites":[],"mute":{"x":[]}})", "ok"},
      {R"({"base":"piano","volume":50})", "missing field `favorites` at line 1 column 28"},
      {R"({"volume":50,"favorites":[]})", "missing field `base` at line 1 column 28"},
      {R"({"base":"piano","volume":50,"favorites":null})",
       "invalid type: null, expected a sequence at line 1 column 44"},
      {R"({"base":"Piano"})", "unknown variant `Piano`, expected " + tones + " at line 1 column 15"},
      {R"({"base":"Random"})", "unknown variant `Random`, expected " + tones + " at line 1 column 16"},
      {R"({"volume":256})", "invalid value: integer `256`, expected u8 at line 1 column 13"},
      {R"({"task":{"drop":null},"base":"bell","volume":1,"favorites":["bell",{"croak":null}]})", "ok"},
      {R"({"task":null,"task":"bell"})", "duplicate field `task` at line 1 column 19", "missing field `base`"},
      {R"({"favorites":["bell",12]})", "expected value at line 1 column 22",
       "invalid value: integer `12`, expected variant index 0 <= i < 12"},
      {R"({"base":7,"volume":1,"favorites":[]})", "expected value at line 1 column 9", "ok"},
      {R"({"task":{"bell":1}})", "invalid type: integer `1`, expected unit at line 1 column 17"},
      {R"({"task":{}})", "expected value at line 1 column 10", "invalid value: map, expected map with a single key"},
      {R"(["bell",70,null,null,null,null,[],null])",
       "invalid length 8, expected struct Sounds with 9 elements at line 1 column 39"},
      {R"(["bell",70,null,null,null,null,[],null,null])", "ok"},
      {R"(["bell",70,null,null,null,null,[],null,null,0])", "trailing characters at line 1 column 45",
       "invalid length 10, expected 9 elements in sequence"},
  });
}

// The sound preview hands its `sounds` argument over as it is: no `{}` unit and "fewer elements".
TEST(WsSounds, PlainCommandArgument) {
  struct Case {
    std::string json;
    std::string error;
  };
  // A tone may also be a map with its name as the single key. Value mode accepts only null under
  // that key, which is why `{"bell":null}` passes and `{"bell":{}}` does not.
  const Case cases[] = {
      {R"({"base":"bell","volume":70,"favorites":["drop"]})", "ok"},
      {R"({"base":{"bell":null},"volume":70,"favorites":[]})", "ok"},
      {R"({"base":{"bell":{}},"volume":70,"favorites":[]})", "invalid type: map, expected unit"},
      {R"(["bell",70,null,null,null,null,[],null,null,0])", "invalid length 10, expected fewer elements in array"},
      {R"({"base":"Piano"})", "unknown variant `Piano`, expected " + tones},
      {R"({"base":"bell","volume":-1})", "invalid value: integer `-1`, expected u8"},
      {R"(5)", "invalid type: integer `5`, expected struct Sounds"},
  };
  // Expected errors carry no position, since the reader sees a parsed tree; the input is printed
  // to tell which case failed.
  for (const Case& c : cases) EXPECT_EQ(tree_outcome<Sounds>(c.json, Mode::value), c.error) << c.json;
  // A buffered copy takes `{}` as the unit value.
  EXPECT_EQ(tree_outcome<Sounds>(R"({"base":{"bell":{}},"volume":70,"favorites":[]})", Mode::buffered), "ok");
}

}  // namespace
}  // namespace sorvik
