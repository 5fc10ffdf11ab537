// The window operations of the desktop shell that the helper windows and screenshots use, and
// the system-wide shortcuts. No GTK here; the desktop shell carries every call out on its
// event-loop thread, and the headless shell has none of them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/fd.hpp"

namespace sorvik::host {

// A window of the program's own page under a label; sizes in logical pixels.
struct WindowSpec {
  std::string label;
  std::string title;
  int width = 400, height = 300;
  bool decorations = false;
  bool resizable = false;
  bool always_on_top = true;
  bool skip_taskbar = true;
  bool visible = false;       // shown at once
  bool focus_on_map = false;  // takes the keyboard focus when shown
  bool centered = false;
  bool transparent = false;  // the page paints its own shape over a clear window
};

// A rectangle in desktop pixels, the primary monitor's top-left corner being (0, 0).
struct PixelRect {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
};

class Windows {
 public:
  virtual ~Windows() = default;
  // Event-loop thread only.
  virtual bool create(const WindowSpec& spec) = 0;
  virtual bool exists(std::string_view label) = 0;
  virtual std::vector<std::string> labels() = 0;  // every window's label
  virtual void show(std::string_view label) = 0;
  virtual void hide(std::string_view label) = 0;
  virtual void destroy(std::string_view label) = 0;
  // Shows the window, brings it to the front and gives it the keyboard focus.
  virtual void focus(std::string_view label) = 0;
  // Places the window over `rect` (device pixels) at the top of the always-on-top band; false
  // when the window is missing or could not be placed.
  virtual bool place(std::string_view label, PixelRect rect) = 0;
  // The toolkit's window (a GtkWindow*), for dialogs that belong to it; null when there is none.
  virtual void* native(std::string_view label) = 0;
  // Called once, on the event-loop thread, when the window of this label is destroyed.
  virtual void on_destroyed(std::string_view label, std::function<void()> done) = 0;
  // A close request (the window manager's close button, the page's window.close()) calls this
  // instead of closing the window.
  virtual void on_close_request(std::string_view label, std::function<void()> instead) = 0;

  // Shows the window, restores it when minimised and brings it to the front.
  virtual void present(std::string_view label) { focus(label); }
  // Starts loading a window's page now when it waits (the helper windows' pages load a while
  // after the main page's); false when it loads or has loaded already, or there is no window.
  virtual bool start_page(std::string_view) { return false; }
  // Runs work on the event-loop thread after this many milliseconds; false when the shell keeps
  // no timers (then nothing is run).
  virtual bool after(unsigned /*ms*/, std::function<void()> /*work*/) { return false; }
  // Starts moving the window with the mouse while its button is held.
  virtual void begin_drag(std::string_view) {}
  // The monitor holding the window of this label, else the primary one, else none: its work area
  // (device pixels, as in `place`) and its scale factor.
  struct Monitor {
    PixelRect work_area;
    double scale = 1;
  };
  virtual std::optional<Monitor> monitor_of(std::string_view) { return std::nullopt; }
  // Only these rectangles of the window (device pixels from its top-left corner) are drawn and
  // take the pointer; false when the window is missing or cannot be shaped.
  virtual bool set_region(std::string_view, const std::vector<PixelRect>&) { return false; }
  // Like `place`, but shown without taking the focus from the window in front.
  virtual bool place_passive(std::string_view label, PixelRect rect) { return place(label, rect); }
  // The display's handle of the window (0 for none), the window in front now, whether a handle's
  // window is on screen, and bringing it to the front as the user's own pager would.
  virtual std::uint64_t handle(std::string_view) { return 0; }
  virtual std::uint64_t foreground() { return 0; }
  virtual bool viewable(std::uint64_t) { return false; }
  virtual void activate(std::uint64_t) {}
  // Hands a shot window's page its frame, `memory` being sealed shared memory of exactly the
  // frame's size, past the command channel. `done` gets true once the page took it; false when
  // the window or its page cannot take frames so (then at once).
  virtual void hand_frame(std::string_view, Fd /*memory*/, std::function<void(bool)> done) { done(false); }
};

// System-wide key combinations. Modifiers: 1 Alt, 2 Ctrl, 4 Shift; keys are virtual keys ('A'..'Z',
// '0'..'9', 0x20 space, 0x2C Print Screen, 0x70.. F1..).
class HotKeyService {
 public:
  virtual ~HotKeyService() = default;
  virtual bool register_hot_key(int id, unsigned modifiers, std::uint16_t key) = 0;  // false: taken
  virtual void unregister_hot_key(int id) = 0;
  // Called on the event-loop thread when the combination with this id is pressed.
  virtual void on_hot_key(int id, std::function<void()> pressed) = 0;
};

}  // namespace sorvik::host
