/*
 * Checks which JSON forms the canvas records accept, the exact error for a refused one, and the
 * text that accepted values are written back as. Cases go down two paths: stored text is read
 * directly and its errors end in a line and column, while a request is parsed into a tree first
 * and its errors carry no position. The paths also treat repeated keys differently, so some cases
 * list a separate outcome for the request. The tests share no state beyond the constant list of
 * kinds and can run in any order.
 */
#include "records/canvas.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;
using json::testing::text_outcome;
using json::testing::tree_outcome;

// The order is that of the variant indexes, so `sticky` is 0 and `line` is 10. The text is spliced
// into the expected error for an unknown kind and has to match it to the character.
constexpr const char* kinds =
    "expected one of `sticky`, `text`, `rect`, `oval`, `link`, `image`, `task`, `note`, `pen`, `arrow`, `line`";

// The untagged colour and the buffered content fail just after their value, whatever follows.
TEST(PersCanvas, BufferedFailuresStandJustAfterTheValue) {
  // Columns count from 1 and name the last character of the failing value. In the first case
  // `true` fills columns 19 to 22, so the error says 22, and the spaces, newlines or members added
  // after it in the next cases leave that number alone. For content the last character is its
  // closing bracket, as in column 69 for the `rect` object.
  const std::string color = "data did not match any variant of untagged enum Color";
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {R"({"id":"i","color":true})", color + " at line 1 column 22"},
      {R"({"id":"i","color":true  })", color + " at line 1 column 22"},
      {"{\"id\":\"i\",\"color\":true\n}", color + " at line 1 column 22"},
      {R"({"id":"i","color":true , "x":0})", color + " at line 1 column 22"},
      {R"(["i",0,0,1,1,true])", color + " at line 1 column 17"},
      {R"(["i",0,0,1,1,true , null])", color + " at line 1 column 17"},
      {"[\"i\",0,0,1,1,true\n,\nnull]", color + " at line 1 column 17"},
      {R"({"id":"i","x":0,"y":0,"w":1,"h":1,"color":0,"content":{"kind":"rect"}})",
       "missing field `text` at line 1 column 69"},
      {R"({"id":"i","x":0,"y":0,"w":1,"h":1,"color":0,"content":{"kind":"rect"}   })",
       "missing field `text` at line 1 column 69"},
      {"{\"id\":\"i\",\"x\":0,\"y\":0,\"w\":1,\"h\":1,\"color\":0,\"content\":{\"kind\":\"rect\",\"url\":1}\n}",
       "unknown field `url`, expected `text` at line 1 column 77"},
      {R"(["i",0,0,1,1,0,null,null,["rect"] ])",
       "invalid length 0, expected struct variant Content::Rect with 1 element at line 1 column 33"},
      {"[\"i\",0,0,1,1,0,null,null,[\"oval\",\"a\",\"b\"]\n]",
       "invalid length 2, expected 1 element in sequence at line 1 column 41"},
  };
  // The input is streamed into the failure message because several cases share one expected error,
  // which alone would not tell them apart.
  for (const auto& [text, error] : cases) EXPECT_EQ(text_outcome<Item>(text), error) << text;
}

// Takes one sample of each kind through both readers and both writers, and requires the two
// readers to agree on the value.
TEST(PersCanvas, EveryContentKindRoundTrips) {
  // A sample's position must equal the variant index of its kind, since the loop compares
  // `index()` with `i`. Each sample is also the exact text expected back, so it has `kind` first,
  // no spaces, and numbers as the writer forms them, such as `0.0` and `12.25`.
  const char* contents[] = {
      R"({"kind":"sticky","text":"Купить"})",
      R"({"kind":"text","text":""})",
      R"({"kind":"rect","text":"r"})",
      R"({"kind":"oval","text":"o"})",
      R"({"kind":"link","text":"","url":"https://example.org/a?b=1"})",
      R"({"kind":"image","data":"data:image/jpeg;base64,/9j/2Q=="})",
      R"({"kind":"task","ref":{"board":"b","task":"t"}})",
      R"({"kind":"note","id":"n1"})",
      R"({"kind":"pen","points":[{"x":0.0,"y":0.5},{"x":12.25,"y":3.0}]})",
      R"({"kind":"arrow","from":"a","to":"b"})",
      R"({"kind":"line"})",
  };
  for (std::size_t i = 0; i < std::size(contents); ++i) {
    // In the sorted form `kind` takes its place among the keys.
    auto r = json::read_text<Content>(contents[i]);
    // A failed read ends the test here, because the lines below dereference the result.
    ASSERT_TRUE(r.has_value()) << contents[i] << ": " << r.error();
    EXPECT_EQ(r->index(), i);
    EXPECT_EQ(json::write_text(*r), contents[i]);
    // The second path starts from the same text but goes through a parsed tree, whose own text
    // serves as the expected sorted form. For the arrow that puts `from` before `kind` and `to`
    // after it.
    auto v = json::parse(contents[i]);
    ASSERT_TRUE(v.has_value());
    auto t = json::read_value<Content>(*v);
    ASSERT_TRUE(t.has_value()) << t.error();
    EXPECT_TRUE(*t == *r);
    EXPECT_EQ(json::write_sorted(*t), json::to_text(*v));
  }
}

TEST(PersCanvas, ContentForms) {
  // The second string is the outcome for stored text, and a third one, where given, is that for a
  // request. `kind` may come after the other members, so these are held back until it is known.
  // That shows in the columns: a repeated `kind` fails at the end of the second key, column 23,
  // but a repeated `text` fails at the closing brace, column 39. In the array form the lengths
  // leave out the kind itself, so `["link","t"]` has length 1. An index works like a name, so
  // `[4,"t","u"]` is a link.
  expect_cases<Content>({
      {R"({"text":"t","kind":"sticky"})", "ok"},
      {R"(["sticky","t"])", "ok"},
      {R"(["arrow"])", "ok"},
      {R"(["line","a"])", "ok"},
      {R"({"kind":"arrow","from":null})", "ok"},
      {R"({"text":"t"})", "missing field `kind` at line 1 column 12"},
      {R"({"kind":"Sticky","text":"t"})", std::string("unknown variant `Sticky`, ") + kinds + " at line 1 column 16"},
      {R"({"kind":"sticky","kind":"text","text":"x"})", "duplicate field `kind` at line 1 column 23", "ok"},
      {R"({"kind":"text","url":"u"})", "unknown field `url`, expected `text` at line 1 column 25"},
      // The buffered members keep a repeat from stored text; a request keeps the last.
      {R"({"kind":"sticky","text":"a","text":"b"})", "duplicate field `text` at line 1 column 39", "ok"},
      {R"({"kind":"arrow","via":"x"})", "unknown field `via`, expected `from` or `to` at line 1 column 26"},
      {R"({"kind":"link","text":"t"})", "missing field `url` at line 1 column 26"},
      {R"({"kind":"rect"})", "missing field `text` at line 1 column 15"},
      {R"({"kind":"task","ref":{"board":"b"}})", "missing field `task` at line 1 column 35"},
      {R"({"kind":"pen","points":[{"x":1}]})", "missing field `y` at line 1 column 33"},
      {R"({"kind":"pen","points":{}})", "invalid type: map, expected a sequence at line 1 column 26"},
      {R"(["sticky"])", "invalid length 0, expected struct variant Content::Sticky with 1 element at line 1 column 10"},
      {R"(["link","t"])",
       "invalid length 1, expected struct variant Content::Link with 2 elements at line 1 column 12"},
      {R"(["note","a","b"])", "invalid length 2, expected 1 element in sequence at line 1 column 16"},
      {R"(["arrow","a","b","c"])", "invalid length 3, expected 2 elements in sequence at line 1 column 21"},
      {R"([])", "missing field `kind` at line 1 column 2"},
      {R"("sticky")", R"(invalid type: string "sticky", expected internally tagged enum Content at line 1 column 8)"},
      // Stored text and requests both name the kind by its index too.
      {R"({"kind":0,"text":"t"})", "ok"},
      {R"([4,"t","u"])", "ok"},
      {R"({"kind":10})", "ok"},
      {R"({"kind":11})", "invalid value: integer `11`, expected variant index 0 <= i < 11 at line 1 column 10"},
      // A stored text may repeat a key, which fails whatever its first value was; a request keeps the last.
      {R"({"kind":"task","ref":{"board":null,"board":"b","task":"t"}})", "duplicate field `board` at line 1 column 59",
       "ok"},
      {R"({"kind":-1})", "invalid type: integer `-1`, expected variant identifier at line 1 column 10",
       "invalid type: integer `-1`, expected variant identifier"},
  });
  // Plain command arguments are no buffered copy: the index is refused there.
  EXPECT_EQ(tree_outcome<Content>(R"({"kind":0,"text":"t"})", json::Mode::value),
            "invalid type: integer `0`, expected variant identifier");
}

// A number must lie within 0 to 255, while a text is taken as it is, even when empty. Several
// refused items also lack required fields, which shows that the colour is judged before missing
// fields are looked for.
TEST(PersCanvas, ColorIsAnIndexOrAText) {
  const std::string no_match = "data did not match any variant of untagged enum Color";
  expect_cases<Item>({
      {R"({"id":"i","x":0,"y":0,"w":1,"h":1,"color":255,"content":{"kind":"line"}})", "ok"},
      {R"({"id":"i","x":0,"y":0,"w":1,"h":1,"color":"","content":{"kind":"line"}})", "ok"},
      {R"({"id":"i","x":0,"y":0,"w":1,"h":1,"color":256,"content":{"kind":"line"}})",
       no_match + " at line 1 column 45"},
      {R"({"id":"i","color":-1})", no_match + " at line 1 column 20"},
      {R"({"id":"i","color":2.5})", no_match + " at line 1 column 21"},
      {R"({"id":"i","color":true})", no_match + " at line 1 column 22"},
      {R"({"id":"i","color":null})", no_match + " at line 1 column 22"},
      {R"({"id":"i","color":[1]})", no_match + " at line 1 column 21"},
  });
  // The first text is both the input and the form written in field order; the second is the same
  // item with its keys sorted at each level.
  expect_round_trip<Item>(R"({"id":"i","x":0.0,"y":0.0,"w":1.0,"h":1.0,"color":7,"content":{"kind":"line"}})",
                          R"({"color":7,"content":{"kind":"line"},"h":1.0,"id":"i","w":1.0,"x":0.0,"y":0.0})");
  // The index 7 and the text "7" must stay distinct: they compare unequal, and the text is written
  // back with its quotes. Merging them would change the type of a stored value.
  auto index = json::read_text<Item>(R"(["i",0,0,1,1,7,null,null,["line"]])");
  auto text = json::read_text<Item>(R"(["i",0,0,1,1,"7",null,null,["line"]])");
  ASSERT_TRUE(index.has_value() && text.has_value());
  EXPECT_FALSE(*index == *text);
  EXPECT_EQ(json::write_text(text->color), R"("7")");
}

TEST(PersCanvas, ItemCameraAndSheetForms) {
  // A length error names the position of the first required element that is missing, not the
  // number given. With seven elements `group` is absent too, but it may be left out, so the error
  // falls on `content` and says 8, the same as with eight elements. Negative widths and heights
  // are accepted. A first `null` still counts as a use of the key, so the second `group` is a
  // duplicate in stored text.
  expect_cases<Item>({
      {R"({"id":"i","x":5,"y":0,"w":-3,"h":-4,"color":1,"finish":null,"content":{"kind":"arrow"}})", "ok"},
      {R"({"id":"i","x":5,"y":0,"w":1,"h":1,"color":1,"finish":"Solid","content":{"kind":"line"}})",
       "unknown variant `Solid`, expected `solid` or `outline` at line 1 column 60"},
      {R"({"id":"i","x":0,"y":0,"w":1,"w":"x"})", "duplicate field `w` at line 1 column 31",
       R"(invalid type: string "x", expected f64)"},
      {R"({"group":null,"group":"g"})", "duplicate field `group` at line 1 column 21", "missing field `id`"},
      {R"({"y":0,"w":1})", "missing field `id` at line 1 column 13"},
      {R"({"id":"i","x":0,"y":0,"w":1,"h":1,"color":1})", "missing field `content` at line 1 column 44"},
      {R"({"id":"i","x":"0"})", R"(invalid type: string "0", expected f64 at line 1 column 17)"},
      {R"({"id":"i","size":1})",
       "unknown field `size`, expected one of `id`, `x`, `y`, `w`, `h`, `color`, `finish`, "
       "`group`, `content` at line 1 column 16"},
      {R"(["i",0,0])", "invalid length 3, expected struct Item with 9 elements at line 1 column 9"},
      {R"(["i",0,0,1,1,0,"solid"])", "invalid length 8, expected struct Item with 9 elements at line 1 column 23"},
      {R"(["i",0,0,1,1,0,null,null])", "invalid length 8, expected struct Item with 9 elements at line 1 column 25"},
      {R"(["i",0,0,1,1,0,null,"",["rect",""]])", "ok"},
  });
  // Whole numbers are accepted for the `f64` fields, but `null` is not. An unknown field is
  // reported at the end of its key, and a missing one at the closing brace.
  expect_cases<Camera>({
      {R"([0,0,1])", "ok"},
      {R"({"x":0,"y":0})", "missing field `zoom` at line 1 column 13"},
      {R"({"x":0,"y":0,"zoom":1,"z":0})", "unknown field `z`, expected one of `x`, `y`, `zoom` at line 1 column 25"},
      {R"([0,0])", "invalid length 2, expected struct Camera with 3 elements at line 1 column 5"},
      {R"({"x":null})", "invalid type: null, expected f64 at line 1 column 9"},
  });
  // With two known names the message joins them by `or`; from three on it says `one of`, as for
  // the camera above.
  expect_cases<Point>({{R"({"x":1,"z":2})", "unknown field `z`, expected `x` or `y` at line 1 column 10"}});
  // `items` may be empty but not `null`. The forms can be mixed, as with the camera given as an
  // array inside an object. An error inside an element keeps its position in the whole text, here
  // the end of the `kind` key at column 54.
  expect_cases<Sheet>({
      {R"({"id":"s","name":"n","camera":[0,0,1],"items":[]})", "ok"},
      {R"({"id":"s","name":"n","camera":[0,0,1],"items":null})",
       "invalid type: null, expected a sequence at line 1 column 50"},
      {R"({"id":"s","name":"n","camera":[0,0,1],"items":[{"kind":"note"}]})",
       "unknown field `kind`, expected one of `id`, `x`, `y`, `w`, `h`, `color`, `finish`, `group`, `content` at "
       "line 1 column 54"},
      {R"(["s","n",[0,0,1]])", "invalid length 3, expected struct Sheet with 4 elements at line 1 column 17"},
      {R"({"id":"s","name":"n","camera":[0,0,1],"items":[],"grid":1})",
       "unknown field `grid`, expected one of `id`, `name`, `camera`, `items` at line 1 column 55"},
  });
}

// The second item has no `finish` or `group` and its arrow no `from`; these must stay absent when
// written, not turn into `null`. Sorting applies to keys, while `a` and `b` keep their order in
// `items`. The mixed case of the colour, the Cyrillic name and the exponent in `1e21` must survive
// unchanged.
TEST(PersCanvas, SheetRoundTripsWithItsOmissions) {
  expect_round_trip<Sheet>(
      R"({"id":"s","name":"Доска","camera":{"x":-120.5,"y":40.0,"zoom":1.25},"items":[)"
      R"({"id":"a","x":1.0,"y":2.0,"w":3.0,"h":4.0,"color":"#A0b0C0","finish":"outline","group":"g",)"
      R"("content":{"kind":"sticky","text":"x"}},)"
      R"({"id":"b","x":0.0,"y":0.0,"w":-5.0,"h":1e21,"color":0,"content":{"kind":"arrow","to":"a"}}]})",
      R"({"camera":{"x":-120.5,"y":40.0,"zoom":1.25},"id":"s","items":[)"
      R"({"color":"#A0b0C0","content":{"kind":"sticky","text":"x"},"finish":"outline","group":"g","h":4.0,"id":"a",)"
      R"("w":3.0,"x":1.0,"y":2.0},)"
      R"({"color":0,"content":{"kind":"arrow","to":"a"},"h":1e21,"id":"b","w":-5.0,"x":0.0,"y":0.0}],"name":"Доска"})");
}

}  // namespace
}  // namespace sorvik
