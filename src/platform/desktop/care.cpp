#include "platform/desktop/care.hpp"

#include "platform/desktop/helper_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sorvik::platform {

bool care_allowed(const CareFacts& f, bool inside) {
  if (!f.idle_ms || *f.idle_ms > 299999) return false;
  if (f.screen_saver_on) return false;
  if (f.front == CareFacts::Front::none) return false;
  if (inside && f.front != CareFacts::Front::caller) return false;
  if (f.front == CareFacts::Front::caller || f.front == CareFacts::Front::desktop) return true;
  if (f.front_fullscreen || !f.front_rect || !f.monitor) return false;
  const Rect& w = *f.front_rect;
  const Rect& m = *f.monitor;
  return w.x + w.width < m.x + m.width || w.y + w.height < m.y + m.height || w.x > m.x || w.y > m.y;
}

namespace {

std::vector<Atom> atom_list(Display* x, Window w, const char* property) {
  std::vector<Atom> out;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, rest = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(x, w, XInternAtom(x, property, False), 0, 64, False, XA_ATOM, &type, &format, &count, &rest,
                         &data) == Success &&
      data && format == 32) {
    auto* atoms = reinterpret_cast<Atom*>(data);
    out.assign(atoms, atoms + count);
  }
  if (data) XFree(data);
  return out;
}

bool has(const std::vector<Atom>& list, Atom a) {
  for (Atom x : list)
    if (x == a) return true;
  return false;
}

}  // namespace

CareFacts read_care_facts(GtkWindow* caller) {
  CareFacts f;
  GdkDisplay* display = gdk_display_get_default();
  if (!display || !GDK_IS_X11_DISPLAY(display)) return f;
  Display* x = GDK_DISPLAY_XDISPLAY(display);
  int event_base = 0, error_base = 0;
  if (XScreenSaverQueryExtension(x, &event_base, &error_base)) {
    if (XScreenSaverInfo* info = XScreenSaverAllocInfo()) {
      if (XScreenSaverQueryInfo(x, DefaultRootWindow(x), info)) {
        f.idle_ms = info->idle;
        f.screen_saver_on = info->state == ScreenSaverOn;
      }
      XFree(info);
    }
  }
#ifdef SORVIK_AUTOMATION
  // Test builds: an X server without input has no idle time worth reading.
  if (const char* idle = std::getenv("SORVIK_TEST_IDLE_MS"); idle != nullptr && *idle != '\0') {
    std::uint64_t ms = 0;
    const char* end = idle + std::strlen(idle);
    if (auto [at, ec] = std::from_chars(idle, end, ms); ec == std::errc() && at == end) f.idle_ms = ms;
  }
#endif
  // Only the window manager's word counts here: a focus without one is no window in front.
  Window front = wm_active_window();
  if (front == None) return f;
  GdkWindow* own = caller ? gtk_widget_get_window(GTK_WIDGET(caller)) : nullptr;
  if (own && GDK_IS_X11_WINDOW(own) && gdk_x11_window_get_xid(own) == front) {
    f.front = CareFacts::Front::caller;
    return f;
  }
  gdk_x11_display_error_trap_push(display);
  auto types = atom_list(x, front, "_NET_WM_WINDOW_TYPE");
  auto states = atom_list(x, front, "_NET_WM_STATE");
  XWindowAttributes attrs{};
  bool got = XGetWindowAttributes(x, front, &attrs) != 0;
  int rx = 0, ry = 0;
  Window child = None;
  if (got) XTranslateCoordinates(x, front, DefaultRootWindow(x), 0, 0, &rx, &ry, &child);
  bool failed = gdk_x11_display_error_trap_pop(display) != 0;
  if (failed) return f;
  f.front = has(types, XInternAtom(x, "_NET_WM_WINDOW_TYPE_DESKTOP", False)) ? CareFacts::Front::desktop
                                                                             : CareFacts::Front::other;
  f.front_fullscreen = has(states, XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False));
  if (got) {
    f.front_rect = Rect{rx, ry, attrs.width, attrs.height};
    if (GdkMonitor* m = gdk_display_get_monitor_at_point(display, rx + attrs.width / 2, ry + attrs.height / 2)) {
      GdkRectangle g;
      gdk_monitor_get_geometry(m, &g);
      int scale = gdk_monitor_get_scale_factor(m);
      f.monitor = Rect{g.x * scale, g.y * scale, g.width * scale, g.height * scale};
    }
  }
  return f;
}

}  // namespace sorvik::platform
