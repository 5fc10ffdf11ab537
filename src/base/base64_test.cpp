/*
 * Checks the encoder, both decoders and the length formula against fixed texts. Each good row is
 * run in both directions, so encoding and decoding can't drift apart together. Malformed texts
 * must give none, and the checked decoder must also name the place of the error.
 */
#include "base/base64.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvik {
namespace {

TEST(Base64, RoundTripsAndRefusesMalformedText) {
  struct Row {
    std::vector<std::uint8_t> bytes;
    std::string text;
  };
  // The rows cover empty input, all three remainders of the length by three, and the digits '+'
  // and '/'.
  const Row rows[] = {
      {{}, ""},
      {{'f'}, "Zg=="},
      {{'f', 'o'}, "Zm8="},
      {{'f', 'o', 'o'}, "Zm9v"},
      {{0x00, 0xFF, 0xFE, 0x3E, 0x3F}, "AP/+Pj8="},
      {{1, 2}, "AQI="},
      {{1}, "AQ=="},
      {{0xFB, 0xFF, 0x00}, "+/8A"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(base64_encode(r.bytes), r.text);
    EXPECT_EQ(base64_decode(r.text), r.bytes) << r.text;
    EXPECT_EQ(base64_length(r.bytes.size()), r.text.size());
  }
  // Wrong lengths, misplaced padding, foreign characters and nonzero bits under the padding.
  // "Zg==Zg==" fails because padding may stand only in the last group.
  for (const char* bad :
       {"Zg",  "Zg=",  "Z===", "Zh==", "Zm9v!A==", "Zg==Zg==", "=Zg=", "Zm 9", "Zm8",  "Zm9=", "AQ",
        "AQ=", "AR==", "AQJ=", "A===", "AQ==AQ==", "-_8A",     "AQ I", "=AAA", "AA=A", "====", "AA\nA"}) {
    EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
  }
}

TEST(Base64, MessagesSayWhereTheTextWentWrong) {
  struct Row {
    const char* text;
    const char* error;
  };
  // Positions count from zero. In "Zh==" the digit 'h' is 33, whose low four bits aren't zero, so
  // position 1 is blamed.
  const Row rows[] = {
      {"Zg", "Неверная длина текста Base64: 2"},
      {"Zm9v!A==", "Неверный символ Base64 в позиции 4"},
      {"Zh==", "Неверный последний символ Base64 в позиции 1"},
      {"Zm9=", "Неверный последний символ Base64 в позиции 2"},
  };
  for (const Row& r : rows) {
    auto d = base64_decode_checked(r.text);
    ASSERT_FALSE(d) << r.text;
    EXPECT_EQ(d.error(), r.error);
  }
  // The largest attachment's encoding: 4 × ⌈20971520 / 3⌉.
  EXPECT_EQ(base64_length(20971520), 27962028u);
}

}  // namespace
}  // namespace sorvik
