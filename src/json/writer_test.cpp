/*
 * Pins the exact text the writer gives for doubles, integers, escaped strings and value trees.
 * Where it matters, the text is also parsed again and must give back the same value. The last test
 * writes the same output before and after switching the process to a Russian locale, which has a
 * decimal comma, and expects equal bytes.
 */
#include "json/writer.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

#include "json/json.hpp"
#include "json/messages.hpp"

namespace sorvik::json {
namespace {

TEST(Writer, ShortestDoublesWithAFractionOrAnExponent) {
  const std::pair<double, const char*> cases[] = {
      {1.0, "1.0"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {0.1, "0.1"},
      {1.5, "1.5"},
      {-2.25, "-2.25"},
      {100.0, "100.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1.5e16, "1.5e16"},
      {1e21, "1e21"},
      {123456789.125, "123456789.125"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {0.000001, "1e-6"},
      {1.5e-7, "1.5e-7"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e308"},
      {0.30000000000000004, "0.30000000000000004"},
      {18446744073709551616.0, "1.8446744073709552e19"},
  };
  // The text must be the exact one listed and still parse to the same double, so neither extra
  // digits nor lost ones pass.
  for (auto [d, text] : cases) {
    EXPECT_EQ(double_text(d), text);
    // And it reads back to the same double.
    auto v = parse(text);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->as_double(), d) << text;
  }
}

TEST(Writer, NonFiniteNumbersAreNull) {
  Writer w;
  w.begin_array();
  w.number(std::numeric_limits<double>::quiet_NaN());
  w.number(std::numeric_limits<double>::infinity());
  w.number(-std::numeric_limits<double>::infinity());
  w.number(std::uint64_t{18446744073709551615ull});
  // The minimum is built by subtraction because 9223372036854775808 without its sign does not fit
  // the signed type.
  w.number(std::int64_t{-9223372036854775807 - 1});
  w.end_array();
  EXPECT_EQ(w.take(), "[null,null,null,18446744073709551615,-9223372036854775808]");
}

TEST(Writer, MinimalEscaping) {
  std::string all_controls;
  // Runs from 1 to 31. The zero byte is covered in the table below, where the string is given an
  // explicit length, as a plain literal would end at the zero.
  for (char c = 1; c < 0x20; ++c) all_controls.push_back(c);
  const std::pair<std::string, std::string> cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\s/", "\"q\\\"b\\\\s/\""},
      {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
      {std::string("\0\x1f\x7f", 3), "\"\\u0000\\u001f\x7f\""},
      {"жёлтый \xe2\x80\xa8 \xf0\x9f\x98\x80", "\"жёлтый \xe2\x80\xa8 \xf0\x9f\x98\x80\""},
      {"</script>", "\"</script>\""},
  };
  for (const auto& [in, out] : cases) {
    std::string s;
    append_escaped(s, in);
    EXPECT_EQ(s, out);
  }
  std::string s;
  append_escaped(s, all_controls);
  auto back = parse(s);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->as_string(), all_controls);
  // Long strings go through the wide scan: escapes at every offset must still be found.
  for (std::size_t at = 0; at < 40; ++at) {
    // Forty bytes with a single quote that moves from the first to the last, so it meets both the
    // wide steps and the leftover tail.
    std::string text(40, 'a');
    text[at] = '"';
    std::string out;
    append_escaped(out, text);
    EXPECT_EQ(parse(out)->as_string(), text);
  }
}

TEST(Writer, ValueKeysInBothOrders) {
  auto v = parse(R"({"ui":1,"alerts":[true,null,{"b":"x","a":2.5}],"cardWidth":300,"care":-1})", Order::text);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(to_text(*v, Keys::declared),
            R"({"ui":1,"alerts":[true,null,{"b":"x","a":2.5}],"cardWidth":300,"care":-1})");
  // The object inside the array is sorted too. Keys compare by bytes, so cardWidth comes before
  // care: they first differ at d and e.
  EXPECT_EQ(to_text(*v, Keys::sorted), R"({"alerts":[true,null,{"a":2.5,"b":"x"}],"cardWidth":300,"care":-1,"ui":1})");
}

TEST(Writer, SameTextUnderARussianLocale) {
  auto write = [] {
    // A sorting writer does not reorder direct `key` calls: n stays ahead of i in the expected
    // text, since sorting applies to value trees.
    Writer w(Keys::sorted);
    w.begin_object();
    w.key("n");
    w.number(1234567.5);
    w.key("i");
    w.number(std::uint64_t{1234567});
    w.end_object();
    return w.take() + double_text(0.5) + found_float(2.0);
  };
  std::string before = write();
  const char* old = std::setlocale(LC_ALL, nullptr);
  // Copied at once, because the returned pointer may refer to storage that the next `setlocale`
  // call overwrites.
  std::string saved = old ? old : "C";
  ASSERT_NE(std::setlocale(LC_ALL, "ru_RU.UTF-8"), nullptr) << "the ru_RU.UTF-8 locale must be installed";
  std::locale::global(std::locale("ru_RU.UTF-8"));
  std::string after = write();
  auto parsed = parse("[1.5, 2e3]");
  // Both locales go back before the checks, since a failed ASSERT leaves the test at once and
  // later tests would run under the Russian one. The order matters as well: setting the global C++
  // locale also sets the C one, so the saved name has to be restored last.
  std::locale::global(std::locale::classic());
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_EQ(before, R"({"n":1234567.5,"i":1234567}0.5floating point `2.0`)");
  EXPECT_EQ(after, before);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->as_array()[0].as_double(), 1.5);
}

}  // namespace
}  // namespace sorvik::json
