// What the desktop offers the commands and the reminder step: notices, sounds, the tray, windows
// hidden to it, links opened by the desktop. A managed state filled by the program at start; a
// member left empty (the headless runner, tests) counts as a service that is not there.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::host {

struct Desktop {
  // The focus timer's phase (0 idle, 1 running, 2 paused, 3 work done, 4 break done), written by
  // the focus commands; the tray's menu follows it.
  std::atomic<std::uint8_t> focus_phase{0};

  // Hands a notice to the desktop's notification service without waiting; false when refused.
  // `silent` asks the service to play no sound of its own.
  std::function<bool(const std::string& title, const std::string& body, bool silent)> notify;
  // The display's alert sound.
  std::function<void()> beep;
  // Renders a wave image and plays it, both off the calling thread.
  std::function<void(std::function<std::vector<std::uint8_t>()> render)> play_wave;

  // Makes the tray icon when it is not there; whether a tray shows it.
  std::function<bool()> ensure_tray_icon;
  // Hides the window with this label; false when there is none.
  std::function<bool(std::string_view label)> hide_window;
  // Whether a window with this label exists.
  std::function<bool(std::string_view label)> has_window;
  // Opens a web address with the user's default program; false when that fails.
  std::function<bool(const std::string& uri)> open_uri;
  // The window in front now, as the display names it; 0 for none.
  std::function<std::uint64_t()> foreground_window;
  // Whether a care reminder may be shown now to the window with this label.
  std::function<bool(std::string_view label, bool inside)> care_available;
};

}  // namespace sorvik::host
