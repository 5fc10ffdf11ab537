// The window icon: the emblem drawn when the program is built, so that starting needs no SVG
// renderer (loading one costs a start about 50 ms and 6 MiB).
#pragma once

#include <cstdint>
#include <span>

namespace sorvik::app {

struct WindowIcon {
  int width = 0, height = 0;
  std::span<const std::uint8_t> rgba;  // rows of width × 4 bytes, not premultiplied
};

WindowIcon window_icon();

}  // namespace sorvik::app
