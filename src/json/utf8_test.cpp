/*
 * Holds the run scanners against the plain scalar check, first on a table of good and broken
 * sequences, then on random texts joined from whole and broken pieces. The helper also expects the
 * scan to stop at the very end, so its callers must pass text with no quote, backslash or control
 * character. The last test drops that limit and compares where each scan stops as well as its
 * verdict on the bytes before that point. The generators have fixed seeds, so a failing round can
 * be repeated.
 */
#include "json/utf8.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace sorvik::json {
namespace {

// The whole text as one run, checked by the widest scan this machine has.
bool valid_utf8(const char* data, std::size_t size) {
  bool valid = true;
  const char* end = scan_checked(data, data + size, valid);
  EXPECT_EQ(end, data + size);
  return valid;
}

TEST(Utf8, KnownSequences) {
  const std::pair<std::string, bool> cases[] = {
      {"plain ascii", true},
      {"жёлтый", true},
      {"\xe2\x82\xac", true},      // three bytes
      {"\xf0\x9f\x98\x80", true},  // four bytes
      {"\xf4\x8f\xbf\xbf", true},  // U+10FFFF
      {"\xc0\x80", false},         // overlong two
      {"\xc1\xbf", false},
      {"\xe0\x9f\xbf", false},      // overlong three
      {"\xf0\x8f\xbf\xbf", false},  // overlong four
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // above U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xff", false},
      {"\x80", false},  // lone continuation
      {"\xd0", false},  // cut short
      {"\xe2\x82", false},
      {"a\xd0"
       "a",
       false},
  };
  for (const auto& [text, ok] : cases) {
    // Also at every offset inside longer text, so the wide path and block edges see it.
    for (std::size_t pad = 0; pad < 40; ++pad) {
      // A pad of 13 puts 6 letters after the sequence, while 0, 7, 14 and so on put none, so a
      // cut-short sequence also stands at the very end of the buffer.
      std::string s = std::string(pad, 'x') + text + std::string(pad % 7, 'y');
      EXPECT_EQ(valid_utf8(s.data(), s.size()), ok) << pad;
      EXPECT_EQ(valid_utf8_scalar(s.data(), s.size()), ok) << pad;
    }
  }
}

TEST(Utf8, WidePathAgreesWithTheScalarOne) {
  std::mt19937 rng(7);
  const std::string pieces[] = {"a",
                                " ",
                                "ж",
                                "ё",
                                "\xe2\x82\xac",
                                "\xf0\x9f\x98\x80",
                                "\x80",
                                "\xc3",
                                "\xed\xa0\x80",
                                "\xf4\x90\x80\x80",
                                "\xe0\xa0\x80",
                                "\xef\xbf\xbf"};
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    std::size_t n = rng() % 60;
    // Two rounds in three draw from the first six pieces, which are whole characters; with broken
    // ones in every draw, long valid texts would hardly come up.
    for (std::size_t i = 0; i < n; ++i) s += pieces[rng() % (round % 3 == 0 ? 12 : 6)];
    ASSERT_EQ(valid_utf8(s.data(), s.size()), valid_utf8_scalar(s.data(), s.size())) << s;
  }
}

}  // namespace
}  // namespace sorvik::json

namespace sorvik::json {
namespace {

TEST(Utf8, ScanStopsAtTheRunEndAndChecksOnlyTheRun) {
  std::mt19937 rng(3);
  const std::string pieces[] = {"a", "ж", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\x80", "\xd0", "\"", "\\", "\n"};
  for (int round = 0; round < 20000; ++round) {
    std::string s;
    std::size_t n = rng() % 90;
    for (std::size_t i = 0; i < n; ++i) s += pieces[rng() % (round % 2 ? 9 : 4)];
    const char* end = s.data() + s.size();
    const char* want = s.data();
    while (want < end && *want != '"' && *want != '\\' && static_cast<unsigned char>(*want) >= 0x20) ++want;
    // Bytes past the stop do not count: for an a, a quote and a lone \x80 the run is just the a,
    // and the flag must stay true.
    bool want_valid = valid_utf8_scalar(s.data(), static_cast<std::size_t>(want - s.data()));
    for (auto scan : {scan_checked, scan_checked_narrow, scan_checked_plain}) {
      // Set afresh for each scan, which reports broken text by turning the flag false.
      bool valid = true;
      ASSERT_EQ(scan(s.data(), end, valid), want) << s;
      ASSERT_EQ(valid, want_valid) << s;
    }
  }
}

}  // namespace
}  // namespace sorvik::json
