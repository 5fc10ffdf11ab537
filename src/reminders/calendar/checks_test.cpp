/*
 * Table-driven tests for the checks on feed names and colours, on iCalendar texts and on UTF-8.
 * Each table pairs an input with its expected outcome, and a refused field or text must also carry
 * the right message, kBadFields or kBadIcal. Many inputs sit right at a limit, so a change in what
 * is trimmed, or in whether size is counted before trimming, makes a case fail.
 */
#include "reminders/calendar/checks.hpp"

#include <gtest/gtest.h>

#include <string>

namespace sorvik::calendar {
namespace {

// A name that contains "://" is refused wherever it stands, and so is one that trims to nothing. A
// colour needs a # and six hex digits, in upper or lower case.
TEST(CalendarChecks, NamesAndColours) {
  struct Case {
    std::string name;
    std::string color;
    const char* trimmed;  // null: refused
  };
  // 300 letters pass; two leading spaces make 302 and are refused, although trimming would bring
  // them back to 300.
  const std::string long_name(300, 'a');
  for (const Case& c : {
           Case{"Работа", "#12ab3F", "Работа"},
           Case{"  \t Дом\u00a0\u3000\n", "#000000", "Дом"},
           Case{"\u2003a b\u2028", "#FFFFFF", "a b"},
           Case{long_name, "#ffffff", long_name.c_str()},
           Case{"  " + long_name, "#ffffff", nullptr},  // the limit counts before trimming
           Case{"   ", "#000000", nullptr},
           Case{"", "#000000", nullptr},
           Case{"\u00a0\u2009", "#000000", nullptr},
           Case{"см. https://calendar.google.com", "#000000", nullptr},
           Case{"a://", "#000000", nullptr},
           Case{"Работа", "#12345", nullptr},
           Case{"Работа", "#12345G", nullptr},
           Case{"Работа", "123456a", nullptr},
           Case{"Работа", "#1234567", nullptr},
           Case{"Работа", "", nullptr},
       }) {
    auto r = check_feed_fields(c.name, c.color);
    if (c.trimmed == nullptr) {
      ASSERT_FALSE(r) << c.name << " " << c.color;
      EXPECT_EQ(r.error(), kBadFields);
    } else {
      ASSERT_TRUE(r) << c.name << " " << c.color;
      EXPECT_EQ(*r, c.trimmed);
    }
  }
}

TEST(CalendarChecks, IcalTexts) {
  const std::string bom = "\xEF\xBB\xBF";
  const std::string body = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR";
  // 17 characters of the first line, kMaxFeedText - 32 of filler, 2 line feeds and 13 of the end
  // line make exactly kMaxFeedText.
  std::string big = "BEGIN:VCALENDAR\r\n" + std::string(kMaxFeedText - 32, 'x');
  big += std::string(kMaxFeedText - big.size() - 13, '\n') + "END:VCALENDAR";
  ASSERT_EQ(big.size(), kMaxFeedText);
  struct Case {
    std::string text;
    bool good;
  };
  for (const Case& c : {
           Case{body, true},
           Case{bom + bom + "\r\n" + body + "\n", true},
           Case{" \t\n" + body + " \u00a0\r\n", true},
           Case{big, true},
           Case{big + " ", false},  // the limit counts before trimming
           Case{"begin:vcalendar\r\nend:vcalendar", false},
           Case{"BEGIN:VCALENDAR\r\nEND:VEVENT", false},
           Case{"X" + body, false},
           Case{" " + bom + body, false},  // a mark after white space is text
           Case{"BEGIN:VCALENDAR", false},
           Case{"END:VCALENDAR", false},
           Case{"", false},
           Case{bom, false},
           Case{"<html>BEGIN:VCALENDAR END:VCALENDAR</html>", false},
       }) {
    auto r = check_ical_text(c.text);
    // The cut keeps a failure from printing the whole of the largest case.
    EXPECT_EQ(r.has_value(), c.good) << c.text.substr(0, 60);
    if (!r) {
      EXPECT_EQ(r.error(), kBadIcal);
    }
  }
}

TEST(CalendarChecks, Utf8) {
  // The list holds C strings, so a sample ends at its first zero byte and cannot contain one.
  for (std::string_view good : {"", "abc", "Яндекс", "\xF0\x9F\x98\x80", "\xEF\xBB\xBF", "\xF4\x8F\xBF\xBF"})
    EXPECT_TRUE(is_utf8(good)) << good;
  // Among these are overlong forms, the surrogate U+D800 (ED A0 80), U+110000 (F4 90 80 80), one
  // past the last code point, and sequences cut short.
  for (std::string_view bad : {"\xff", "Caf\xe9", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                               "\xF8\x88\x80\x80\x80", "\xD0", "\xE2\x82", "\x80"})
    EXPECT_FALSE(is_utf8(bad)) << bad;
}

}  // namespace
}  // namespace sorvik::calendar
