#include "platform/core/siphash.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sorvik::platform {
namespace {

// The reference vectors of SipHash-2-4 (key 00..0f, message 00..n-1) check the rounds shared by
// every variant; the 1-3 values come from an independent SipHash-1-3 with keys (0, 0).
TEST(SipHash, ReferenceVectors) {
  std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
  struct Case {
    std::size_t length;
    std::uint64_t want;
  };
  const Case cases[] = {
      {0, 0x726fdb47dd0e0e31ULL}, {1, 0x74f839c593dc67fdULL},  {7, 0xab0200f58b01d137ULL},
      {8, 0x93f5f5799a932462ULL}, {15, 0xa129ca6149be45e5ULL},
  };
  for (const auto& c : cases) {
    std::vector<std::uint8_t> msg(c.length);
    for (std::size_t i = 0; i < c.length; ++i) msg[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(siphash(msg, k0, k1, 2, 4), c.want) << c.length;
  }
}

TEST(SipHash, OneThreeWithZeroKeys) {
  std::string text = "/opt/sorvik\xff";
  auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  EXPECT_EQ(siphash13(bytes), 0xfbca03e9da90412dULL);
  std::string one = "\xff";
  EXPECT_EQ(siphash13(std::span(reinterpret_cast<const std::uint8_t*>(one.data()), 1)), 0x30406ea523c53defULL);
}

}  // namespace
}  // namespace sorvik::platform
