/*
 * Checks how records described by field lists are read from JSON and written back, down to the
 * exact wording and column of each error. Small sample structs get a `record` or `tagged`
 * description, and the tests then run tables of texts through two readers. One reads straight from
 * the text and reports a position; the other parses to a tree first, so it has no positions and
 * has already settled repeated keys. Where the two answer differently, the tables pin both
 * answers. The last test covers the writers and reads their output back, comparing with the
 * structs' own equality.
 */
#include "json/record.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "records/choices.hpp"
#include "records/task_ref.hpp"

namespace sorvik::json {
namespace {

// Exercises every presence rule: required, optional, defaulted (twice, before a required one).
struct Probe {
  std::string name;
  // Absent and null are both accepted when reading an object, without `or_default`. It has no omit
  // rule either, so an empty one is written as null.
  std::optional<std::string> note;
  // The 3 is what a record without `level` ends up with. A present value must be an integer that
  // fits u8: 256 and -1 are refused, and so is null.
  std::uint8_t level = 3;
  std::vector<TaskRef> refs;
  // The initializer does not make this optional: the description lacks `or_default`, so
  // `{"name":"a"}` fails with a missing `count`. It stands last so that the array form has a
  // required member after two defaulted ones.
  std::uint32_t count = 0;
  bool operator==(const Probe&) const = default;
};

struct Daily {
  std::uint32_t step = 0;
  std::string until;
  // Holder's defaulted comparison reaches this one through the optional and the variant, so both
  // alternatives need an equality of their own.
  bool operator==(const Daily&) const = default;
};
struct Dates {
  std::vector<std::string> dates;
  bool operator==(const Dates&) const = default;
};
using Rule = std::variant<Daily, Dates>;

struct Holder {
  Tone tone = Tone::system;
  std::optional<Rule> rule;
  bool operator==(const Holder&) const = default;
};

}  // namespace
}  // namespace sorvik::json

namespace J = sorvik::json;
// These specializations sit outside the unnamed namespace because a template may only be
// specialized in a namespace that encloses it, and they must come before the first use of each
// type. The order of the fields matters: it gives the positions in the array form, the order
// `write_text` uses, and which missing field is named first. For `{}` that is `name`, though
// `count` is missing too.
template <>
inline constexpr auto J::record<J::Probe> =
    J::Record{"Probe",
              J::Unknown::skip,
              J::field("name", &J::Probe::name),
              J::field("note", &J::Probe::note),
              J::field("level", &J::Probe::level).or_default(),
              J::field("refs", &J::Probe::refs).or_default().omit_when(J::is_empty),
              J::field("count", &J::Probe::count)};
// The name is pasted into messages after the word struct, which gives "expected struct variant
// Rule::Daily with 2 elements". With `refuse`, a key such as `every` is an error here, while Probe
// and Holder skip keys they don't know.
template <>
inline constexpr auto J::record<J::Daily> = J::Record{
    "variant Rule::Daily", J::Unknown::refuse, J::field("step", &J::Daily::step), J::field("until", &J::Daily::until)};
template <>
inline constexpr auto J::record<J::Dates> =
    J::Record{"variant Rule::Dates", J::Unknown::refuse, J::field("dates", &J::Dates::dates)};
// The names must stand in the order of the variant's alternatives, since a tag may also be given
// as an index: `"kind":1` selects Dates and then fails for want of `dates`. The 2 is the number of
// names and the bound in the index message.
template <>
inline constexpr auto J::tagged<J::Rule> = J::Tagged<J::Rule, 2>{"Rule", "kind", {"daily", "dates"}};
// An absent `rule` is accepted on reading because the member is optional, and `omit_when` leaves
// an empty one out on writing instead of giving null.
template <>
inline constexpr auto J::record<J::Holder> = J::Record{"Holder", J::Unknown::skip, J::field("tone", &J::Holder::tone),
                                                       J::field("rule", &J::Holder::rule).omit_when(J::is_none)};

namespace sorvik::json {
namespace {

// Folds the outcome into one string so a table row can compare it directly. The value read is
// dropped, so "ok" says only that reading succeeded, not what was stored.
template <class T>
std::string from_text(std::string_view text) {
  auto r = read_text<T>(text);
  return r.has_value() ? "ok" : r.error();
}

// The request path: the text parsed into a sorted tree, then read as a buffered copy.
template <class T>
std::string from_request(std::string_view text, Mode mode = Mode::buffered) {
  auto v = parse(text);
  // The prefix tells a text that is not valid JSON from one that parsed but does not fit the type.
  // Parse errors keep their position; those from `read_value` below have none, as the tree no
  // longer knows the text.
  if (!v.has_value()) return "parse: " + v.error();
  auto r = read_value<T>(*v, mode);
  return r.has_value() ? "ok" : r.error();
}

// One input with its expected answer on each path. Both answers are full messages, so a change of
// wording or column in the reader shows up here.
struct Case {
  std::string text;
  std::string stored;   // from stored text, with the position
  std::string request;  // from a request (buffered copy)
};

TEST(Record, TaskRefMessagesOnBothPaths) {
  // Columns count from 1. A missing field is reported at the closing brace: `{"board":"b1"}` has
  // 14 characters, hence column 14. A bad scalar is reported at its last character, but an opening
  // bracket is not consumed first, so `{"board":[1]` gives column 9, the colon. Repeated and
  // unknown keys are reported at the end of the key, before their value is looked at. An array
  // that is too long differs by path: the text reader stops after two elements and finds something
  // left over, while the tree already knows its length is 3.
  const Case cases[] = {
      {R"({"board":"b1","task":"t1"})", "ok", "ok"},
      {R"(["b1","t1"])", "ok", "ok"},
      {R"({"board":"b1"})", "missing field `task` at line 1 column 14", "missing field `task`"},
      {R"({"task":"t1"})", "missing field `board` at line 1 column 13", "missing field `board`"},
      {R"({"board":"b1","task":"t1","title":"x"})",
       "unknown field `title`, expected `board` or `task` at line 1 column 33",
       "unknown field `title`, expected `board` or `task`"},
      {R"({"title" : {"x":[1]},"board":"b1","task":"t1"})",
       "unknown field `title`, expected `board` or `task` at line 1 column 8",
       "unknown field `title`, expected `board` or `task`"},
      {R"(["b1"])", "invalid length 1, expected struct TaskRef with 2 elements at line 1 column 6",
       "invalid length 1, expected struct TaskRef with 2 elements"},
      {R"([])", "invalid length 0, expected struct TaskRef with 2 elements at line 1 column 2",
       "invalid length 0, expected struct TaskRef with 2 elements"},
      {R"(["b1","t1","x"])", "trailing characters at line 1 column 12",
       "invalid length 3, expected 2 elements in sequence"},
      {R"(["b1","t1",])", "trailing comma at line 1 column 12", "parse: trailing comma at line 1 column 12"},
      {R"({"board":"b1","board":"b2","task":"t"})", "duplicate field `board` at line 1 column 21", "ok"},
      // A repeated board fails as one whatever its first value was.
      {R"({"board":null,"board":"b2","task":"t"})", "duplicate field `board` at line 1 column 21", "ok"},
      {R"({"board":[{}],"task":"t","board":"b2"})", "duplicate field `board` at line 1 column 32", "ok"},
      // Only the board is read so: a failed task stands over a later one.
      {R"({"board":"b","task":null,"task":"t"})", "invalid type: null, expected a string at line 1 column 24", "ok"},
      {R"({"board":null,"task":"t"})", "invalid type: null, expected a string at line 1 column 13",
       "invalid type: null, expected a string"},
      {R"({"board":1,"task":"t"})", "invalid type: integer `1`, expected a string at line 1 column 10",
       "invalid type: integer `1`, expected a string"},
      // Two bad members: text order on the stored path, key order on the request path.
      {R"({"task":1,"board":true})", "invalid type: integer `1`, expected a string at line 1 column 9",
       "invalid type: boolean `true`, expected a string"},
      {R"({"board":[1],"task":"t"})", "invalid type: sequence, expected a string at line 1 column 9",
       "invalid type: sequence, expected a string"},
      {R"(null)", "invalid type: null, expected struct TaskRef at line 1 column 4",
       "invalid type: null, expected struct TaskRef"},
      {R"("x\"y")", R"(invalid type: string "x\"y", expected struct TaskRef at line 1 column 6)",
       R"(invalid type: string "x\"y", expected struct TaskRef)"},
      {R"(2.0)", "invalid type: floating point `2.0`, expected struct TaskRef at line 1 column 3",
       "invalid type: floating point `2.0`, expected struct TaskRef"},
      {R"({"board":"","task":""})", "ok", "ok"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run shows each failing row, and the
  // streamed text tells which row it was.
  for (const auto& c : cases) {
    EXPECT_EQ(from_text<TaskRef>(c.text), c.stored) << c.text;
    EXPECT_EQ(from_request<TaskRef>(c.text), c.request) << c.text;
  }
  // A plain value tree (command arguments) says a long array differently.
  EXPECT_EQ(from_request<TaskRef>(R"(["b1","t1","x"])", Mode::value),
            "invalid length 3, expected fewer elements in array");
}

TEST(Record, PresenceRulesAndValues) {
  // Numbers out of range are an invalid value, while anything with a fraction or exponent is an
  // invalid type, even when whole: 2.0 and 1e3 are refused for u32. 18446744073709551616 is 2 to
  // the 64th, one past the largest 64-bit integer, so it is read as floating point. In the array
  // form `["a",null]` reports length 4, not 2: `level` and `refs` at indexes 2 and 3 take their
  // defaults, and `count` at index 4 is the first that can't be filled.
  const Case cases[] = {
      {R"({"name":"a","count":1})", "ok", "ok"},
      {R"({"name":"a","count":1,"extra":[{"x":[1,{"y":null}]}]})", "ok", "ok"},
      {R"({"Name":"a","count":1})", "missing field `name` at line 1 column 22", "missing field `name`"},
      {R"({})", "missing field `name` at line 1 column 2", "missing field `name`"},
      {R"({"count":1})", "missing field `name` at line 1 column 11", "missing field `name`"},
      {R"({"name":"a"})", "missing field `count` at line 1 column 12", "missing field `count`"},
      {R"({"name":"a","note":null,"count":1})", "ok", "ok"},
      {R"({"name":"a","level":null,"count":1})", "invalid type: null, expected u8 at line 1 column 24",
       "invalid type: null, expected u8"},
      {R"({"name":"a","level":256,"count":1})", "invalid value: integer `256`, expected u8 at line 1 column 23",
       "invalid value: integer `256`, expected u8"},
      {R"({"name":"a","level":-1,"count":1})", "invalid value: integer `-1`, expected u8 at line 1 column 22",
       "invalid value: integer `-1`, expected u8"},
      {R"({"name":"a","level":1.5,"count":1})", "invalid type: floating point `1.5`, expected u8 at line 1 column 23",
       "invalid type: floating point `1.5`, expected u8"},
      {R"({"name":"a","count":2.0})", "invalid type: floating point `2.0`, expected u32 at line 1 column 23",
       "invalid type: floating point `2.0`, expected u32"},
      {R"({"name":"a","count":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 22",
       "invalid value: integer `-1`, expected u32"},
      {R"({"name":"a","count":1e3})", "invalid type: floating point `1000.0`, expected u32 at line 1 column 23",
       "invalid type: floating point `1000.0`, expected u32"},
      {R"({"name":"a","count":18446744073709551616})",
       "invalid type: floating point `1.8446744073709552e19`, expected u32 at line 1 column 40",
       "invalid type: floating point `1.8446744073709552e19`, expected u32"},
      {R"({"name":"a","count":"1"})", R"(invalid type: string "1", expected u32 at line 1 column 23)",
       R"(invalid type: string "1", expected u32)"},
      {R"({"name":true,"count":1})", "invalid type: boolean `true`, expected a string at line 1 column 12",
       "invalid type: boolean `true`, expected a string"},
      {R"({"name":"a","refs":{},"count":1})", "invalid type: map, expected a sequence at line 1 column 19",
       "invalid type: map, expected a sequence"},
      {R"({"name":"a","refs":[{"board":"b"}],"count":1})", "missing field `task` at line 1 column 33",
       "missing field `task`"},
      // The array form: defaulted members may be left off the end, the optional one may not.
      {R"(["a",null,1,[],5])", "ok", "ok"},
      {R"(["a",null])", "invalid length 4, expected struct Probe with 5 elements at line 1 column 10",
       "invalid length 4, expected struct Probe with 5 elements"},
      {R"(["a"])", "invalid length 1, expected struct Probe with 5 elements at line 1 column 5",
       "invalid length 1, expected struct Probe with 5 elements"},
      {R"(["a",null,1,[],5,6])", "trailing characters at line 1 column 18",
       "invalid length 6, expected 5 elements in sequence"},
      {R"(["a",null,1 ,[] , 5 ])", "ok", "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from_text<Probe>(c.text), c.stored) << c.text;
    EXPECT_EQ(from_request<Probe>(c.text), c.request) << c.text;
  }
}

// Keys as the writer lays them out are taken where they stand, the last ones of a text too; any
// other order, spacing, repeat or cut leaves the record to the general path with the same answer.
TEST(Record, KeysTakenWhereTheyStandAnswerAsTheGeneralPath) {
  // The near misses matter most: `coun` and `counts` share a start with `count` but must be
  // skipped as unknown keys, so the first leaves `count` missing and the second does not. The cut
  // texts end inside the record, and the error stands at their last character:
  // `{"name":"a","count":1` is 21 long, hence column 21.
  const Case cases[] = {
      {R"({"name":"a","count":1})", "ok", "ok"},
      {R"({"name":"a","coun":1})", "missing field `count` at line 1 column 21", "missing field `count`"},
      {R"({"count":1,"name":"a"})", "ok", "ok"},
      {R"({"name":"a","name":"b","count":1})", "duplicate field `name` at line 1 column 18", "ok"},
      {R"({"name":"a","count":1,"count":2})", "duplicate field `count` at line 1 column 29", "ok"},
      {R"({"name":"a","count":1)", "EOF while parsing an object at line 1 column 21",
       "parse: EOF while parsing an object at line 1 column 21"},
      {R"({"name":"a","count")", "EOF while parsing an object at line 1 column 19",
       "parse: EOF while parsing an object at line 1 column 19"},
      {R"({"name":"a","cou)", "EOF while parsing a string at line 1 column 16",
       "parse: EOF while parsing a string at line 1 column 16"},
      {R"({"name":"a","count":"x"})", R"(invalid type: string "x", expected u32 at line 1 column 23)",
       R"(invalid type: string "x", expected u32)"},
      {R"({"name":"a", "count":1})", "ok", "ok"},
      {R"({"name":"a","level":7,"note":null,"count":1})", "ok", "ok"},
      {R"({"note":"n","name":"a","count":1,"extra":[1]})", "ok", "ok"},
      {R"({"name":"a","count":1,"level":300})", "invalid value: integer `300`, expected u8 at line 1 column 33",
       "invalid value: integer `300`, expected u8"},
      // The first failure stands; a request keeps the last repeat.
      {R"({"name":"a","count":1,"level":300,"level":3})",
       "invalid value: integer `300`, expected u8 at line 1 column 33", "ok"},
      {R"({"name":"a","counts":1,"count":1})", "ok", "ok"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from_text<Probe>(c.text), c.stored) << c.text;
    EXPECT_EQ(from_request<Probe>(c.text), c.request) << c.text;
  }
}

TEST(Record, ReadValuesAndDefaults) {
  // Takes the largest u32, puts the keys out of declared order and gives the TaskRef in its array
  // form, so a value landing in the wrong member would show.
  auto r = read_text<Probe>(R"({"count":4294967295,"name":"x","refs":[["b","t"]]})");
  // ASSERT rather than EXPECT, because the lines below dereference the result and must not run
  // when it holds an error.
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(r->level, 3);  // default kept
  EXPECT_FALSE(r->note.has_value());
  EXPECT_EQ(r->count, 4294967295u);
  // The size has to be settled before `refs[0]` is touched, so this one stops the test as well.
  ASSERT_EQ(r->refs.size(), 1u);
  EXPECT_EQ(r->refs[0], (TaskRef{"b", "t"}));
}

TEST(Record, ChoicesOnBothPaths) {
  const Case cases[] = {
      {R"({"tone":"bell"})", "ok", "ok"},
      {R"({"tone":{"bell":null}})", "ok", "ok"},
      {R"({"tone":{"bell":{}}})", "invalid type: map, expected unit at line 1 column 16", "ok"},
      {R"({"tone":"b\u0065ll"})", "ok", "ok"},
      {R"({"tone":"Piano"})",
       "unknown variant `Piano`, expected one of `system`, `silent`, `croak`, `double`, `drop`, `pond`, `bell`, "
       "`bamboo`, `piano`, `retro`, `custom`, `random` at line 1 column 15",
       "unknown variant `Piano`, expected one of `system`, `silent`, `croak`, `double`, `drop`, `pond`, `bell`, "
       "`bamboo`, `piano`, `retro`, `custom`, `random`"},
      {R"({"tone":{}})", "expected value at line 1 column 10", "invalid value: map, expected map with a single key"},
      {R"({"tone":{"bell":null,"pond":null}})", "expected value at line 1 column 20",
       "invalid value: map, expected map with a single key"},
      {R"({"tone":{"bell" null}})", "expected `:` at line 1 column 17", "parse: expected `:` at line 1 column 17"},
      {R"({"tone":{7:null}})", "key must be a string at line 1 column 10",
       "parse: key must be a string at line 1 column 10"},
      {R"({"tone":{"bell":1}})", "invalid type: integer `1`, expected unit at line 1 column 17",
       "invalid type: integer `1`, expected unit"},
      {R"({"tone":3})", "expected value at line 1 column 9", "ok"},
      {R"({"tone":12})", "expected value at line 1 column 9",
       "invalid value: integer `12`, expected variant index 0 <= i < 12"},
      {R"({"tone":null})", "expected value at line 1 column 9", "invalid type: null, expected string or map"},
      {R"({"tone":[]})", "expected value at line 1 column 9", "invalid type: sequence, expected string or map"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from_text<Holder>(c.text), c.stored) << c.text;
    EXPECT_EQ(from_request<Holder>(c.text), c.request) << c.text;
  }
  // A plain value tree takes only null as the unit.
  EXPECT_EQ(from_request<Holder>(R"({"tone":{"bell":{}}})", Mode::value), "invalid type: map, expected unit");
  // Nor may plain command arguments.
  EXPECT_EQ(from_request<Holder>(R"({"tone":"bell","rule":{"kind":1,"dates":[]}})", Mode::value),
            "invalid type: integer `1`, expected variant identifier");
}

TEST(Record, TaggedVariants) {
  // The tag may stand anywhere in the object, but must come first in the array form, where the
  // lengths reported leave it out: `["daily",2]` is length 1. A bad tag is placed at the tag
  // itself, as `hourly` at column 38. A bad member is not: the `"x"` given for `step` ends at
  // column 48, yet the error says 69, the end of the whole rule. The copy made on the stored path
  // keeps repeated keys, so a second `kind` is still refused there.
  const Case cases[] = {
      {R"({"tone":"bell","rule":{"kind":"daily","step":2,"until":""}})", "ok", "ok"},
      {R"({"tone":"bell","rule":{"step":2,"until":"","kind":"daily"}})", "ok", "ok"},
      {R"({"tone":"bell","rule":["dates",["2026-01-01"]]})", "ok", "ok"},
      {R"({"tone":"bell","rule":{"step":2}})", "missing field `kind` at line 1 column 32", "missing field `kind`"},
      {R"({"tone":"bell","rule":{"kind":"hourly"}})",
       "unknown variant `hourly`, expected `daily` or `dates` at line 1 column 38",
       "unknown variant `hourly`, expected `daily` or `dates`"},
      // Both paths name the variant by its index too.
      {R"({"tone":"bell","rule":{"kind":1}})", "missing field `dates` at line 1 column 32", "missing field `dates`"},
      {R"({"tone":"bell","rule":{"kind":2}})",
       "invalid value: integer `2`, expected variant index 0 <= i < 2 at line 1 column 31",
       "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"({"tone":"bell","rule":[1,[]]})", "ok", "ok"},
      {R"({"tone":"bell","rule":{"kind":1.0}})",
       "invalid type: floating point `1.0`, expected variant identifier at line 1 column 33",
       "invalid type: floating point `1.0`, expected variant identifier"},
      {R"({"tone":"bell","rule":{"kind":"dates","kind":"dates","dates":[]}})",
       "duplicate field `kind` at line 1 column 44", "ok"},
      // Inside the variant too, a value that fails is the error even when its key comes again.
      {R"({"tone":"bell","rule":{"kind":"daily","step":"x","step":2,"until":""}})",
       R"(invalid type: string "x", expected u32 at line 1 column 69)", "ok"},
      // Failures inside the variant come from the buffered copy: placed where the holder stops.
      {R"({"tone":"bell","rule":{"kind":"daily","step":2,"until":"","every":1}} )",
       "unknown field `every`, expected `step` or `until` at line 1 column 68",
       "unknown field `every`, expected `step` or `until`"},
      {R"({"tone":"bell","rule":{"kind":"daily","step":2}})", "missing field `until` at line 1 column 47",
       "missing field `until`"},
      {R"({"tone":"bell","rule":["daily",2,"",3]})",
       "invalid length 3, expected 2 elements in sequence at line 1 column 38",
       "invalid length 3, expected 2 elements in sequence"},
      {R"({"tone":"bell","rule":["daily",2]})",
       "invalid length 1, expected struct variant Rule::Daily with 2 elements at line 1 column 33",
       "invalid length 1, expected struct variant Rule::Daily with 2 elements"},
      {R"({"tone":"bell","rule":"daily"})",
       R"(invalid type: string "daily", expected internally tagged enum Rule at line 1 column 29)",
       R"(invalid type: string "daily", expected internally tagged enum Rule)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(from_text<Holder>(c.text), c.stored) << c.text;
    EXPECT_EQ(from_request<Holder>(c.text), c.request) << c.text;
  }
}

TEST(Record, WritesDeclaredAndSortedOrders) {
  // The initializers follow the struct's member order: name, note, level, refs, count.
  Probe p{"n", std::nullopt, 9, {}, 2};
  // Two empty members behave differently here: `note` is written as null, while `refs` vanishes
  // through its omit rule.
  EXPECT_EQ(write_text(p), R"({"name":"n","note":null,"level":9,"count":2})");
  // Sorting goes by key, so `count` moves from last to first. Both writers apply the same omit
  // rules.
  EXPECT_EQ(write_sorted(p), R"({"count":2,"level":9,"name":"n","note":null})");
  p.refs.push_back({"b", "t"});
  EXPECT_EQ(write_text(p), R"({"name":"n","note":null,"level":9,"refs":[{"board":"b","task":"t"}],"count":2})");
  // Reads the written text back, so writer and reader have to agree on names, defaults and the
  // nested record.
  auto back = read_text<Probe>(write_text(p));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, p);

  // The enumerator needs its underscore because `double` is a keyword; the JSON name has none.
  Holder h{Tone::double_, Rule{Daily{3, "2027-01-01"}}};
  EXPECT_EQ(write_text(h), R"({"tone":"double","rule":{"kind":"daily","step":3,"until":"2027-01-01"}})");
  EXPECT_EQ(write_sorted(h), R"({"rule":{"kind":"daily","step":3,"until":"2027-01-01"},"tone":"double"})");
  h.rule = Rule{Dates{{"a"}}};
  // Dates shows what Daily can't: the tag is sorted along with the members, so `dates` comes
  // before `kind`. With Daily the tag comes first in either order, since `kind` sorts before
  // `step` and `until`.
  EXPECT_EQ(write_sorted(h), R"({"rule":{"dates":["a"],"kind":"dates"},"tone":"double"})");
  auto hb = read_text<Holder>(write_text(h));
  ASSERT_TRUE(hb.has_value()) << hb.error();
  // Compares the tone, the chosen alternative and its contents, so a rule read back as the wrong
  // alternative would fail here.
  EXPECT_EQ(*hb, h);
}

}  // namespace
}  // namespace sorvik::json
