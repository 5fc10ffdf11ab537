/*
 * Checks how the enumerations of named values are read from JSON, comparing stored text with a
 * request that is parsed into a tree first. Each case runs one text through both helpers, which
 * return either the value written back or the error, so a single string comparison covers success
 * and failure. The last test covers the third mode, plain arguments, where an index is refused.
 */
#include "records/choices.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/record.hpp"

namespace sorvik {
namespace {

// What a path makes of a text: the value written back, or the error.
template <class E>
std::string stored(std::string_view text) {
  // Writing the value back as its name shows which enumerator was chosen, so the cases need no
  // enumerator values.
  auto r = json::read_text<E>(text);
  return r.has_value() ? json::write_text(*r) : r.error();
}

// Parses to a tree and then reads it. The `parse: ` prefix keeps a syntax error apart from an
// error raised while reading the value.
template <class E>
std::string requested(std::string_view text) {
  auto v = json::parse(text);
  if (!v.has_value()) return "parse: " + v.error();
  // The buffered mode is what lets an index stand for a name; the same number is refused in
  // `Mode::value`.
  auto r = json::read_value<E>(*v, json::Mode::buffered);
  return r.has_value() ? json::write_text(*r) : r.error();
}

// Both outcomes are JSON text on success, so a name keeps its quotes: `"croak"` with them is a
// value, while an error has none around it.
struct Case {
  std::string json;
  std::string stored;
  std::string request;
};

// The enumeration cannot be deduced from the strings, so callers have to name it.
template <class E>
void expect_both_paths(std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    // The checks below do not stop the loop, so the trace tells which input a failure belongs to.
    SCOPED_TRACE(c.json);
    EXPECT_EQ(stored<E>(c.json), c.stored);
    EXPECT_EQ(requested<E>(c.json), c.request);
  }
}

// The names follow the index order, and the list is joined into errors that are compared exactly.
const std::string tones =
    "one of `system`, `silent`, `croak`, `double`, `drop`, `pond`, `bell`, `bamboo`, `piano`, `retro`, `custom`, "
    "`random`";

// A request names a value by its index as well; stored text only by its name.
TEST(NamedValues, TonesOnBothPaths) {
  // Index 2 gives `croak` and 11 the last tone, so 12 is the first one out of range. The largest
  // 64-bit unsigned number is reported in full rather than wrapped into the range. The object form
  // needs exactly one key, which must be a name: `"2"` as a key is no index. An empty object as
  // its value passes in a request but not in stored text.
  expect_both_paths<Tone>({
      {R"("croak")", R"("croak")", R"("croak")"},
      {"2", "expected value at line 1 column 1", R"("croak")"},
      {"0", "expected value at line 1 column 1", R"("system")"},
      {"11", "expected value at line 1 column 1", R"("random")"},
      {"12", "expected value at line 1 column 1", "invalid value: integer `12`, expected variant index 0 <= i < 12"},
      {"18446744073709551615", "expected value at line 1 column 1",
       "invalid value: integer `18446744073709551615`, expected variant index 0 <= i < 12"},
      {"-1", "expected value at line 1 column 1", "invalid type: integer `-1`, expected string or map"},
      {"2.0", "expected value at line 1 column 1", "invalid type: floating point `2.0`, expected string or map"},
      {R"({"bell":null})", R"("bell")", R"("bell")"},
      {R"({"bell":{}})", "invalid type: map, expected unit at line 1 column 8", R"("bell")"},
      {R"({"bell":1})", "invalid type: integer `1`, expected unit at line 1 column 9",
       "invalid type: integer `1`, expected unit"},
      {R"({"2":null})", "unknown variant `2`, expected " + tones + " at line 1 column 4",
       "unknown variant `2`, expected " + tones},
      {R"("Croak")", "unknown variant `Croak`, expected " + tones + " at line 1 column 7",
       "unknown variant `Croak`, expected " + tones},
      {R"({"bell":null,"drop":null})", "expected value at line 1 column 12",
       "invalid value: map, expected map with a single key"},
      {"null", "expected value at line 1 column 1", "invalid type: null, expected string or map"},
      {"[2]", "expected value at line 1 column 1", "invalid type: sequence, expected string or map"},
  });
}

TEST(NamedValues, NotificationModeOnBothPaths) {
  // With three values, 2 is the last valid index and 3 the first refused.
  expect_both_paths<Channel>({
      {R"("windows")", R"("windows")", R"("windows")"},
      {"1", "expected value at line 1 column 1", R"("windows")"},
      {"2", "expected value at line 1 column 1", R"("inside")"},
      {"3", "expected value at line 1 column 1", "invalid value: integer `3`, expected variant index 0 <= i < 3"},
      {R"({"kest":null})", R"("kest")", R"("kest")"},
  });
}

TEST(NamedValues, StartSectionOnBothPaths) {
  // Pins both ends of the twelve sections: 0 is `board`, 11 is `reminders`, and 12 is refused.
  // Reordering the enumeration would change what these indexes mean in a request.
  expect_both_paths<Start>({
      {R"("reminders")", R"("reminders")", R"("reminders")"},
      {"0", "expected value at line 1 column 1", R"("board")"},
      {"11", "expected value at line 1 column 1", R"("reminders")"},
      {"12", "expected value at line 1 column 1", "invalid value: integer `12`, expected variant index 0 <= i < 12"},
  });
}

// Plain command arguments are no buffered copy: there the index is refused.
TEST(NamedValues, PlainArgumentsTakeNoIndex) {
  auto v = json::parse("2");
  ASSERT_TRUE(v.has_value());
  auto r = json::read_value<Tone>(*v, json::Mode::value);
  // The error may be read only once the read is known to have failed.
  ASSERT_FALSE(r.has_value());
  EXPECT_EQ(r.error(), "invalid type: integer `2`, expected string or map");
}

}  // namespace
}  // namespace sorvik
