// What the shot window sends to be copied or saved, checked before anything reaches the
// clipboard or the disk.
#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

#include "host/labels.hpp"
#include "shot/frame.hpp"

namespace sorvik::shot {

inline constexpr std::string_view kNoAccess = "Нет доступа";
inline constexpr std::string_view kExpectedImage = "Ожидалось изображение";

// A raw RGBA picture for the clipboard: width and height (32-bit little-endian), then the pixels.
struct ClipImage {
  std::int32_t width = 0, height = 0;
  Bytes rgba;  // alpha forced to 255: the picture is pasted as an opaque image
};
Result<ClipImage> clipboard_image(std::span<const std::uint8_t> body);

// A finished PNG file for the save dialog.
Result<void> check_png(std::span<const std::uint8_t> body);
// "Sorvik-YYYY-MM-DD-HHMMSS.png" for the local time.
std::string default_png_name(const std::tm& local);
// The chosen name must end in ".png", letter case aside.
bool has_png_extension(std::string_view path);

inline bool is_shot_label(std::string_view label) { return host::window_kind(label) == host::WindowKind::shot; }

}  // namespace sorvik::shot
