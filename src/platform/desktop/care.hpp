// Whether a care reminder (water, a walk) may be offered now: the user is at the computer and
// no full-screen program is in front.
#pragma once

#include <cstdint>
#include <optional>

typedef struct _GtkWindow GtkWindow;

namespace sorvik::platform {

struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
};

// What the display tells at this moment.
struct CareFacts {
  std::optional<std::uint64_t> idle_ms;  // none when the display cannot tell
  bool screen_saver_on = false;
  enum class Front : std::uint8_t { none, caller, desktop, other } front = Front::none;
  bool front_fullscreen = false;   // the window in front says it is full screen
  std::optional<Rect> front_rect;  // the window in front and its monitor
  std::optional<Rect> monitor;
};

// The rule: at most 299999 ms without input, the screen saver off, a window in front (the
// caller itself when `inside`), and that window the caller, the desktop, or one that leaves part
// of its monitor uncovered.
bool care_allowed(const CareFacts& facts, bool inside);

// The facts of the display for the window `caller`.
CareFacts read_care_facts(GtkWindow* caller);

}  // namespace sorvik::platform
