// Freezing the whole desktop: monitors, the visible top-level windows and the pointer, then the
// pixels of every monitor in one frame.
#pragma once

#include <string_view>
#include <utility>

#include "shot/frame.hpp"

namespace sorvik::shot {

inline constexpr std::string_view kNoDesktop = "Нет доступа к рабочему столу.";
inline constexpr std::string_view kGrabFailed = "Linux не удалось получить изображение рабочего стола.";

struct Captured {
  ScreenRect bounds;
  Bytes frame;
};

// Opens its own connection to the X server (DISPLAY), so it may run on any thread. Call
// `install_capture_error_handler` once on the main thread after the toolkit set its own handler:
// errors of our connections must not reach the toolkit's handler, which would end the process.
Result<Captured> capture_screen(std::string_view mode);
void install_capture_error_handler();

// The geometry alone, for tests and the frame's header.
Result<CaptureInfo> read_desktop(std::string_view mode);

}  // namespace sorvik::shot
