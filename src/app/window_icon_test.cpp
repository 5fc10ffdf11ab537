#include "app/window_icon.hpp"

#include <gtest/gtest.h>

#include <cstddef>

namespace sorvik::app {
namespace {

// The drawing made at build time is the emblem: square, every row complete, and a picture with
// both clear and covered pixels rather than an empty or filled square.
TEST(WindowIcon, IsTheEmblemDrawnAtBuildTime) {
  const WindowIcon icon = window_icon();
  EXPECT_EQ(icon.width, 128);
  EXPECT_EQ(icon.height, 128);
  ASSERT_EQ(icon.rgba.size(), std::size_t{128} * 128 * 4);
  std::size_t clear = 0, covered = 0;
  for (std::size_t i = 3; i < icon.rgba.size(); i += 4) {
    if (icon.rgba[i] == 0) ++clear;
    if (icon.rgba[i] == 255) ++covered;
  }
  EXPECT_GT(clear, 0u);
  EXPECT_GT(covered, std::size_t{128} * 128 / 4);
}

}  // namespace
}  // namespace sorvik::app
