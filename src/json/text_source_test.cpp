/*
 * Holds the reader to exact answers: each malformed text must fail with one fixed message at one
 * fixed line and column, and good texts must give the expected values. Most tests go through
 * parse, which builds a value tree; two read a small record instead, so that values under keys it
 * does not declare take the skipping path. The skipping tests also run by both sets of rules,
 * which differ in whether nesting inside a skipped value is counted. The last test compares floats
 * with the standard library's own conversion.
 */
#include "json/text_source.hpp"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>

#include "json/json.hpp"
#include "json/record.hpp"

namespace sorvik::json {
namespace {

// Folds success into "ok", so one comparison covers a text that must read and a text that must
// fail.
std::string parse_error(std::string_view text) {
  auto r = parse(text, Order::text);
  return r.has_value() ? std::string("ok") : r.error();
}

struct SyntaxCase {
  std::string text;
  std::string error;
};

TEST(TextSource, EverySyntaxMessageWithItsPosition) {
  const SyntaxCase cases[] = {
      {"[1", "EOF while parsing a list at line 1 column 2"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"{\"a\":1", "EOF while parsing an object at line 1 column 6"},
      {"{\"a\"", "EOF while parsing an object at line 1 column 4"},
      {"\"abc", "EOF while parsing a string at line 1 column 4"},
      {"\"\\u12\"", "EOF while parsing a string at line 1 column 6"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"{\"a\" 1}", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"{\"a\":1 \"b\":2}", "expected `,` or `}` at line 1 column 8"},
      {"nulx", "expected ident at line 1 column 4"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"fals!", "expected ident at line 1 column 5"},
      {"x", "expected value at line 1 column 1"},
      {"[1,x]", "expected value at line 1 column 4"},
      {"\"\\x\"", "invalid escape at line 1 column 3"},
      {"\"\\u12g4\"", "invalid escape at line 1 column 7"},
      {"-x", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-2.5e99999", "number out of range at line 1 column 10"},
      {"\"\xff\"", "invalid unicode code point at line 1 column 3"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {"{\"a\":1,2}", "key must be a string at line 1 column 8"},
      {"\"\\uDC00\"", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\\uD800\\u0041\"", "lone leading surrogate in hex escape at line 1 column 13"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {"{\"a\":1,}", "trailing comma at line 1 column 8"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"{} x", "trailing characters at line 1 column 4"},
      {"\"\\uD800x\"", "unexpected end of hex escape at line 1 column 8"},
      {"\"\\uD800\\n\"", "unexpected end of hex escape at line 1 column 9"},
      {std::string(128, '['), "recursion limit exceeded at line 1 column 128"},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_error(c.text), c.error) << c.text;
}

// In the first text the third line is a quote, four bytes of letters, a quote, a space and then
// `x`, so `x` is byte 8; counted in characters it would be 6.
TEST(TextSource, LinesAndColumnsCountBytes) {
  // Line 3; the Cyrillic letters before the fault take two bytes each.
  EXPECT_EQ(parse_error("[\n1,\n\"жж\" x]"), "expected `,` or `]` at line 3 column 8");
  // An error at the end of a text that ends with a line feed points at column 0 of a new line.
  EXPECT_EQ(parse_error("[1,\n"), "EOF while parsing a value at line 2 column 0");
  EXPECT_EQ(parse_error("{\r\n\"a\"\t:\n\"b\",\r\n}"), "trailing comma at line 4 column 1");
}

TEST(TextSource, OnlyFourWhiteSpaceCharacters) {
  EXPECT_EQ(parse_error(" \t\r\n[ 1 ,\t2 ]\n"), "ok");
  EXPECT_EQ(parse_error("[1,\f2]"), "expected value at line 1 column 4");
  // U+00A0 is the two bytes c2 a0, and the column names the first. The literal is split because a
  // hex escape takes every hex digit that follows, so `\xa02` would be one escape.
  EXPECT_EQ(parse_error("[1,\xc2\xa0"
                        "2]"),
            "expected value at line 1 column 4");
  // A byte order mark is not skipped: its first byte is already no start of a value.
  EXPECT_EQ(parse_error("\xef\xbb\xbf[]"), "expected value at line 1 column 1");
}

TEST(TextSource, StringsAndSurrogatePairs) {
  // A raw literal, so the escapes reach the reader unread. The pair d83d, de00 joins as 0x10000 +
  // (0x3d << 10) + 0x200 = 0x1f600, which takes four bytes in UTF-8.
  auto v = parse(R"(["\ud83d\ude00", "\u00e9\n\t\"\\\/", "жёлтый", "\u0000"])", Order::text);
  ASSERT_TRUE(v.has_value()) << v.error();
  const Array& a = v->as_array();
  EXPECT_EQ(a[0].as_string(), "\xf0\x9f\x98\x80");
  EXPECT_EQ(a[1].as_string(), "\xc3\xa9\n\t\"\\/");
  EXPECT_EQ(a[2].as_string(), "жёлтый");
  // Built by length, since a plain "\0" literal would convert to an empty string.
  EXPECT_EQ(a[3].as_string(), std::string(1, '\0'));
}

TEST(TextSource, NumbersKeepIntegersApartFromFloats) {
  auto v = parse(
      "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809, -0, 1.0, "
      "1e-400, 2e308]",
      Order::text);
  EXPECT_FALSE(v.has_value());
  // Column 111 is the last digit of 2e308, so 1e-400 just before it was accepted: too small is no
  // error, too large is.
  EXPECT_EQ(v.error(), "number out of range at line 1 column 111");
  v = parse("[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809, -0, 1.0, 1e-400]",
            Order::text);
  ASSERT_TRUE(v.has_value()) << v.error();
  const Array& a = v->as_array();
  // The integer kinds end at 2^64 - 1 above and -2^63 below; one step past either end the number
  // is kept as a double instead of failing.
  EXPECT_EQ(a[0].kind(), Value::Kind::unsigned_integer);
  EXPECT_EQ(a[0].as_unsigned(), 18446744073709551615ull);
  EXPECT_EQ(a[1].kind(), Value::Kind::floating);
  EXPECT_EQ(a[1].as_double(), 18446744073709551616.0);
  EXPECT_EQ(a[2].kind(), Value::Kind::negative_integer);
  EXPECT_EQ(a[2].as_negative(), INT64_MIN);
  EXPECT_EQ(a[3].kind(), Value::Kind::floating);
  EXPECT_EQ(a[4].kind(), Value::Kind::floating);  // -0 is a float
  // The sign bit is checked because -0.0 == 0.0 would hold for either sign.
  EXPECT_TRUE(std::signbit(a[4].as_double()));
  EXPECT_EQ(a[5].kind(), Value::Kind::floating);
  EXPECT_EQ(a[6].as_double(), 0.0);  // underflow reads as zero
}

// The budget starts at 128 and 127 levels must read, so the opening of level 128 is the one
// refused. Arrays and objects draw on the same budget.
TEST(TextSource, NestingBudget) {
  std::string ok = std::string(127, '[') + std::string(127, ']');
  EXPECT_EQ(parse_error(ok), "ok");
  std::string objects;
  for (int i = 0; i < 127; ++i) objects += "{\"a\":";
  EXPECT_EQ(parse_error(objects + "1" + std::string(127, '}')), "ok");
  // One array and 127 objects make 128 levels. The refused brace follows 1 byte of `[` and 126
  // openings of 5 bytes each, which puts it at column 632.
  EXPECT_EQ(parse_error("[" + objects + "1" + std::string(127, '}') + "]"),
            "recursion limit exceeded at line 1 column " + std::to_string(1 + 126 * 5 + 1));
}

// Declares a single field, so any other key in a text counts as unknown.
struct Loose {
  std::string name;
  bool operator==(const Loose&) const = default;
};

}  // namespace
}  // namespace sorvik::json

// A specialization has to stand in a namespace that encloses the template, so the unnamed
// namespace is closed before it and opened again after. The type is still reachable by its
// qualified name within this file.
template <>
inline constexpr auto sorvik::json::record<sorvik::json::Loose> =
    sorvik::json::Record{"Loose", sorvik::json::Unknown::skip, sorvik::json::field("name", &sorvik::json::Loose::name)};

namespace sorvik::json {
namespace {

TEST(TextSource, SkippedValuesKeepTheNestingLimitWhereTheTextCountsThem) {
  // The prefix `{"skip":` is 8 bytes, so the 127th bracket is byte 135. Together with the record's
  // level it is the 128th, and the error stays there however many brackets follow.
  auto deep = [](std::size_t depth) {
    return "{\"skip\":" + std::string(depth, '[') + std::string(depth, ']') + ",\"name\":\"n\"}";
  };
  struct Case {
    Rules rules;
    std::size_t depth;
    std::string error;  // empty: it reads
  };
  // With the record's own level, 126 skipped arrays make the 127 levels that may nest.
  const Case cases[] = {
      {Rules::workspace, 126, ""},
      {Rules::workspace, 127, "recursion limit exceeded at line 1 column 135"},
      {Rules::workspace, 200000, "recursion limit exceeded at line 1 column 135"},
      {Rules::personal, 127, ""},
      {Rules::personal, 200000, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.depth);
    auto r = read_text<Loose>(deep(c.depth), c.rules);
    if (c.error.empty()) {
      ASSERT_TRUE(r.has_value()) << r.error();
      EXPECT_EQ(r->name, "n");
    } else {
      EXPECT_EQ(r.has_value() ? "ok" : r.error(), c.error);
    }
  }
}

// A skipped value is checked as one that is read: the same texts at the same places.
TEST(TextSource, SkippedValuesAreCheckedAsReadOnes) {
  // Each fault sits under `x`, which the record does not declare. The `\xff` in the raw literal is
  // a backslash and three letters, hence an invalid escape; the ordinary literal after it holds
  // the real byte 0xff.
  const SyntaxCase cases[] = {
      {R"({"x":[1,],"name":"n"})", "trailing comma at line 1 column 9"},
      {R"({"x":{"a":1,},"name":"n"})", "trailing comma at line 1 column 13"},
      {R"({"x":"\ud800","name":"n"})", "unexpected end of hex escape at line 1 column 13"},
      {R"({"x":"\udc00","name":"n"})", "lone leading surrogate in hex escape at line 1 column 12"},
      {R"({"x":"\xff","name":"n"})", "invalid escape at line 1 column 8"},
      {"{\"x\":\"\xff\",\"name\":\"n\"}", "invalid unicode code point at line 1 column 8"},
      {R"({"x":1e999,"name":"n"})", "number out of range at line 1 column 10"},
      {R"({"x":[1 2],"name":"n"})", "expected `,` or `]` at line 1 column 9"},
      {R"({"x":"\q","name":"n"})", "invalid escape at line 1 column 8"},
      {R"({"x":1e,"name":"n"})", "invalid number at line 1 column 8"},
      {R"({"x":[)", "EOF while parsing a list at line 1 column 6"},
      {R"({"x":{"a")", "EOF while parsing an object at line 1 column 9"},
  };
  for (const auto& c : cases) {
    // By either rules nothing else is let through.
    for (Rules rules : {Rules::workspace, Rules::personal}) {
      auto r = read_text<Loose>(c.text, rules);
      EXPECT_EQ(r.has_value() ? "ok" : r.error(), c.error) << c.text;
    }
    // The same text read as a value tree gives the same answer.
    auto v = parse(c.text, Order::text);
    EXPECT_EQ(v.has_value() ? "ok" : v.error(), c.error) << c.text;
  }
}

}  // namespace
}  // namespace sorvik::json

namespace sorvik::json {
namespace {

TEST(TextSource, DecimalsReadCorrectlyRounded) {
  // A fixed seed, so each run tries the same 20000 texts.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    std::string text = std::to_string(rng() % 100000000000ull);
    // Position 0 means no point, because JSON allows none in front. As to_string writes no leading
    // zeros, the other positions leave a valid number too.
    std::size_t dot = rng() % text.size();
    if (dot) text.insert(dot, ".");
    // Exponents run from -30 to 29 over at most 11 digits, so a nonzero value stays between 1e-30
    // and 1e40, clear of both overflow and underflow.
    if (rng() % 3 == 0) text += "e" + std::to_string(static_cast<int>(rng() % 60) - 30);
    if (rng() % 2) text = "-" + text;
    double want = 0;
    std::from_chars(text.data(), text.data() + text.size(), want);
    auto v = parse(text);
    ASSERT_TRUE(v.has_value()) << text;
    // Texts with neither point nor exponent mostly come back as integers and are passed over. The
    // floats must match exactly: being off by the last bit fails.
    if (v->kind() == Value::Kind::floating) {
      EXPECT_EQ(v->as_double(), want) << text;
    }
  }
}

}  // namespace
}  // namespace sorvik::json
