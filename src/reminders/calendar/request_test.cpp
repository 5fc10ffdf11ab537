/*
 * Tests how JSON turns into a calendars request. One table checks that each tag selects its
 * alternative, one test checks that field values arrive unchanged, and the last table fixes the
 * exact text of each refusal. Nothing here runs a request, so values that the handlers would
 * refuse later, such as a negative id or the url "u", are fine at this stage.
 */
#include "reminders/calendar/request.hpp"

#include <gtest/gtest.h>

namespace sorvik::calendar {
namespace {

// As the command reads its "request" argument: from the parsed call.
auto read(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v) << text;
  return json::read_value<Request>(*v, json::Mode::value);
}

// The index is the alternative's position in Request, so reordering the variant or its tags fails
// here. The cases also show that unknown members are skipped and that ids cover the whole signed
// range, up to 9223372036854775807.
TEST(CalendarRequest, ReadsEachVariant) {
  struct Case {
    const char* text;
    std::size_t index;
  };
  for (const Case& c : {
           Case{R"({"type":"list"})", 0},
           Case{R"({"type":"list","id":"ignored","value":[1]})", 0},
           Case{R"({"type":"preferences","extra":{"a":[]}})", 1},
           Case{R"({"type":"configure","value":{"a":1}})", 2},
           Case{R"({"type":"saveHistory","value":[1,2]})", 3},
           Case{R"({"type":"cache","id":-4})", 4},
           Case{R"({"type":"fetch"})", 5},
           Case{R"({"type":"add","name":"Работа","color":"#aabbcc","url":"u","text":"t","more":1})", 6},
           Case{R"({"type":"refresh","id":7,"text":"t"})", 7},
           Case{R"({"type":"edit","id":1,"name":"n","color":"#000000","visible":false})", 8},
           Case{R"({"type":"remove","id":9223372036854775807})", 9},
       }) {
    auto r = read(c.text);
    ASSERT_TRUE(r) << c.text << ": " << r.error();
    EXPECT_EQ(r->index(), c.index) << c.text;
  }
}

TEST(CalendarRequest, KeepsTheFieldsItRead) {
  // An explicit null counts as absent for an optional field.
  auto fetch = read(R"({"type":"fetch","id":null,"url":null})");
  ASSERT_TRUE(fetch);
  EXPECT_FALSE(std::get<request::Fetch>(*fetch).id.has_value());
  EXPECT_FALSE(std::get<request::Fetch>(*fetch).url.has_value());
  auto by_url = read(R"({"type":"fetch","url":"webcal://x"})");
  EXPECT_EQ(std::get<request::Fetch>(*by_url).url, "webcal://x");

  // For Configure null is a value like any other: the member is there, so this is no missing
  // field, and the null is kept.
  auto configure = read(R"({"type":"configure","value":null})");
  ASSERT_TRUE(configure);
  EXPECT_TRUE(std::get<request::Configure>(*configure).value.is_null());

  // The members come in a different order, with the tag in the middle, and the result is the same.
  // The spaces around the name survive, since trimming belongs to check_feed_fields and not to
  // reading.
  auto edit = read(R"({"visible":true,"color":"#A0b1C2","type":"edit","name":" Дом ","id":-1})");
  ASSERT_TRUE(edit);
  const auto& e = std::get<request::Edit>(*edit);
  EXPECT_EQ(e.id, -1);
  EXPECT_EQ(e.name, " Дом ");
  EXPECT_EQ(e.color, "#A0b1C2");
  EXPECT_TRUE(e.visible);

  auto add = read(R"({"type":"add","name":"a","color":"b","url":"c","text":"d"})");
  const auto& a = std::get<request::Add>(*add);
  // Four different letters joined in field order show that no member landed in another's place.
  EXPECT_EQ(a.name + a.color + a.url + a.text, "abcd");
}

// Messages are compared in full, so a change of wording breaks these cases. When several fields
// are missing, the first in the record's order is named: `add` without name and color reports
// `name`.
TEST(CalendarRequest, RefusalsNameWhatWasWrong) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Numbers are judged by how they are written: 1e3 is a whole number but counts as floating point
  // and is refused. 9223372036854775808 is one more than the largest id, so it is an invalid value
  // and not an invalid type. 1 is not taken as true, nor "1" as a number.
  for (const Case& c : {
           Case{R"("list")", "invalid type: string \"list\", expected internally tagged enum Request"},
           Case{R"(7)", "invalid type: integer `7`, expected internally tagged enum Request"},
           Case{R"({})", "missing field `type`"},
           Case{R"({"kind":"list"})", "missing field `type`"},
           Case{R"({"type":"List"})",
                "unknown variant `List`, expected one of `list`, `preferences`, `configure`, `saveHistory`, "
                "`cache`, `fetch`, `add`, `refresh`, `edit`, `remove`"},
           Case{R"({"type":3})", "invalid type: integer `3`, expected variant identifier"},
           Case{R"({"type":"cache"})", "missing field `id`"},
           Case{R"({"type":"cache","id":12.5})", "invalid type: floating point `12.5`, expected i64"},
           Case{R"({"type":"cache","id":1e3})", "invalid type: floating point `1000.0`, expected i64"},
           Case{R"({"type":"remove","id":9223372036854775808})",
                "invalid value: integer `9223372036854775808`, expected i64"},
           Case{R"({"type":"cache","id":"1"})", "invalid type: string \"1\", expected i64"},
           Case{R"({"type":"fetch","id":1.5})", "invalid type: floating point `1.5`, expected i64"},
           Case{R"({"type":"fetch","url":5})", "invalid type: integer `5`, expected a string"},
           Case{R"({"type":"edit","id":1,"name":"n","color":"#000000","visible":1})",
                "invalid type: integer `1`, expected a boolean"},
           Case{R"({"type":"edit","id":1,"color":"#000000"})", "missing field `name`"},
           Case{R"({"type":"add","url":"u","text":"t"})", "missing field `name`"},
           Case{R"({"type":"add","name":"n","color":null,"url":"u","text":"t"})",
                "invalid type: null, expected a string"},
           Case{R"({"type":"refresh","id":1})", "missing field `text`"},
           Case{R"({"type":"configure"})", "missing field `value`"},
           Case{R"({"type":"saveHistory"})", "missing field `value`"},
       }) {
    auto r = read(c.text);
    // Stops at the first request that is read against expectation, because error() may be asked
    // only of a refusal.
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace sorvik::calendar
