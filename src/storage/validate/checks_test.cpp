/*
 * Pins down the small text, date, attachment and Base64 tests with tables of inputs and expected
 * answers, many of them chosen to sit on either side of a rule's edge. The table loops use EXPECT
 * and print the offending text, so one bad row does not hide the rows after it. The tests share
 * nothing and each builds its own data.
 */
#include "storage/validate/checks.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvik::storage {
namespace {

// The one-byte text holding NUL is built with an explicit length, since a plain literal would end
// at the NUL and come out empty. It passes because NUL is not white space.
TEST(Checks, NotBlankTrimsUnicodeWhiteSpace) {
  const std::pair<std::string, bool> cases[] = {
      {"", false},
      {"   ", false},
      {"\t\n\v\f\r", false},
      {"\u00a0", false},
      {"\u0085\u1680\u2000\u200a\u2028\u2029\u202f\u205f\u3000", false},
      {"\u200b", true},  // zero-width space is not white space
      {" a ", true},
      {"\u3000я\u3000", true},
      {std::string("\0", 1), true},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(not_blank(text), ok) << text;
  // Three spaces are blank yet not empty, because `non_empty` trims nothing.
  EXPECT_TRUE(non_empty("   "));
  EXPECT_FALSE(non_empty(""));
}

// Leap years follow the Gregorian rule: 1900 divides by 100 but not by 400 and has no 29 February,
// while 2000 divides by 400 and has one. A missing leading zero or text after a valid value is
// refused as well.
TEST(Checks, DatesAndClockTimes) {
  const std::pair<const char*, bool> dates[] = {
      {"0000-01-01", false}, {"2024-02-29", true},  {"2023-02-29", false},
      {"2024-2-29", false},  {"1900-02-29", false}, {"2000-02-29", true},
      {"2024-04-31", false}, {"9999-12-31", true},  {"2024-01-01T00:00", false},
  };
  for (auto [text, ok] : dates) EXPECT_EQ(parse_date(text), ok) << text;
  const std::pair<const char*, bool> times[] = {
      {"23:59", true},     {"00:00", true},  {"24:00", false}, {"12:60", false}, {"9:00", false},
      {"09:00:00", false}, {"09-00", false}, {"0a:00", false}, {"", false},
  };
  for (auto [text, ok] : times) EXPECT_EQ(clock_time(text), ok) << text;
}

TEST(Checks, ColoursBinsAndStages) {
  // Each row gives the answer of `colour`, then that of `strict_colour`; only the empty text
  // separates them.
  const std::tuple<const char*, bool, bool> colours[] = {
      {"", true, false},        {"#ABCDEF", true, true},    {"#a0b1C2", true, true},  {"#abcdeg", false, false},
      {"#12345", false, false}, {"#1234567", false, false}, {"123456", false, false}, {"#abc", false, false},
  };
  for (auto [text, loose, strict] : colours) {
    EXPECT_EQ(colour(text), loose) << text;
    EXPECT_EQ(strict_colour(text), strict) << text;
  }
  EXPECT_TRUE(check_color_and_bin("", std::nullopt));
  EXPECT_TRUE(check_color_and_bin("#A0b1C2", "trash"));
  EXPECT_TRUE(check_color_and_bin("#A0b1C2", "archive"));
  EXPECT_FALSE(check_color_and_bin("#A0b1C2", "Trash"));
  // An empty bin text is not the same as no bin: the first fails, std::nullopt passes.
  EXPECT_FALSE(check_color_and_bin("#A0b1C2", ""));
  EXPECT_FALSE(check_color_and_bin("#12345", std::nullopt));
  for (const char* s : {"todo", "doing", "done"}) EXPECT_TRUE(stage(s));
  for (const char* s : {"", "Done", "later"}) EXPECT_FALSE(stage(s));
}

TEST(Checks, Attachments) {
  Attachment ok{"id", "name", 20 * 1024 * 1024, "", std::nullopt};
  EXPECT_TRUE(attachment(ok));
  // Changes one field of a copy of `ok`, whose size sits exactly on the limit, so a refusal can
  // only come from that field.
  auto with = [&](auto change) {
    Attachment a = ok;
    change(a);
    return attachment(a);
  };
  EXPECT_FALSE(with([](Attachment& a) { a.id = ""; }));
  EXPECT_FALSE(with([](Attachment& a) { a.name = ""; }));
  EXPECT_FALSE(with([](Attachment& a) { a.size = 20 * 1024 * 1024 + 1; }));
  EXPECT_FALSE(with([](Attachment& a) { a.thumb = "data:image/png;base64,AAAA"; }));
  EXPECT_FALSE(with([](Attachment& a) { a.thumb = "data:image/jpeg;base64"; }));
  // Only the prefix of a thumbnail is looked at here.
  EXPECT_TRUE(with([](Attachment& a) { a.thumb = "data:image/jpeg;base64,"; }));
  EXPECT_TRUE(with([](Attachment& a) { a.thumb = "data:image/jpeg;base64,!!"; }));
}

TEST(Checks, JpegDataUrls) {
  const std::string p = "data:image/jpeg;base64,";
  // In "2Q==" the Q is 16, or 010000 in bits: its top two bits finish the byte D9 and the low four
  // must be zero. R is 17 and leaves a one there, so "2R==" is refused although its whole bytes
  // are the same.
  const std::pair<std::string, bool> cases[] = {
      {p + "/9j/2Q==", true},  // FF D8 FF D9
      {p + "/9gHJkVkg6LB4P8ePVx7mrnY9xY1VP/Z", true},
      {p + "/9g=", false},      // FF D8 only: no end marker
      {p + "/9j/2Q", false},    // padding missing
      {p + "/9j/2R==", false},  // stray bits under the padding
      {p + "/9j/2Q=", false},
      {p + "/9j/ 2Q==", false},
      {p + "/9j/2Q==" + "AAAA", false},  // ends with 00 00
      {p, false},                        // nothing decoded
      {"data:image/png;base64,/9j/2Q==", false},
      {"DATA:image/jpeg;base64,/9j/2Q==", false},
      {"data:image/jpeg;base64", false},
  };
  for (const auto& [text, ok] : cases) EXPECT_EQ(is_jpeg_data_url(text), ok) << text;

  // The longest text of whole Base64 quanta under the limit passes, the next one does not.
  auto jpeg_of = [&](std::size_t base64_length) {
    // Opens with FF D8 FF, ends with FF D9 and has zero bytes between. The fixed parts take 4 + 8
    // = 12 characters, so the argument must be at least 12 and a multiple of 4. The prefix adds
    // 23: 1,999,976 gives 1,999,999 characters in all, and 1,999,980 gives 2,000,003.
    return p + "/9j/" + std::string(base64_length - 12, 'A') + "AAD/2Q==";
  };
  EXPECT_EQ(jpeg_of(1'999'976).size(), 1'999'999u);
  EXPECT_TRUE(is_jpeg_data_url(jpeg_of(1'999'976)));
  EXPECT_FALSE(is_jpeg_data_url(jpeg_of(1'999'980)));
}

TEST(Checks, Base64Shapes) {
  const std::tuple<const char*, std::optional<std::size_t>> cases[] = {
      {"", 0},
      {"AA==", 1},
      {"AAA=", 2},
      {"AAAA", 3},
      {"AAAAAA==", 4},
      {"A===", std::nullopt},
      {"====", std::nullopt},
      {"AB==", std::nullopt},
      {"AAB=", std::nullopt},
      {"AA=A", std::nullopt},
      {"AAA", std::nullopt},
      {"AA-_", std::nullopt},
      {"AA\nA", std::nullopt},
  };
  for (const auto& [text, size] : cases) {
    auto shape = base64_shape(text);
    // Lifting the size out as an optional keeps a refusal distinct from a length of 0, which is
    // what the empty text decodes to.
    EXPECT_EQ(shape ? std::optional<std::size_t>(shape->size) : std::nullopt, size) << text;
  }
  auto shape = base64_shape("AQIDBAU=");  // 01 02 03 04 05
  // ASSERT ends the test here on a refusal, since reading through an empty optional below would be
  // undefined.
  ASSERT_TRUE(shape.has_value());
  EXPECT_EQ(shape->head[0], 1);
  EXPECT_EQ(shape->head[1], 2);
  // Both last bytes come from the final padded quantum: "BAU=" holds just 04 05.
  EXPECT_EQ(shape->tail[0], 4);
  EXPECT_EQ(shape->tail[1], 5);
}

TEST(Checks, TaskReferenceLists) {
  EXPECT_TRUE(task_reference_list({}));
  EXPECT_TRUE(task_reference_list({{"b1", "t"}, {"b2", "t"}}));
  EXPECT_FALSE(task_reference_list({{"b1", "t"}, {"b1", "t"}}));
  EXPECT_FALSE(task_reference_list({{" ", "t"}}));
  EXPECT_FALSE(task_reference_list({{"b", ""}}));
  // Pairs that would read alike if their parts ran together stay apart.
  EXPECT_TRUE(task_reference_list({{"ab", "c"}, {"a", "bc"}}));
}

// Repeats are found however far the table has grown past what was expected, and the empty text
// counts like any other.
TEST(Checks, UniqueTextsFindEveryRepeat) {
  for (std::size_t expected : {0u, 3u, 1000u}) {
    SCOPED_TRACE(expected);
    std::vector<std::string> texts;
    for (int i = 0; i < 300; ++i) texts.push_back("id-" + std::to_string(i));
    // `texts` is complete before the first insert and must stay so: the table holds views, and a
    // growing vector would move the strings and leave the views dangling.
    UniqueTexts seen(expected);
    for (const std::string& t : texts) EXPECT_TRUE(seen.insert(t)) << t;
    // The temporary copy has another address, so the repeat must be found by content. It dies with
    // the statement, so its view must not be kept.
    for (const std::string& t : texts) EXPECT_FALSE(seen.insert(std::string(t))) << t;
    EXPECT_TRUE(seen.insert(""));
    EXPECT_FALSE(seen.insert(""));
    EXPECT_TRUE(seen.insert("id-300"));
    EXPECT_FALSE(seen.insert("id-300"));
  }
}

TEST(Checks, CharactersAreCodePoints) {
  EXPECT_EQ(characters(""), 0u);
  EXPECT_EQ(characters("abc"), 3u);
  EXPECT_EQ(characters("яблоко"), 6u);
  // The emoji takes four bytes in UTF-8 and would take two units in UTF-16, yet counts as one.
  EXPECT_EQ(characters("😀a"), 2u);
}

}  // namespace
}  // namespace sorvik::storage
