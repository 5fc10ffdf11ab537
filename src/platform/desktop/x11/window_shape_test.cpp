/*
 * Checks the helper-window functions against a real X server by looking at their results through
 * separate Xlib connections. display_name() brings up or reuses the display, pump() lets GTK
 * finish its work, and rects() and plain_window() read and create windows at the Xlib level. The
 * tests run without a window manager, except where one connection plays its part by setting root
 * properties and receiving the request. Requests are synced before another connection relies on
 * them, because the connections have separate queues.
 */
#include <gtest/gtest.h>

#include "platform/desktop/helper_windows.hpp"
#include "platform/desktop/testing/private_x.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <chrono>
#include <thread>
#include <vector>

namespace sorvik::platform {
namespace {

// One display for the whole test program: the toolkit stays on the first it opened, which may be
// another test's.
std::string display_name() {
  if (gdk_display_get_default() == nullptr) {
    // The server is deliberately held by a pointer that is not deleted, so it stays up for as long
    // as the toolkit may use its display.
    static auto* server = new testing::PrivateXServer();
    if (server->display().empty() || !gtk_init_check(nullptr, nullptr)) return {};
  }
  return gdk_display_get_name(gdk_display_get_default());
}

void pump() {
  // Waits until the server has handled GDK's requests, then works off the events they caused, so a
  // following Xlib query sees the finished state.
  gdk_display_sync(gdk_display_get_default());
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

std::vector<std::vector<int>> rects(Display* d, Window w, int kind) {
  int count = 0, ordering = 0;
  // ShapeBounding asks for the visible outline and ShapeInput for the part that receives the
  // pointer. The array comes from Xlib and has to be freed with XFree.
  XRectangle* r = XShapeGetRectangles(d, w, kind, &count, &ordering);
  std::vector<std::vector<int>> out;
  for (int i = 0; i < count; ++i) out.push_back({r[i].x, r[i].y, r[i].width, r[i].height});
  if (r) XFree(r);
  return out;
}

Window plain_window(Display* d) {
  Window w = XCreateSimpleWindow(d, DefaultRootWindow(d), 10, 10, 50, 50, 0, 0, 0);
  XMapWindow(d, w);
  // The window must exist and be mapped on the server before its id is used through another
  // connection.
  XSync(d, False);
  return w;
}

TEST(HelperWindows, ShapeAndInputShapeAreTheUnionOfTheRectangles) {
  const std::string name = display_name();
  ASSERT_FALSE(name.empty());
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_default_size(window, 416, 284);
  // The rectangles overlap between y 91 and 130. Above y 91 only the second counts, from x 278 to
  // 416; from there to y 284 the first already spans the full width. The union is therefore one
  // band 91 high and one 193 high.
  ASSERT_TRUE(shape_window(window, {{0, 91, 416, 193}, {278, 0, 138, 130}}));
  ASSERT_TRUE(show_passive(window, {700, 500, 416, 284}));
  pump();
  Display* d = XOpenDisplay(name.c_str());
  ASSERT_NE(d, nullptr);
  const Window xid = static_cast<Window>(window_handle(window));
  ASSERT_NE(xid, 0u);
  // The server keeps the union in bands from the top.
  const std::vector<std::vector<int>> want = {{278, 0, 138, 91}, {0, 91, 416, 193}};
  EXPECT_EQ(rects(d, xid, ShapeBounding), want);
  EXPECT_EQ(rects(d, xid, ShapeInput), want);
  XWindowAttributes a{};
  XGetWindowAttributes(d, xid, &a);
  int x = 0, y = 0;
  Window child;
  // Translating the window's own corner gives its position on the root window, whatever its parent
  // is; the x and y among the attributes are relative to the parent.
  XTranslateCoordinates(d, xid, DefaultRootWindow(d), 0, 0, &x, &y, &child);
  EXPECT_EQ(std::vector<int>({x, y, a.width, a.height}), std::vector<int>({700, 500, 416, 284}));
  EXPECT_TRUE(window_viewable(xid));
  // Shown without a window manager, it did not take the keyboard.
  EXPECT_NE(active_window(), xid);
  XCloseDisplay(d);
  gtk_widget_destroy(GTK_WIDGET(window));
  // A null window is reported as false instead of being used.
  EXPECT_FALSE(shape_window(nullptr, {}));
}

TEST(HelperWindows, WorkAreaOfTheMonitorWithoutPanels) {
  ASSERT_FALSE(display_name().empty());
  auto m = monitor_area(nullptr);
  ASSERT_TRUE(m);
  // Nothing reserves an edge of the screen here, so the work area starts at 0, 0 and is 1600 by
  // 900.
  EXPECT_EQ(std::vector<int>({m->work_area.x, m->work_area.y, m->work_area.w, m->work_area.h}),
            std::vector<int>({0, 0, 1600, 900}));
  EXPECT_EQ(m->scale, 1);
}

TEST(HelperWindows, TheWindowInFrontAndGivingItBack) {
  const std::string name = display_name();
  ASSERT_FALSE(name.empty());
  Display* other = XOpenDisplay(name.c_str());
  ASSERT_NE(other, nullptr);
  const Window first = plain_window(other), second = plain_window(other);
  // X accepts the focus only for a viewable window, which plain_window ensures by mapping it. With
  // no window manager's property to read, active_window must find this window from the focus.
  XSetInputFocus(other, first, RevertToPointerRoot, CurrentTime);
  XSync(other, False);
  EXPECT_EQ(active_window(), first);
  EXPECT_TRUE(window_viewable(first));
  // This window exists but is not mapped, so it tests something other than an unknown id.
  const Window hidden = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 5, 5, 0, 0, 0);
  XSync(other, False);
  EXPECT_FALSE(window_viewable(hidden));
  EXPECT_FALSE(window_viewable(0));
  EXPECT_FALSE(window_viewable(0x7fffff0));  // no such window: no error either

  // No window manager: the window gets the keyboard directly.
  activate_window(second);
  Window focus = 0;
  int revert = 0;
  XGetInputFocus(other, &focus, &revert);
  EXPECT_EQ(focus, second);

  // A window manager that knows the active window: asked as a pager asks, and its answer read.
  Display* wm = XOpenDisplay(name.c_str());
  ASSERT_NE(wm, nullptr);
  const Window root = DefaultRootWindow(wm);
  Atom active = XInternAtom(wm, "_NET_ACTIVE_WINDOW", False);
  Atom supported = XInternAtom(wm, "_NET_SUPPORTED", False);
  // Announcing _NET_ACTIVE_WINDOW in _NET_SUPPORTED is how a window manager says that it keeps
  // that property.
  XChangeProperty(wm, root, supported, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&active), 1);
  // Client messages sent to the root for the window manager are delivered to the connection that
  // selected this mask.
  XSelectInput(wm, root, SubstructureRedirectMask);
  // Xlib takes properties of format 32 as an array of long, even where long has 64 bits.
  long front = static_cast<long>(first);
  XChangeProperty(wm, root, active, XA_WINDOW, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&front), 1);
  XSync(wm, False);
  EXPECT_EQ(active_window(), first);
  activate_window(second);
  XEvent e{};
  bool got = false;
  // Polls for at most 200 pauses of 10 ms, about two seconds, and skips events other than the
  // wanted message.
  for (int i = 0; i < 200 && !got; ++i) {
    while (XPending(wm) && !got) {
      XNextEvent(wm, &e);
      got = e.type == ClientMessage && e.xclient.message_type == active;
    }
    if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(got);
  EXPECT_EQ(e.xclient.window, second);
  // The first data item is the source of the request; 2 is the value for pagers.
  EXPECT_EQ(e.xclient.data.l[0], 2);
  // The display is shared with other tests, so the root must stop claiming a window manager once
  // this one is gone.
  XDeleteProperty(wm, root, supported);
  XDeleteProperty(wm, root, active);
  XCloseDisplay(wm);
  XCloseDisplay(other);
}

}  // namespace
}  // namespace sorvik::platform
