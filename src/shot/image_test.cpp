/*
 * Exercises the checks on copied and saved shots, the file names and the window labels. The body
 * helper builds raw clipboard input whose declared size and real length can disagree, which is
 * what most refusal cases rely on. Error texts are compared too, so the order of the checks is
 * covered as well as their outcome.
 */
#include "shot/image.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sorvik::shot {
namespace {

// The last argument counts bytes, not pixels, so a case can be off by a single byte. The pixel
// bytes are zero.
std::vector<std::uint8_t> body(std::uint32_t w, std::uint32_t h, std::size_t extra_pixels_bytes) {
  std::vector<std::uint8_t> b(8);
  for (int i = 0; i < 4; ++i)
    b[i] = static_cast<std::uint8_t>(w >> (8 * i)), b[4 + i] = static_cast<std::uint8_t>(h >> (8 * i));
  b.resize(8 + extra_pixels_bytes, 0);
  return b;
}

TEST(ShotCopy, Refusals) {
  // 2 x 1 needs 8 pixel bytes, so 9 and 7 test both sides of the exact match. The 16384 x 2442
  // body carries no pixels, yet the limit text is expected because that check precedes the length
  // check.
  struct Case {
    std::vector<std::uint8_t> body;
    std::string_view error;
  } cases[] = {
      {{1, 2, 3}, "Пустой снимок"},
      {body(0, 5, 0), kTooLarge},  // eight bytes with width 0: the size, not the empty text
      {body(0x80000000u, 1, 0), kTooLarge},
      {body(16384, 2442, 0), kTooLarge},
      {body(2, 1, 9), "Неверный размер снимка"},
      {body(2, 1, 7), "Неверный размер снимка"},
  };
  for (const auto& c : cases) {
    auto r = clipboard_image(c.body);
    ASSERT_FALSE(r) << c.error;
    EXPECT_EQ(r.error(), c.error);
  }
}

TEST(ShotCopy, PixelsKeepColoursAndBecomeOpaque) {
  auto b = body(2, 1, 8);
  // The alphas 10 and 0 must both come out as 255 with the colours unchanged.
  const std::uint8_t px[] = {255, 0, 0, 10, 0, 0, 255, 0};
  std::copy(std::begin(px), std::end(px), b.begin() + 8);
  auto r = clipboard_image(b);
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->width, 2);
  EXPECT_EQ(r->height, 1);
  EXPECT_EQ(r->rgba, (Bytes{255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST(ShotSave, PngChecksAndNames) {
  std::vector<std::uint8_t> png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  EXPECT_TRUE(check_png(png));
  // Longer than eight bytes, so the refusal comes from the content; the seven-byte slice after it
  // is refused for its length.
  std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10, 'J', 'F', 'I', 'F'};
  EXPECT_EQ(check_png(jpeg).error(), "Ожидался файл PNG.");
  EXPECT_EQ(check_png(std::span(png).first(7)).error(), "Ожидался файл PNG.");

  std::tm t{};
  // Single-digit fields show that each one is padded to two digits.
  t.tm_year = 126, t.tm_mon = 2, t.tm_mday = 3, t.tm_hour = 9, t.tm_min = 5, t.tm_sec = 7;
  EXPECT_EQ(default_png_name(t), "Sorvik-2026-03-03-090507.png");

  // Covers letter case, a dot in a directory name, and names where ".png" is not the final
  // extension.
  struct Ext {
    std::string_view path;
    bool ok;
  } exts[] = {{"/home/u/a.png", true},      {"/home/u/A.PNG", true},  {"/home/u/a.PnG", true},
              {"/home/u/a.jpg", false},     {"/home/u/a", false},     {"/home/u.png/a", false},
              {"/home/u/a.png.txt", false}, {"/home/u/a.pngx", false}};
  for (auto e : exts) EXPECT_EQ(has_png_extension(e.path), e.ok) << e.path;
}

// The prefix includes the hyphen and is case-sensitive, while the part after it may be empty.
TEST(ShotLabels, OnlyShotWindows) {
  EXPECT_TRUE(is_shot_label("shot-1"));
  EXPECT_TRUE(is_shot_label("shot-"));
  EXPECT_FALSE(is_shot_label("shot"));
  EXPECT_FALSE(is_shot_label("main"));
  EXPECT_FALSE(is_shot_label("Shot-1"));
}

}  // namespace
}  // namespace sorvik::shot
