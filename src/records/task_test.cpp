/*
 * Checks how task records are written to JSON and read back, down to the exact wording and column
 * of the errors. Round trips give a record's text in declared member order and again with sorted
 * keys. Case tables pair an input with the outcome of reading it as text, and add a second outcome
 * where reading it as a request tree ends differently. The remaining tests cover a bare list of
 * steps, the reader's shorter way for text in the writer's layout, and equality.
 */
#include "records/task.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::Mode;
using json::testing::expect_cases;
using json::testing::expect_round_trip;

// The required members alone. It reads as valid but does not come back unchanged, since the writer
// adds `"fit":false`.
const std::string details_min = R"({"labels":[],"lists":[],"comments":[],"files":[],"time":""})";
// Without `details` and `bin`, which the writer omits when they are none, so this text also serves
// as a round trip.
const std::string task_min = R"({"id":"t","name":"n","col":0,"tag":"","p":2,"due":"","desc":"","art":"","steps":[]})";

TEST(WsTask, RoundTripsInDeclaredOrderAndSortedForTheFrontEnd) {
  expect_round_trip<Step>(R"({"text":"a","ok":true})", R"({"ok":true,"text":"a"})");
  expect_round_trip<Label>(R"({"name":"Work","color":"#12abEF"})", R"({"color":"#12abEF","name":"Work"})");
  // Sorting reaches into nested records: the step inside the list has its keys reordered too.
  expect_round_trip<Checklist>(R"({"name":"L","steps":[{"text":"a","ok":false}]})",
                               R"({"name":"L","steps":[{"ok":false,"text":"a"}]})");
  expect_round_trip<Comment>(R"({"text":"t","at":1700000000000,"edited":1700000000001})",
                             R"({"at":1700000000000,"edited":1700000000001,"text":"t"})");
  // The largest 64-bit unsigned value, 2^64 - 1, has to survive exactly; passing it through a
  // double would round it. `edited` is none here and leaves no key behind.
  expect_round_trip<Comment>(R"({"text":"t","at":18446744073709551615})", R"({"at":18446744073709551615,"text":"t"})");
  // Sorting compares whole keys byte by byte, so `done` comes before `due` because `o` precedes
  // `u`.
  expect_round_trip<Milestone>(
      R"({"at":"2025-03-01T09:00","kind":"moved","column":"B","stage":"doing","percent":40,"done":2,"total":5,"due":"2025-03-02 10:00"})",
      R"({"at":"2025-03-01T09:00","column":"B","done":2,"due":"2025-03-02 10:00","kind":"moved","percent":40,"stage":"doing","total":5})");
  expect_round_trip<Repeat>(R"({"unit":"month","step":1,"mode":"done","until":"","anchor":31})",
                            R"({"anchor":31,"mode":"done","step":1,"unit":"month","until":""})");
  // `minutes` is signed, so a negative value is kept as it stands.
  expect_round_trip<Reminder>(R"({"at":"2025-03-01T09:00","minutes":-2})", R"({"at":"2025-03-01T09:00","minutes":-2})");
  // Only the required members and `fit` are written when the rest is empty or none.
  expect_round_trip<Details>(R"({"labels":[],"lists":[],"comments":[],"files":[],"time":"","fit":false})",
                             R"({"comments":[],"files":[],"fit":false,"labels":[],"lists":[],"time":""})");
  // With the optional members filled in, they are written too. The percent of 150 is kept: the
  // reader's limit is the range of the 8-bit type, not 100.
  expect_round_trip<Details>(
      R"({"percent":150,"history":[{"at":"a","kind":"k","column":"c","stage":"s","percent":1,"done":0,"total":0,"due":""}],)"
      R"("repeat":{"unit":"day","step":0,"mode":"m","until":"","anchor":0},"reminder":{"at":"x","minutes":15},)"
      R"("labels":[{"name":"n","color":""}],"lists":[{"name":"L","steps":[]}],"comments":[{"text":"c","at":1}],)"
      R"("files":[{"id":"f","name":"a.jpg","size":3,"thumb":"","mime":"image/jpeg"}],"time":"09:30","fit":true})",
      R"({"comments":[{"at":1,"text":"c"}],"files":[{"id":"f","mime":"image/jpeg","name":"a.jpg","size":3,"thumb":""}],)"
      R"("fit":true,"history":[{"at":"a","column":"c","done":0,"due":"","kind":"k","percent":1,"stage":"s","total":0}],)"
      R"("labels":[{"color":"","name":"n"}],"lists":[{"name":"L","steps":[]}],"percent":150,)"
      R"("reminder":{"at":"x","minutes":15},"repeat":{"anchor":0,"mode":"m","step":0,"unit":"day","until":""},"time":"09:30"})");
  expect_round_trip<Task>(task_min,
                          R"({"art":"","col":0,"desc":"","due":"","id":"t","name":"n","p":2,"steps":[],"tag":""})");
  // `col` holds 2^32 - 1, the largest value of its type. `details` is written although its lists
  // are empty, because omission depends on the optional having no value, not on what it contains.
  expect_round_trip<Task>(
      R"({"id":"t","name":"n","col":4294967295,"tag":"x","p":4,"due":"2025-01-01","desc":"d","art":"file:f",)"
      R"("steps":[{"text":"s","ok":true}],"details":{"labels":[],"lists":[],"comments":[],"files":[],"time":"","fit":false},"bin":"trash"})",
      R"({"art":"file:f","bin":"trash","col":4294967295,"desc":"d","details":{"comments":[],"files":[],"fit":false,)"
      R"("labels":[],"lists":[],"time":""},"due":"2025-01-01","id":"t","name":"n","p":4,"steps":[{"ok":true,"text":"s"}],"tag":"x"})");
}

TEST(WsTask, SmallRecordsReportEachFault) {
  // Columns count from 1 and stand at the last byte read: `{"text":"a"}` is 12 bytes long, and the
  // missing `ok` is noticed at its closing brace. For an array that is too long, text stops at the
  // extra element, while the request tree already knows its length and reports 3.
  expect_cases<Step>({
      {R"({"text":"a"})", "missing field `ok` at line 1 column 12"},
      {R"({"text":"a","ok":0})", "invalid type: integer `0`, expected a boolean at line 1 column 18"},
      {R"({"text":"a","ok":null})", "invalid type: null, expected a boolean at line 1 column 21"},
      {R"({"text":"a","done":1,"ok":true})", "ok"},
      {R"(["a"])", "invalid length 1, expected struct Step with 2 elements at line 1 column 5"},
      {R"(["a",true,1])", "trailing characters at line 1 column 11",
       "invalid length 3, expected 2 elements in sequence"},
      {R"("a")", "invalid type: string \"a\", expected struct Step at line 1 column 3"},
  });
  // Reading checks presence and type, so `red` passes as a color. An unknown member is skipped
  // with its whole nested value.
  expect_cases<Label>({
      {R"({"name":"Work","color":"red","id":{"a":[1]}})", "ok"},
      {R"({"name":"Work"})", "missing field `color` at line 1 column 15"},
      {R"(["Work"])", "invalid length 1, expected struct Label with 2 elements at line 1 column 8"},
      {R"({"name":"Work","color":null})", "invalid type: null, expected a string at line 1 column 27"},
      {R"(5)", "invalid type: integer `5`, expected struct Label at line 1 column 1"},
  });
  // Steps in one list may mix the object and array forms. `null` does not stand for an empty list.
  expect_cases<Checklist>({
      {R"({"name":"List","steps":[{"text":"a","ok":false},["b",true]]})", "ok"},
      {R"({"steps":[]})", "missing field `name` at line 1 column 12"},
      {R"({"name":"List","steps":null})", "invalid type: null, expected a sequence at line 1 column 27"},
      {R"({"name":"List","steps":[{"text":"a"}]})", "missing field `ok` at line 1 column 36"},
  });
  // An object may leave `edited` out or set it to null, but an array needs the third element. A
  // negative integer is a bad value, whereas 1.5 is a bad type. The repeated `edited` is caught in
  // text even though its first value was null, so a member counts as seen by its key and not by
  // what it holds; the request tree has one entry per key and reads fine.
  expect_cases<Comment>({
      {R"({"text":"t","at":1,"edited":null})", "ok"},
      {R"(["t",1,null])", "ok"},
      {R"(["t",1])", "invalid length 2, expected struct Comment with 3 elements at line 1 column 7"},
      {R"({"text":"t","at":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 19"},
      {R"({"text":"t","at":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 20"},
      {R"({"text":"t","at":1,"edited":null,"edited":2})", "duplicate field `edited` at line 1 column 41", "ok"},
  });
  // 2147483648 is 2^31, one past the largest signed 32-bit value. It is reported at its last
  // digit, before the rest of the object is looked at.
  expect_cases<Reminder>({
      {R"(["2025-03-01T09:00",15])", "ok"},
      {R"({"at":"x","minutes":-2,"snooze":true})", "ok"},
      {R"({"minutes":15})", "missing field `at` at line 1 column 14"},
      {R"({"at":"x"})", "missing field `minutes` at line 1 column 10"},
      {R"({"minutes":2147483648,"at":"x"})", "invalid value: integer `2147483648`, expected i32 at line 1 column 21"},
      {R"({"at":"x","minutes":1.5})", "invalid type: floating point `1.5`, expected i32 at line 1 column 23"},
      {R"(["x"])", "invalid length 1, expected struct Reminder with 2 elements at line 1 column 5"},
  });
  // When several members are missing, the first in declared order is named, so `{}` reports `unit`
  // whatever order the keys could have come in. 65536 and 256 are each one past the range of
  // `step` and `anchor`.
  expect_cases<Repeat>({
      {R"({"anchor":1,"until":"","mode":"m","step":0,"unit":"days"})", "ok"},
      {R"({})", "missing field `unit` at line 1 column 2"},
      {R"({"unit":"day","step":1,"mode":"done","until":""})", "missing field `anchor` at line 1 column 48"},
      {R"({"unit":"day","step":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 26"},
      {R"(["day",1,"done","",256])", "invalid value: integer `256`, expected u8 at line 1 column 22"},
      {R"(["day",1,"done",""])", "invalid length 4, expected struct Repeat with 5 elements at line 1 column 19"},
  });
  // The numbers are not checked against each other: 101 percent with 3 done out of 2 is read as
  // given.
  expect_cases<Milestone>({
      {R"(["a","k","c","s",101,3,2,""])", "ok"},
      {R"(["a","k","c","s",1,0,0])", "invalid length 7, expected struct Milestone with 8 elements at line 1 column 23"},
      {R"({"kind":"k","column":"c","stage":"s","percent":1,"done":0,"total":0})",
       "missing field `at` at line 1 column 68"},
      {R"(["a","k","c","s",50.5,0,0,""])", "invalid type: floating point `50.5`, expected u8 at line 1 column 21"},
      {R"(["a","k","c","s",1,-1,0,""])", "invalid value: integer `-1`, expected u32 at line 1 column 21"},
  });
}

TEST(WsTask, DetailsTakesItsDefaultsButNeedsItsLists) {
  // A default covers a missing member, not a null one: `percent` takes null because it is
  // optional, while `history` and `fit` refuse it. For arrays, the first four positions have
  // defaults, so `[]` fails at `labels`, position 4 counted from zero. Six elements reach `lists`
  // and fail at `comments`, position 6. Nine are enough, as only `fit` is then left over.
  expect_cases<Details>({
      {details_min, "ok"},
      {R"({"percent":null,"repeat":null,"reminder":null,"labels":[],"lists":[],"comments":[],"files":[],"time":""})",
       "ok"},
      {R"({})", "missing field `labels` at line 1 column 2"},
      {R"({"labels":[],"lists":[],"comments":[]})", "missing field `files` at line 1 column 38"},
      {R"({"labels":[],"lists":[],"comments":[],"files":[]})", "missing field `time` at line 1 column 49"},
      {R"({"percent":256})", "invalid value: integer `256`, expected u8 at line 1 column 14"},
      {R"({"percent":-1})", "invalid value: integer `-1`, expected u8 at line 1 column 13"},
      {R"({"percent":50.0})", "invalid type: floating point `50.0`, expected u8 at line 1 column 15"},
      {R"({"history":null})", "invalid type: null, expected a sequence at line 1 column 15"},
      {R"({"fit":0})", "invalid type: integer `0`, expected a boolean at line 1 column 8"},
      {R"({"fit":null})", "invalid type: null, expected a boolean at line 1 column 11"},
      {R"({"labels":[],"labels":[]})", "duplicate field `labels` at line 1 column 21", "missing field `lists`"},
      // The number is the first required position the array lacks, not its length.
      {R"([])", "invalid length 4, expected struct Details with 10 elements at line 1 column 2"},
      {R"([null,[],null])", "invalid length 4, expected struct Details with 10 elements at line 1 column 14"},
      {R"([null,[],null,null,[],[]])",
       "invalid length 6, expected struct Details with 10 elements at line 1 column 25"},
      {R"([null,[],null,null,[],[],[],[],""])", "ok"},
      {R"([null,[],null,null,[],[],[],[],"",true,1])", "trailing characters at line 1 column 40",
       "invalid length 11, expected 10 elements in sequence"},
      {R"("x")", "invalid type: string \"x\", expected struct Details at line 1 column 3"},
  });
  // Nine elements, so `fit` has to come from its default.
  auto d = json::read_text<Details>(R"([7,[],null,null,[],[],[],[],"10:00"])");
  // Stops the test before the result is dereferenced, and shows the reader's message on failure.
  ASSERT_TRUE(d.has_value()) << d.error();
  // Compares an optional with a number: an empty one would be unequal, so this also shows that the
  // value is present.
  EXPECT_EQ(d->percent, 7);
  EXPECT_FALSE(d->fit);
  EXPECT_EQ(d->time, "10:00");
}

TEST(WsTask, TaskMessagesOnBothPaths) {
  // Also one element short of reaching `bin`, but `p` is a string here. The bad type at the fifth
  // element is reported before the length is judged.
  const std::string nine = R"(["t","n",0,"","2","","","",[]])";
  // A bad value ends the reading at once, so `{"id":"t","col":-1}` reports `col` and not the
  // missing `name`. An empty `details` object is not the same as none: its own `labels` is
  // missing, and the column is that of the inner closing brace. With nine array elements the
  // default fills position 9, and `bin` at position 10 gives the length in the message.
  expect_cases<Task>({
      {task_min, "ok"},
      {R"({"id":"t","name":"n","col":0,"tag":"","p":2,"due":"","desc":"","art":"","steps":[],"details":null,"bin":null})",
       "ok"},
      {R"({"id":"t","name":"n","col":0,"tag":"","p":2,"due":"","desc":"","steps":[]})",
       "missing field `art` at line 1 column 74"},
      {R"({"name":"n"})", "missing field `id` at line 1 column 12"},
      {R"({"id":"t","col":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 18"},
      {R"({"id":"t","col":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 26"},
      {R"({"id":"t","col":1.0})", "invalid type: floating point `1.0`, expected u32 at line 1 column 19"},
      {R"({"id":"t","p":256})", "invalid value: integer `256`, expected u8 at line 1 column 17"},
      {R"({"id":"t","bin":5})", "invalid type: integer `5`, expected a string at line 1 column 17"},
      {R"({"id":"t","details":null,"details":null})", "duplicate field `details` at line 1 column 34",
       "missing field `name`"},
      {R"({"id":"t","details":{}})", "missing field `labels` at line 1 column 22"},
      // `details` may be left off the end, `bin` after it may not.
      {R"(["t","n",0,"",2,"","","",[]])",
       "invalid length 10, expected struct Task with 11 elements at line 1 column 28"},
      {R"(["t","n",0,"",2,"","","",[],null])",
       "invalid length 10, expected struct Task with 11 elements at line 1 column 33"},
      {R"(["t","n",0,"",2,"","","",[],null,null])", "ok"},
      {R"(["t","n",0,"",2,"","",""])", "invalid length 8, expected struct Task with 11 elements at line 1 column 25"},
      {R"(["t","n",0,"",2,"","","",[],null,null,1])", "trailing characters at line 1 column 39",
       "invalid length 12, expected 11 elements in sequence"},
      {nine, "invalid type: string \"2\", expected u8 at line 1 column 17"},
  });
  // Plain command arguments would say "fewer elements" of a long array.
  EXPECT_EQ(json::testing::tree_outcome<Task>(R"(["t","n",0,"",2,"","","",[],null,null,1])", Mode::value),
            "invalid length 12, expected fewer elements in array");
}

// The list is read on its own, without a record around it. Whitespace after the value is allowed,
// a newline included, but anything else there is an error at its own column: in `[] []` the space
// is passed over and the second bracket, column 4, is reported.
TEST(WsTask, StepListFromItsOwnColumn) {
  using Steps = std::vector<Step>;
  EXPECT_EQ(json::testing::text_outcome<Steps>("[]"), "ok");
  EXPECT_EQ(json::testing::text_outcome<Steps>("[{\"text\":\"a\",\"ok\":true}]  \n"), "ok");
  EXPECT_EQ(json::testing::text_outcome<Steps>("[],"), "trailing characters at line 1 column 3");
  EXPECT_EQ(json::testing::text_outcome<Steps>("[] []"), "trailing characters at line 1 column 4");
  // The writer puts no spaces between tokens and keeps the order of the vector.
  EXPECT_EQ(json::write_text(Steps{{"a", true}, {"b", false}}), R"([{"text":"a","ok":true},{"text":"b","ok":false}])");
}

// Text as the writer lays it out is read by a shorter way (keys with their colons, booleans and
// letter strings in blocks); it must end where and as the general way ends.
TEST(WsTask, TextInTheWritersLayoutFailsWhereAnyOtherDoes) {
  using Steps = std::vector<Step>;
  // Columns count bytes, not letters, and bad UTF-8 is reported at the closing quote rather than
  // at the faulty byte. In the second broken text the value opens at column 10, four two-byte
  // letters fill 11 to 18, the lone lead byte is 19 and the quote is 20. A repeated key is
  // reported at its own closing quote, here column 27. The last entry has a space before a key,
  // which leaves the writer's layout and must still read the same.
  const std::pair<std::string, std::string> steps[] = {
      {R"([{"ok":true,"text":"a","ok":false}])", "duplicate field `ok` at line 1 column 27"},
      {R"([{"text":"a","ok":true,"ok":true}])", "duplicate field `ok` at line 1 column 27"},
      {R"([{"text":"Длинный текст шага номер два и ещё немного","ok":true}])", "ok"},
      {R"([{"text":"цена 5 € за штуку, не больше","ok":true}])", "ok"},
      // A lead byte just before the closing quote, at a block's end and inside one; a
      // continuation starting a block; an overlong pair.
      {"[{\"text\":\"0123456789abcde\xd0\",\"ok\":true}]", "invalid unicode code point at line 1 column 27"},
      {"[{\"text\":\"\xd0\xb0\xd0\xb1\xd0\xb2\xd0\xb3\xd0\",\"ok\":true}]",
       "invalid unicode code point at line 1 column 20"},
      {"[{\"text\":\"0123456789abcdef\x80xyz\",\"ok\":true}]", "invalid unicode code point at line 1 column 31"},
      {"[{\"text\":\"\xc0\x80 and more text here\",\"ok\":true}]", "invalid unicode code point at line 1 column 32"},
      {R"([{"text":"a","ok":truex}])", "expected `,` or `}` at line 1 column 23"},
      {R"([{"text":"a","ok":fals}])", "expected ident at line 1 column 23"},
      {R"([{"text":"a", "ok":true}])", "ok"},
  };
  // The text is printed with a failure, since the entries share this one line.
  for (const auto& [text, outcome] : steps) EXPECT_EQ(json::testing::text_outcome<Steps>(text), outcome) << text;
  // The repeat is not adjacent, and the first `history` was empty; it still counts as seen.
  EXPECT_EQ(json::testing::text_outcome<Details>(R"({"history":[],"percent":1,"history":[]})"),
            "duplicate field `history` at line 1 column 35");
  // The four leading optional members are absent, so the reader has to pass over them to reach
  // `labels`, and still pick up `fit` at the end.
  auto d = json::read_text<Details>(R"({"labels":[],"lists":[],"comments":[],"files":[],"time":"","fit":true})");
  ASSERT_TRUE(d.has_value());
  EXPECT_TRUE(d->fit);
}

// Both values are out of range on purpose, so the message tells which member was visited first.
TEST(WsTask, RequestOrderPicksTheFirstKeyByBytes) {
  // Text reports the member met first; a request visits `col` before `p`.
  expect_cases<Task>({
      {R"({"p":300,"col":-1})", "invalid value: integer `300`, expected u8 at line 1 column 8",
       "invalid value: integer `-1`, expected u32"},
  });
}

// Equality is memberwise, so the order of a list and the difference between none and an empty
// value both count.
TEST(WsTask, EqualityCountsEveryMember) {
  auto a = json::read_text<Task>(task_min);
  ASSERT_TRUE(a.has_value());
  Task b = *a;
  EXPECT_EQ(*a, b);
  // The optional now holds a value, though that value is a default one.
  b.details = Details{};
  EXPECT_NE(*a, b) << "no details is not the same as empty details";
  Details x = *json::read_text<Details>(details_min);
  Details y = x;
  x.labels = {{"a", ""}, {"b", ""}};
  y.labels = {{"b", ""}, {"a", ""}};
  EXPECT_NE(x, y) << "order of lists matters";
  y.labels = x.labels;
  EXPECT_EQ(x, y);
  // Zero percent is a value, while `x` still has none.
  y.percent = 0;
  EXPECT_NE(x, y);
}

}  // namespace
}  // namespace sorvik
