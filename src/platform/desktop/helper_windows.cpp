#include "platform/desktop/helper_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cairo.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

namespace sorvik::platform {
namespace {

Display* x_display() {
  GdkDisplay* d = gdk_display_get_default();
  return d != nullptr && GDK_IS_X11_DISPLAY(d) ? gdk_x11_display_get_xdisplay(d) : nullptr;
}

int scale_of(GtkWindow* window) { return std::max(1, gtk_widget_get_scale_factor(GTK_WIDGET(window))); }

// A top-level below the root: the child of the root that holds `w`.
Window toplevel_of(Display* d, Window w) {
  const Window root = DefaultRootWindow(d);
  while (w != 0 && w != root) {
    Window r = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (!XQueryTree(d, w, &r, &parent, &children, &n)) return 0;
    if (children) XFree(children);
    if (parent == root) return w;
    w = parent;
  }
  return 0;
}

bool supports(Display* d, Atom wanted) {
  Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(d, DefaultRootWindow(d), supported, 0, 4096, False, XA_ATOM, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    auto* atoms = reinterpret_cast<Atom*>(data);
    found = std::find(atoms, atoms + count, wanted) != atoms + count;
    XFree(data);
  }
  return found;
}

}  // namespace

std::optional<MonitorArea> monitor_area(GtkWindow* near) {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  GdkMonitor* monitor = nullptr;
  if (near != nullptr) {
    if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(near));
        g != nullptr && gtk_widget_get_visible(GTK_WIDGET(near)))
      monitor = gdk_display_get_monitor_at_window(display, g);
  }
  if (monitor == nullptr) monitor = gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor == nullptr) return std::nullopt;
  GdkRectangle area{0, 0, 0, 0};
  gdk_monitor_get_workarea(monitor, &area);
  const int s = std::max(1, gdk_monitor_get_scale_factor(monitor));
  return MonitorArea{{area.x * s, area.y * s, area.width * s, area.height * s}, s};
}

bool shape_window(GtkWindow* window, const std::vector<DeviceRect>& rects) {
  if (window == nullptr) return false;
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window));
  if (g == nullptr) return false;
  const int s = scale_of(window);
  cairo_region_t* region = cairo_region_create();
  bool ok = cairo_region_status(region) == CAIRO_STATUS_SUCCESS;
  for (const DeviceRect& r : rects) {
    if (!ok) break;
    const cairo_rectangle_int_t part{r.x / s, r.y / s, r.w / s, r.h / s};
    ok = cairo_region_union_rectangle(region, &part) == CAIRO_STATUS_SUCCESS;
  }
  if (ok) {
    gdk_window_shape_combine_region(g, region, 0, 0);
    gdk_window_input_shape_combine_region(g, region, 0, 0);
  }
  cairo_region_destroy(region);
  return ok;
}

bool show_passive(GtkWindow* window, DeviceRect r) {
  if (window == nullptr || r.w <= 0 || r.h <= 0) return false;
  const int s = scale_of(window);
  GtkWidget* w = GTK_WIDGET(window);
  gtk_window_set_focus_on_map(window, FALSE);
  gtk_window_set_keep_above(window, TRUE);
  gtk_widget_set_size_request(w, -1, -1);
  gtk_window_resize(window, std::max(1, r.w / s), std::max(1, r.h / s));
  gtk_window_move(window, r.x / s, r.y / s);
  gtk_widget_show(w);
  gtk_window_move(window, r.x / s, r.y / s);
  if (GdkWindow* g = gtk_widget_get_window(w)) gdk_window_raise(g);
  return gtk_widget_get_visible(w);
}

std::uint64_t window_handle(GtkWindow* window) {
  if (window == nullptr || x_display() == nullptr) return 0;
  gtk_widget_realize(GTK_WIDGET(window));
  GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(window));
  return g != nullptr ? gdk_x11_window_get_xid(g) : 0;
}

std::uint64_t active_window() {
  Display* d = x_display();
  if (d == nullptr) return 0;
  Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(d, DefaultRootWindow(d), active, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr) {
    if (count == 1 && format == 32) found = *reinterpret_cast<Window*>(data);
    XFree(data);
  }
  if (found != 0) return found;
  Window focus = 0;
  int revert = 0;
  gdk_x11_display_error_trap_push(gdk_display_get_default());
  XGetInputFocus(d, &focus, &revert);
  const Window top = focus > PointerRoot ? toplevel_of(d, focus) : 0;
  gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
  return top;
}

bool window_viewable(std::uint64_t handle) {
  Display* d = x_display();
  if (d == nullptr || handle == 0) return false;
  XWindowAttributes attrs{};
  gdk_x11_display_error_trap_push(gdk_display_get_default());
  const bool ok = XGetWindowAttributes(d, static_cast<Window>(handle), &attrs) != 0;
  gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
  return ok && attrs.map_state == IsViewable;
}

void activate_window(std::uint64_t handle) {
  Display* d = x_display();
  if (d == nullptr || handle == 0) return;
  const Window w = static_cast<Window>(handle);
  Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
  gdk_x11_display_error_trap_push(gdk_display_get_default());
  if (supports(d, active)) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = w;
    e.xclient.message_type = active;
    e.xclient.format = 32;
    e.xclient.data.l[0] = 2;  // from a pager: the user asked for it
    e.xclient.data.l[1] = CurrentTime;
    e.xclient.data.l[2] = 0;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
  } else {
    XRaiseWindow(d, w);
    XSetInputFocus(d, w, RevertToPointerRoot, CurrentTime);
  }
  // In place before the quick window hides, so the focus does not fall back to the root first.
  XSync(d, False);
  gdk_x11_display_error_trap_pop_ignored(gdk_display_get_default());
}

}  // namespace sorvik::platform
