// The frame a shot window receives: a little-endian header length, a compact JSON header with
// the geometry the page needs for its selection modes, then RGBA pixels of the whole desktop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace sorvik::shot {

using Bytes = std::vector<std::uint8_t>;

// A rectangle in desktop pixels, the primary monitor's top-left corner being (0, 0).
struct ScreenRect {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const ScreenRect&) const = default;
};

// Width or height of the span [from, to), saturating at the 32-bit limits.
std::int32_t span(std::int64_t from, std::int64_t to);

struct Pointer {
  std::int32_t x = 0, y = 0;
};

// What a capture saw before it grabbed the pixels.
struct CaptureInfo {
  std::string mode;
  ScreenRect bounds;
  std::vector<ScreenRect> monitors;  // never empty once captured
  std::vector<ScreenRect> windows;   // top of the stacking order first
  Pointer pointer;
};

inline constexpr std::string_view kTooLarge =
    "Для снимка нужен рабочий стол до 40 Мп и 16 384 пикселей по каждой стороне.";
inline constexpr std::string_view kNoMemory = "Недостаточно памяти для снимка. Уменьшите разрешение экрана.";
inline constexpr std::int64_t kMaxSide = 16384;
inline constexpr std::int64_t kMaxPixels = 40'000'000;

bool is_shot_mode(std::string_view mode);  // "all", "window", "screen", "area"
bool within_limits(std::int64_t w, std::int64_t h);

std::string header_json(const CaptureInfo& info);

// The source pixels: 32-bit words with red in bits 16-23, green 8-15 and blue 0-7 (the X server's
// usual TrueColor layout), rows `stride` bytes apart.
struct BgrxImage {
  const std::uint8_t* data = nullptr;
  std::size_t stride = 0;
  std::int32_t width = 0, height = 0;
};

// The whole frame in one allocation of exactly its size; pixels converted to RGBA with alpha 255
// while they are copied. Fails with the size text or the memory text.
Result<Bytes> build_frame(const CaptureInfo& info, const BgrxImage& pixels);

// Every pixel from blue-green-red-x to red-green-blue with alpha 255, `count` pixels.
void bgrx_to_rgba(const std::uint8_t* from, std::uint8_t* to, std::size_t count);

}  // namespace sorvik::shot
