/*
 * Checks the frame builder with small pictures and with sizes on both sides of each limit. Header
 * text and pixel bytes are compared exactly, so a change in key order, byte order or row handling
 * shows up here. The size cases cover within_limits alone and then the refusal that build_frame
 * derives from it.
 */
#include "shot/frame.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace sorvik::shot {
namespace {

// Each byte is widened to unsigned before shifting; a plain byte would be promoted to int, where a
// shift by 24 can reach the sign bit. Needs at least four bytes.
std::uint32_t header_length(const Bytes& f) {
  return std::uint32_t{f[0]} | std::uint32_t{f[1]} << 8 | std::uint32_t{f[2]} << 16 | std::uint32_t{f[3]} << 24;
}

TEST(ShotFrame, HeaderIsCompactAndOrdered) {
  CaptureInfo info{
      "area", {-1920, 0, 3840, 1080}, {{0, 0, 1920, 1080}, {-1920, 0, 1920, 1080}}, {{100, 80, 1200, 800}}, {640, 400}};
  EXPECT_EQ(
      header_json(info),
      R"({"mode":"area","bounds":{"x":-1920,"y":0,"w":3840,"h":1080},"monitors":[{"x":0,"y":0,"w":1920,"h":1080},)"
      R"({"x":-1920,"y":0,"w":1920,"h":1080}],"windows":[{"x":100,"y":80,"w":1200,"h":800}],"pointer":[640,400]})");
  // An empty list must still appear as [], not vanish from the header.
  info.windows.clear();
  EXPECT_NE(header_json(info).find(R"("windows":[],)"), std::string::npos);
}

TEST(ShotFrame, PixelsBecomeOpaqueRgbaAcrossPaddedRows) {
  // 2 x 2, rows padded to 12 bytes: blue, green / red, white, x bytes set to odd values.
  const std::uint8_t src[] = {255, 0, 0,   7, 0,   255, 0,   9, 0xEE, 0xEE, 0xEE, 0xEE,
                              0,   0, 255, 0, 255, 255, 255, 3, 0xEE, 0xEE, 0xEE, 0xEE};
  CaptureInfo info{"all", {0, 0, 2, 2}, {{0, 0, 2, 2}}, {}, {}};
  // Two pixels take 8 bytes but the stride is 12, which forces the row-by-row path; an 0xEE in the
  // output would mean padding was copied.
  auto frame = build_frame(info, {src, 12, 2, 2});
  ASSERT_TRUE(frame) << frame.error();
  const auto n = header_length(*frame);
  ASSERT_EQ(frame->size(), 4 + n + 16);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(frame->data() + 4), n), header_json(info));
  const std::uint8_t want[] = {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255};
  EXPECT_EQ(std::memcmp(frame->data() + 4 + n, want, sizeof want), 0);
}

TEST(ShotFrame, SizeLimits) {
  // The last two cases bracket the area limit with sides well inside theirs: 6324 squared is
  // 39,992,976 and 6325 squared is 40,005,625.
  struct Case {
    std::int64_t w, h;
    bool ok;
  } cases[] = {{1, 1, true},   {16384, 2441, true}, {16384, 2442, false}, {16385, 1, false},  {1, 16385, false},
               {0, 10, false}, {10, 0, false},      {-5, 10, false},      {6324, 6324, true}, {6325, 6325, false}};
  for (auto c : cases) EXPECT_EQ(within_limits(c.w, c.h), c.ok) << c.w << "x" << c.h;
  CaptureInfo huge{"all", {0, 0, 16384, 2442}, {}, {}, {}};
  // Four bytes are enough behind the claimed size, since the limit check returns before the stride
  // check and before any pixel is read.
  std::uint8_t px[4] = {};
  auto frame = build_frame(huge, {px, 4, 16384, 2442});
  ASSERT_FALSE(frame);
  EXPECT_EQ(frame.error(), kTooLarge);
}

TEST(ShotFrame, ModesAndSpans) {
  for (auto m : {"all", "window", "screen", "area"}) EXPECT_TRUE(is_shot_mode(m));
  for (auto m : {"", "All", "AREA", "region", "area "}) EXPECT_FALSE(is_shot_mode(m));
  EXPECT_EQ(span(-2147483648LL, 2147483647LL), 2147483647);
  EXPECT_EQ(span(10, 4), -6);
}

}  // namespace
}  // namespace sorvik::shot
