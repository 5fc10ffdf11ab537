#include "records/design.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;
using json::testing::text_outcome;
using json::testing::tree_outcome;

// The five members without a default, kept without braces so that tests can put other members
// before them. Columns depend on this text: `minimal` is 75 characters long, so the `x` in
// `minimal + " x"` stands at column 77.
const std::string required = R"("light":true,"compact":false,"covers":true,"key":"#8062ee","hidden":false)";
const std::string minimal = "{" + required + "}";

TEST(WsDesign, MinimalDesignGainsItsDefaultsWhenWritten) {
  auto d = json::read_text<Design>(minimal);
  ASSERT_TRUE(d.has_value()) << d.error();
  EXPECT_EQ(d->cardWidth, 300);
  // Each of these converts to whether it holds a value, so `notifications` here tests absence, not
  // false.
  EXPECT_FALSE(d->ui || d->care || d->shortcut || d->screenshot || d->trackingSince || d->notifications || d->intro ||
               d->alerts || d->defaultReminder || d->theme);
  EXPECT_TRUE(d->templates.empty() && d->rules.empty() && d->views.empty());
  // Writing follows the record's order, not the input's. The four members with a plain default
  // come out even though the input lacked them, while empty optionals and lists leave no key.
  EXPECT_EQ(json::write_text(*d),
            R"({"closeToTray":false,"foldFav":false,"foldBoards":false,"cardWidth":300,)" + required + "}");
  EXPECT_EQ(json::write_sorted(*d),
            R"({"cardWidth":300,"closeToTray":false,"compact":false,"covers":true,"foldBoards":false,"foldFav":false,)"
            R"("hidden":false,"key":"#8062ee","light":true})");
  // Empty lists and none are left out; `notifications` false is kept.
  auto e = json::read_text<Design>(R"({"templates":[],"notifications":false,"theme":null,)" + required + "}");
  ASSERT_TRUE(e.has_value()) << e.error();
  EXPECT_EQ(json::write_text(*e), R"({"notifications":false,"closeToTray":false,"foldFav":false,"foldBoards":false,)"
                                  R"("cardWidth":300,)" +
                                      required + "}");
}

TEST(WsDesign, FullDesignRoundTrips) {
  // The first string has all 22 keys in record order and must come back unchanged; the second is
  // the same value with keys sorted at each level. `closeToTray`, `foldFav` and `cardWidth` 440
  // differ from their defaults, so losing one would show. Null members inside `sounds` are written
  // back as null, unlike a null `theme` of the design itself, which is dropped.
  expect_round_trip<Design>(
      R"({"ui":{"grid":"dots","paper":false,"noteSize":15,"notePreview":false,"reduceMotion":true,"weekends":true},)"
      R"("care":{"enabled":true,"water":true,"walk":false,"interval":90,"limit":4},"shortcut":"Ctrl+Alt+Space",)"
      R"("screenshot":{"shortcut":"PrintScreen","mode":"area","delay":3},"trackingSince":"2025-01-01T09:00",)"
      R"("templates":[{"id":"t","name":"T","kind":"board","board":{"id":"","color":"","name":"B","symbol":"s","fav":false,"cols":[],"items":[]}}],)"
      R"("rules":[{"id":"r","name":"R","enabled":true,"board":-1,"event":"done","condition":"","action":"check","value":""}],)"
      R"("views":[{"id":"v","name":"V","mode":"search","board":-1,"filter":{"query":"a","tag":"","level":"","sort":"due"}}],)"
      R"("notifications":true,"intro":"done",)"
      R"("alerts":{"mode":"windows","sound":true,"sounds":{"base":"bell","volume":80,"task":null,"reminder":null,"calendar":null,"focus":null,"favorites":["croak"],"custom":null,"filename":null},)"
      R"("animation":true,"private":false,"showPet":true,"quiet":false,"from":"22:00","to":"08:00"},)"
      R"("closeToTray":true,"defaultReminder":-1,"foldFav":true,"foldBoards":false,"cardWidth":440,"light":false,)"
      R"("theme":"ocean","compact":true,"covers":false,"key":"#3574da","hidden":true})",
      R"({"alerts":{"animation":true,"from":"22:00","mode":"windows","private":false,"quiet":false,"showPet":true,"sound":true,)"
      R"("sounds":{"base":"bell","calendar":null,"custom":null,"favorites":["croak"],"filename":null,"focus":null,"reminder":null,"task":null,"volume":80},)"
      R"("to":"08:00"},"cardWidth":440,"care":{"enabled":true,"interval":90,"limit":4,"walk":false,"water":true},)"
      R"("closeToTray":true,"compact":true,"covers":false,"defaultReminder":-1,"foldBoards":false,"foldFav":true,"hidden":true,)"
      R"("intro":"done","key":"#3574da","light":false,"notifications":true,)"
      R"("rules":[{"action":"check","board":-1,"condition":"","enabled":true,"event":"done","id":"r","name":"R","value":""}],)"
      R"("screenshot":{"delay":3,"mode":"area","shortcut":"PrintScreen"},"shortcut":"Ctrl+Alt+Space",)"
      R"("templates":[{"board":{"color":"","cols":[],"fav":false,"id":"","items":[],"name":"B","symbol":"s"},"id":"t","kind":"board","name":"T"}],)"
      R"("theme":"ocean","trackingSince":"2025-01-01T09:00",)"
      R"("ui":{"grid":"dots","notePreview":false,"noteSize":15,"paper":false,"reduceMotion":true,"weekends":true},)"
      R"("views":[{"board":-1,"filter":{"level":"","query":"a","sort":"due","tag":""},"id":"v","mode":"search","name":"V"}]})");
}

TEST(WsDesign, ObjectMessages) {
  // A third string is the tree reader's outcome where it differs by more than the position. A
  // wrong scalar is reported at its last character: in `{"cardWidth":65536}` the number fills
  // columns 14 to 18. A missing member is reported at the closing brace, and the first one missing
  // in record order is named, so without `compact` and `key` the message says `compact`. The
  // unknown key `Light` is skipped, as keys are case-sensitive. A repeated `theme` fails in text
  // but collapses to one in the tree, which then lacks `light`.
  expect_cases<Design>({
      {R"({"cardWidth":0,"defaultReminder":-2147483648,"key":"","light":true,"compact":false,"covers":true,"hidden":false})",
       "ok"},
      {R"({})", "missing field `light` at line 1 column 2"},
      {R"({"Light":true,"covers":true,"hidden":false})", "missing field `light` at line 1 column 43"},
      {R"({"light":true,"covers":true,"hidden":false})", "missing field `compact` at line 1 column 43"},
      {R"({"light":true,"compact":true,"covers":true})", "missing field `key` at line 1 column 43"},
      {R"({"cardWidth":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 18"},
      {R"({"cardWidth":-10})", "invalid value: integer `-10`, expected u16 at line 1 column 16"},
      {R"({"cardWidth":300.0})", "invalid type: floating point `300.0`, expected u16 at line 1 column 18"},
      {R"({"cardWidth":null})", "invalid type: null, expected u16 at line 1 column 17"},
      {R"({"defaultReminder":2147483648})", "invalid value: integer `2147483648`, expected i32 at line 1 column 29"},
      {R"({"defaultReminder":15.5})", "invalid type: floating point `15.5`, expected i32 at line 1 column 23"},
      {R"({"notifications":0})", "invalid type: integer `0`, expected a boolean at line 1 column 18"},
      {R"({"closeToTray":null})", "invalid type: null, expected a boolean at line 1 column 19"},
      {R"({"templates":null})", "invalid type: null, expected a sequence at line 1 column 17"},
      {R"({"rules":{}})", "invalid type: map, expected a sequence at line 1 column 9"},
      {R"({"key":null})", "invalid type: null, expected a string at line 1 column 11"},
      {R"({"theme":null,"theme":"x"})", "duplicate field `theme` at line 1 column 21", "missing field `light`"},
      {R"({"alerts":{"mode":"email"}})",
       "unknown variant `email`, expected one of `kest`, `windows`, `inside` at line 1 column 25"},
      {R"({"ui":{"noteSize":256}})", "invalid value: integer `256`, expected u8 at line 1 column 21"},
      {R"(5)", "invalid type: integer `5`, expected struct Design at line 1 column 1"},
      {minimal + " x", "trailing characters at line 1 column 77", "parse: trailing characters at line 1 column 77"},
  });
  // A request visits `alerts` before `cardWidth`; stored text keeps its own order.
  expect_cases<Design>(
      {{R"({"cardWidth":-1,"alerts":5})", "invalid value: integer `-1`, expected u16 at line 1 column 15",
        "invalid type: integer `5`, expected struct Alerts"}});
}

// The array form may end before a defaulted member only: the number is the first required
// position missing (16 `light`, 18 `compact` since `theme` at 17 has its default, ...).
TEST(WsDesign, ArrayFormNeedsAllTwentyTwoElements) {
  // One valid element per member in record order: 5 to 7 are the lists, 12 is the unset
  // `defaultReminder`, 15 the default card width and 16 is `light`. All 22 together say the same
  // as `minimal`.
  const std::string elements[22] = {"null", "null", "null",  "null",  "null",        "[]",    "[]",    "[]",
                                    "null", "null", "null",  "false", "null",        "false", "false", "300",
                                    "true", "null", "false", "true",  "\"#8062ee\"", "false"};
  // Joins the first `n` elements; past 22 it pads with `0`, so `array(23)` is a valid design
  // followed by one element too many.
  auto array = [&](std::size_t n) {
    std::string s = "[";
    for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + (i < 22 ? elements[i] : std::string("0"));
    return s + "]";
  };
  struct Case {
    std::size_t elements;
    std::string error;
  };
  const Case cases[] = {
      {0, "invalid length 16, expected struct Design with 22 elements"},
      {5, "invalid length 16, expected struct Design with 22 elements"},
      {16, "invalid length 16, expected struct Design with 22 elements"},
      {17, "invalid length 18, expected struct Design with 22 elements"},
      {18, "invalid length 18, expected struct Design with 22 elements"},
      {19, "invalid length 19, expected struct Design with 22 elements"},
      {20, "invalid length 20, expected struct Design with 22 elements"},
      {21, "invalid length 21, expected struct Design with 22 elements"},
      {22, "ok"},
  };
  for (const Case& c : cases) {
    std::string text = array(c.elements);
    // The text reader places the failure at the closing bracket, the last character, so the column
    // equals the text's length: `[]` gives column 2.
    std::string at = c.error == "ok" ? "" : " at line 1 column " + std::to_string(text.size());
    EXPECT_EQ(text_outcome<Design>(text), c.error + at) << c.elements;
    EXPECT_EQ(tree_outcome<Design>(text), c.error) << c.elements;
  }
  EXPECT_EQ(tree_outcome<Design>(array(23)), "invalid length 23, expected 22 elements in sequence");
  // The text reader fails on meeting the extra element, while the tree reader can give the full
  // count. The 19 characters compared are just `trailing characters`, which leaves the column out.
  EXPECT_EQ(text_outcome<Design>(array(23)).substr(0, 19), "trailing characters");
  // A null where `templates` stands is not its default.
  std::string nulls = array(22);
  // The first `[]` is element 5, `templates`; the array's own opening bracket cannot match, since
  // `null` follows it.
  nulls.replace(nulls.find("[]"), 2, "null");
  EXPECT_EQ(tree_outcome<Design>(nulls), "invalid type: null, expected a sequence");
  // The array form reads like the object form.
  EXPECT_EQ(*json::read_text<Design>(array(22)), *json::read_text<Design>(minimal));
}

TEST(WsDesign, SettingsRecordsMessages) {
  // `Care` has no defaults: the first member missing in record order is named, `interval` before
  // `limit`, and the array form needs all five elements. The first case holds the largest values
  // that fit, 255 in 8 bits and 65535 in 16; one more is out of range.
  expect_cases<Care>({
      {R"({"limit":255,"interval":65535,"walk":false,"water":false,"enabled":true})", "ok"},
      {R"({"enabled":true,"water":true,"walk":true})", "missing field `interval` at line 1 column 41"},
      {R"({"enabled":true,"walk":true,"interval":1})", "missing field `water` at line 1 column 41"},
      {R"({"interval":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 17"},
      {R"({"limit":256})", "invalid value: integer `256`, expected u8 at line 1 column 12"},
      {R"({"limit":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 11"},
      {R"({"interval":30.0})", "invalid type: floating point `30.0`, expected u16 at line 1 column 16"},
      {R"([true,true,true,90])", "invalid length 4, expected struct Care with 5 elements at line 1 column 19"},
  });
  // Ends an object that the case opens, hence the leading comma and the closing brace. It holds
  // the last six of the nine members; `7:00` and `24:00` pass, so the reader does not hold these
  // times to a two-digit clock form.
  const std::string alerts_tail =
      R"(,"animation":true,"private":false,"showPet":true,"quiet":false,"from":"7:00","to":"24:00"})";
  // `mode` may be a name, or a map with that name as its one key and null as its value. The tree
  // reader also takes an empty map for the null and a number as the variant's index, so 0 passes
  // and the next complaint is the missing `sound`, while 3 is out of range; the text reader
  // refuses all of these. `sounds` may be left out or null, so an object with just `mode` and
  // `sound` is first found to lack `animation`.
  expect_cases<Alerts>({
      {R"({"mode":"windows","sound":true)" + alerts_tail, "ok"},
      {R"({"mode":{"windows":null},"sound":true,"sounds":null)" + alerts_tail, "ok"},
      {R"({"mode":"windows","sound":true,"theme":[1])" + alerts_tail, "ok"},
      {R"({"mode":"windows","sound":true})", "missing field `animation` at line 1 column 31"},
      {R"({"sound":true})", "missing field `mode` at line 1 column 14"},
      {R"({"mode":"Windows"})",
       "unknown variant `Windows`, expected one of `kest`, `windows`, `inside` at line 1 column 17"},
      {R"({"mode":{"inside":1}})", "invalid type: integer `1`, expected unit at line 1 column 19"},
      {R"({"mode":{"windows":{}},"sound":true)" + alerts_tail, "invalid type: map, expected unit at line 1 column 19",
       "ok"},
      {R"({"mode":{}})", "expected value at line 1 column 10", "invalid value: map, expected map with a single key"},
      {R"({"mode":0})", "expected value at line 1 column 9", "missing field `sound`"},
      {R"({"mode":3})", "expected value at line 1 column 9",
       "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"mode":null})", "expected value at line 1 column 9", "invalid type: null, expected string or map"},
      {R"(["kest",true,null,true,false,true,false,"22:00"])",
       "invalid length 8, expected struct Alerts with 9 elements at line 1 column 48"},
      {R"(["kest",true,null,true,false,true,false,"22:00","08:00"])", "ok"},
      {R"({"mode":"kest","sounds":{"base":"Bell"}})",
       "unknown variant `Bell`, expected one of `system`, `silent`, `croak`, `double`, `drop`, `pond`, `bell`, `bamboo`, "
       "`piano`, `retro`, `custom`, `random` at line 1 column 38"},
  });
  // `mode` is free text here, unlike the mode of `Alerts`, so `x` passes. With four elements where
  // three belong, the text reader points at the extra one, column 25, and the tree reader gives
  // the count.
  expect_cases<Settings>({
      {R"({"shortcut":"","mode":"x","delay":0})", "ok"},
      {R"({"shortcut":"","mode":"area"})", "missing field `delay` at line 1 column 29"},
      {R"({"delay":300})", "invalid value: integer `300`, expected u8 at line 1 column 12"},
      {R"({"delay":2.5})", "invalid type: floating point `2.5`, expected u8 at line 1 column 12"},
      {R"([])", "invalid length 0, expected struct Settings with 3 elements at line 1 column 2"},
      {R"(["PrintScreen","area",0,1])", "trailing characters at line 1 column 25",
       "invalid length 4, expected 3 elements in sequence"},
  });
  // `grid` takes `hex` as readily as `dots`, and `noteSize` may be 0. All six members are
  // required, and a short array reports how many elements it had, here 5.
  expect_cases<InterfacePreferences>({
      {R"({"weekends":true,"reduceMotion":false,"notePreview":false,"noteSize":0,"paper":true,"grid":"hex"})", "ok"},
      {R"({})", "missing field `grid` at line 1 column 2"},
      {R"({"paper":1})", "invalid type: integer `1`, expected a boolean at line 1 column 10"},
      {R"({"noteSize":15.5})", "invalid type: floating point `15.5`, expected u8 at line 1 column 16"},
      {R"({"weekends":null})", "invalid type: null, expected a boolean at line 1 column 16"},
      {R"(["dots",false,15,false,false])",
       "invalid length 5, expected struct InterfacePreferences with 6 elements at line 1 column 29"},
  });
}

}  // namespace
}  // namespace sorvik
