/*
 * Checks the popup's scaled shape, its place in a work area and the lookup of quick input
 * shortcuts, all as plain functions without a shell. The shape's size is fed into the placing, as
 * show_popup does it. Expected values are whole pixels written out by hand, so a change in
 * rounding or clamping shows up at once.
 */
#include <gtest/gtest.h>

#include "helper_windows/api.hpp"

namespace sorvik::windows {
namespace {

// Edges are rounded and sizes follow from them. At 1.25 the mascot's left edge is 278 * 1.25 =
// 347.5, so 348, and its width is 520 - 348 = 172; rounding 138 * 1.25 = 172.5 by itself would
// give 173 and pass the popup's right edge.
TEST(PopupShape, ScaledAndRounded) {
  struct Case {
    double scale;
    PopupShape want;
  };
  const Case cases[] = {
      {1, {416, 284, {0, 91, 416, 193}, {278, 0, 138, 130}}},
      // 136.5 rounds up to 137; the card runs (0, 137)–(624, 426), the mascot (417, 0)–(624, 195)
      {1.5, {624, 426, {0, 137, 624, 289}, {417, 0, 207, 195}}},
      {2, {832, 568, {0, 182, 832, 386}, {556, 0, 276, 260}}},
      {1.25, {520, 355, {0, 114, 520, 241}, {348, 0, 172, 163}}},
  };
  for (const Case& c : cases) EXPECT_EQ(popup_shape(c.scale), c.want) << c.scale;
}

// Results too large for 32 bits stop at the nearest limit, on the negative side too, and a scale
// that is not a number gives 0.
TEST(PopupShape, SaturatesAt32Bits) {
  const PopupShape huge = popup_shape(1e12);
  EXPECT_EQ(huge.width, INT32_MAX);
  EXPECT_EQ(huge.height, INT32_MAX);
  EXPECT_EQ(scaled(-416, 1e12), INT32_MIN);
  EXPECT_EQ(scaled(416, std::nan("")), 0);
}

// The popup sits flush in the corner: x = 64 + 1856 - 416 = 1504 with a panel on the left. If it
// does not fit, the left or top edge wins: 10 + 300 - 416 = -106 becomes 10, while one spare pixel
// gives 10 + 417 - 416 = 11. Negative origins are valid, so clamping has to be against the work
// area and not against 0.
TEST(PopupPlace, BottomRightOfTheWorkAreaWithPanelsOnEachSide) {
  struct Case {
    const char* what;
    double scale;
    Rect work_area;
    std::int32_t x, y;
  };
  const Case cases[] = {
      {"panel at the bottom", 1, {0, 0, 1920, 1040}, 1504, 756},
      {"panel at the top", 1, {0, 40, 1920, 1040}, 1504, 796},
      {"panel on the left", 1, {64, 0, 1856, 1080}, 1504, 796},
      {"panel on the right", 1, {0, 0, 1856, 1080}, 1440, 796},
      {"panel at the bottom", 1.5, {0, 0, 2880, 1560}, 2256, 1134},
      {"panel on the left", 1.5, {96, 0, 2784, 1620}, 2256, 1194},
      {"panel at the bottom", 2, {0, 0, 3840, 2080}, 3008, 1512},
      {"panel on the right", 2, {0, 0, 3712, 2160}, 2880, 1592},
      {"panel at the top", 2, {0, 80, 3840, 2080}, 3008, 1592},
      {"second monitor left of the first", 1, {-1280, 0, 1280, 984}, -416, 700},
      {"second monitor above", 2, {0, -2160, 3840, 2080}, 3008, -648},
      {"narrower than the popup", 1, {10, 0, 300, 1040}, 10, 756},
      {"exactly as wide: no spare pixel", 1, {10, 0, 416, 1040}, 10, 756},
      {"one pixel to spare", 1, {10, 0, 417, 1040}, 11, 756},
      {"lower than the popup", 1.5, {0, 20, 2880, 400}, 2256, 20},
  };
  for (const Case& c : cases) {
    const PopupShape s = popup_shape(c.scale);
    const Rect at = popup_place(c.work_area, s.width, s.height);
    EXPECT_EQ(at, (Rect{c.x, c.y, s.width, s.height})) << c.what << " at " << c.scale;
  }
}

// The modifier values fit one bit per key, Alt 1, Ctrl 2 and Shift 4, so Ctrl+Shift is 6.
TEST(QuickShortcuts, TheFiveExactTexts) {
  struct Case {
    const char* text;
    int id;
    unsigned modifiers;
    std::uint16_t key;
  };
  const Case known[] = {
      {"Ctrl+Alt+Space", 401, 3, 0x20}, {"Ctrl+Shift+Space", 402, 6, 0x20}, {"Alt+Shift+Space", 403, 5, 0x20},
      {"Ctrl+Alt+Q", 404, 3, 0x51},     {"Ctrl+Alt+N", 405, 3, 0x4E},
  };
  for (const Case& c : known) {
    const QuickShortcut* s = find_quick_shortcut(c.text);
    ASSERT_NE(s, nullptr) << c.text;
    EXPECT_EQ(s->id, c.id);
    EXPECT_EQ(s->modifiers, c.modifiers);
    EXPECT_EQ(s->key, c.key);
  }
  // Lookup is by exact text: other case, extra spaces, swapped modifiers, an unlisted combination
  // and an empty text all find nothing.
  for (const char* other : {"ctrl+alt+space", "Ctrl + Alt + Space", " Ctrl+Alt+Space", "Alt+Ctrl+Space", "Ctrl+Alt+q",
                            "Ctrl+Alt+Space ", "Ctrl+Shift+S", ""})
    EXPECT_EQ(find_quick_shortcut(other), nullptr) << other;
}

}  // namespace
}  // namespace sorvik::windows
