// What the small helper windows need of the X desktop beyond GTK's own calls: their shape, the
// work area of a monitor, the window in front and handing the front back to another program.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

typedef struct _GtkWindow GtkWindow;

namespace sorvik::platform {

// Device pixels; the root window's corner is (0, 0).
struct DeviceRect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct MonitorArea {
  DeviceRect work_area;
  int scale = 1;
};

// The monitor holding `near` (when it is on a display), else the primary one, else the first;
// none on a display without monitors.
std::optional<MonitorArea> monitor_area(GtkWindow* near);

// Draws and takes the pointer only inside the union of `rects` (device pixels from the window's
// corner): the shape and the input shape of the window.
bool shape_window(GtkWindow* window, const std::vector<DeviceRect>& rects);

// Moves and sizes the window (device pixels), keeps it above others and shows it without
// taking the keyboard focus from the window in front.
bool show_passive(GtkWindow* window, DeviceRect rect);

// The X window of a GTK window (realised when it was not yet); 0 for none.
std::uint64_t window_handle(GtkWindow* window);
// The top-level window in front: the window manager's active window, else the one holding the
// keyboard focus; 0 for none.
std::uint64_t active_window();
bool window_viewable(std::uint64_t handle);
// Asks the window manager to bring the window forward as a pager would (source indication 2);
// with no window manager, raises it and gives it the keyboard focus directly.
void activate_window(std::uint64_t handle);

}  // namespace sorvik::platform
