// Captures a private X server on which the test itself draws windows of known colours.
#include <gtest/gtest.h>

#include "platform/desktop/testing/private_x.hpp"
#include "shot/capture.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace sorvik::shot {
namespace {

// One server serves the whole suite, while each test opens its own connection.
// XOpenDisplay(nullptr) follows DISPLAY, so the server has to be up before SetUp runs.
class PrivateX : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new platform::testing::PrivateXServer();
    ASSERT_FALSE(server_->display().empty()) << "Xvfb did not start";
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    d_ = XOpenDisplay(nullptr);
    ASSERT_NE(d_, nullptr);
    root_ = DefaultRootWindow(d_);
  }
  void TearDown() override {
    // The root window outlives this connection, so a list left on it would give the next test the
    // ids of windows that no longer exist.
    XDeleteProperty(d_, root_, XInternAtom(d_, "_NET_CLIENT_LIST_STACKING", False));
    XCloseDisplay(d_);  // its windows go with it
  }
  // Makes a borderless window filled with one 0xRRGGBB colour. Override-redirect keeps a window
  // manager from moving or framing it, so the given coordinates are exact. Each mapped window is
  // raised, so a later call lies above the earlier ones.
  Window window(int x, int y, unsigned w, unsigned h, unsigned long rgb, bool map = true) {
    XSetWindowAttributes a{};
    a.background_pixel = rgb;
    a.override_redirect = True;
    Window win = XCreateWindow(d_, root_, x, y, w, h, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWBackPixel | CWOverrideRedirect, &a);
    if (map) XMapRaised(d_, win);
    XClearWindow(d_, win);
    // Waits until the server has carried out the requests; the capture does not use this
    // connection and could otherwise look before the window is drawn.
    XSync(d_, False);
    return win;
  }
  void atom_property(Window w, const char* prop, const char* value) {
    // Xlib takes format-32 property data as an array of long, also where long has 64 bits. Atom is
    // an unsigned long, so its address can be passed as it is.
    Atom v = XInternAtom(d_, value, False);
    XChangeProperty(d_, w, XInternAtom(d_, prop, False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&v), 1);
  }
  void cardinal_property(Window w, const char* prop, Atom type, std::initializer_list<long> values) {
    // The values stay long for the same reason; an array of 32-bit integers would be read with the
    // wrong stride.
    std::vector<long> v(values);
    XChangeProperty(d_, w, XInternAtom(d_, prop, False), type, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(v.data()), static_cast<int>(v.size()));
  }
  // Reads one RGBA pixel of the frame, which is a 4-byte header length, the JSON header, then rows
  // without padding. x and y count from the top-left corner of the bounds, not from the desktop's
  // origin. At width 1600, pixel (110, 110) starts (110 * 1600 + 110) * 4 = 704440 bytes after the
  // header.
  static std::array<std::uint8_t, 4> pixel(const Captured& c, int x, int y) {
    std::uint32_t n;
    std::memcpy(&n, c.frame.data(), 4);
    const std::uint8_t* p = c.frame.data() + 4 + n + (static_cast<std::size_t>(y) * c.bounds.w + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  static std::string header(const Captured& c) {
    std::uint32_t n;
    std::memcpy(&n, c.frame.data(), 4);
    return {reinterpret_cast<const char*>(c.frame.data() + 4), n};
  }

  Display* d_ = nullptr;
  Window root_ = 0;
  static inline platform::testing::PrivateXServer* server_ = nullptr;
};

TEST_F(PrivateX, OneMonitorPixelsAndTheWindowFilter) {
  window(100, 100, 200, 150, 0xff0000);                 // red, below
  window(250, 150, 300, 200, 0x0000ff);                 // blue, above the red one
  window(900, 500, 50, 50, 0x00ff00, false);            // never mapped
  window(700, 100, 1, 80, 0xffffff);                    // one pixel wide
  Window hidden = window(1000, 100, 40, 40, 0x123456);  // the window manager says hidden
  atom_property(hidden, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN");
  Window desk = window(0, 800, 60, 60, 0x654321);
  atom_property(desk, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP");
  // With a destination window the pointer moves to that window's coordinates, here the root's, so
  // the header must report 640,400.
  XWarpPointer(d_, None, root_, 0, 0, 0, 0, 640, 400);
  XSync(d_, False);

  auto c = capture_screen("area");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->bounds, (ScreenRect{0, 0, 1600, 900}));
  // Hidden, desktop, unmapped and one-pixel windows are left out; the rest come top first.
  EXPECT_EQ(header(*c),
            R"({"mode":"area","bounds":{"x":0,"y":0,"w":1600,"h":900},"monitors":[{"x":0,"y":0,"w":1600,"h":900}],)"
            R"("windows":[{"x":250,"y":150,"w":300,"h":200},{"x":100,"y":100,"w":200,"h":150}],"pointer":[640,400]})");
  using P = std::array<std::uint8_t, 4>;
  EXPECT_EQ(pixel(*c, 110, 110), (P{255, 0, 0, 255}));
  // This point lies inside both windows, so blue proves that the upper one covers the red one.
  EXPECT_EQ(pixel(*c, 260, 160), (P{0, 0, 255, 255}));
  // Blue covers x 250 to 549 and y 150 to 349: this is its last pixel, and the next check takes
  // the first one outside.
  EXPECT_EQ(pixel(*c, 549, 349), (P{0, 0, 255, 255}));
  EXPECT_EQ(pixel(*c, 550, 350), (P{0, 0, 0, 255}));
  EXPECT_EQ(pixel(*c, 905, 505), (P{0, 0, 0, 255}));  // the unmapped window drew nothing
  EXPECT_EQ(c->frame.size(), 4 + header(*c).size() + 1600u * 900u * 4u);
}

TEST_F(PrivateX, WindowManagerListAndFrames) {
  // Created first, a lies below b in the server's own order. The client list runs from bottom to
  // top and names a last, so finding a first in the result shows that the list decides.
  Window a = window(100, 100, 200, 150, 0xff0000);
  Window b = window(400, 100, 200, 150, 0x00ff00);
  // The window manager stacks a above b, and has drawn a 5-pixel frame with a 20-pixel title on b,
  // while a draws its own 10-pixel shadow.
  cardinal_property(root_, "_NET_CLIENT_LIST_STACKING", XA_WINDOW, {static_cast<long>(b), static_cast<long>(a)});
  // The order is left, right, top, bottom. The frame lies outside the window and is added: x 400 -
  // 5 = 395, y 100 - 20 = 80, width 200 + 10 = 210, height 150 + 25 = 175.
  cardinal_property(b, "_NET_FRAME_EXTENTS", XA_CARDINAL, {5, 5, 20, 5});
  // The shadow is part of the window's own area and is taken off: the corner moves from 100 to
  // 110, and 200 by 150 shrinks to 180 by 130.
  cardinal_property(a, "_GTK_FRAME_EXTENTS", XA_CARDINAL, {10, 10, 10, 10});
  XSync(d_, False);
  auto info = read_desktop("window");
  ASSERT_TRUE(info) << info.error();
  ASSERT_EQ(info->windows.size(), 2u);
  EXPECT_EQ(info->windows[0], (ScreenRect{110, 110, 180, 130}));
  EXPECT_EQ(info->windows[1], (ScreenRect{395, 80, 210, 175}));
}

// Splits the 1600-pixel screen into two monitors and makes the right one primary. Reported
// coordinates count from the primary's corner, so everything shifts left by 800.
TEST_F(PrivateX, MonitorLeftOfThePrimary) {
  XRRScreenResources* res = XRRGetScreenResources(d_, root_);
  ASSERT_NE(res, nullptr);
  XRRMonitorInfo* left = XRRAllocateMonitor(d_, 1);
  left->name = XInternAtom(d_, "LEFT", False);
  left->x = 0, left->y = 0, left->width = 800, left->height = 900, left->mwidth = 200, left->mheight = 225;
  // The left monitor takes over the screen's real output, so the server stops listing an automatic
  // monitor for it; the right one is defined without outputs.
  left->outputs[0] = res->outputs[0];
  XRRSetMonitor(d_, root_, left);
  XRRMonitorInfo* right = XRRAllocateMonitor(d_, 0);
  right->name = XInternAtom(d_, "RIGHT", False);
  right->primary = True;
  right->x = 800, right->y = 0, right->width = 800, right->height = 900, right->mwidth = 200, right->mheight = 225;
  XRRSetMonitor(d_, root_, right);
  window(50, 60, 100, 100, 0x00ff00);  // on the left monitor
  XWarpPointer(d_, None, root_, 0, 0, 0, 0, 10, 20);
  XSync(d_, False);

  auto c = capture_screen("screen");
  ASSERT_TRUE(c) << c.error();
  EXPECT_EQ(c->bounds, (ScreenRect{-800, 0, 1600, 900}));
  auto h = header(*c);
  // The primary comes first although it lies to the right.
  EXPECT_NE(h.find(R"("monitors":[{"x":0,"y":0,"w":800,"h":900},{"x":-800,"y":0,"w":800,"h":900}])"), std::string::npos)
      << h;
  // 50 - 800 gives -750 for the window, and 10 - 800 gives -790 for the pointer.
  EXPECT_NE(h.find(R"("windows":[{"x":-750,"y":60,"w":100,"h":100}])"), std::string::npos) << h;
  EXPECT_NE(h.find(R"("pointer":[-790,20])"), std::string::npos) << h;
  // The pixel area starts at the desktop's top-left corner, the left monitor.
  EXPECT_EQ(pixel(*c, 60, 70), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  // Monitors belong to the server and would survive this connection into later tests. They are
  // deleted before the structs that hold their names are freed.
  XRRDeleteMonitor(d_, root_, left->name);
  XRRDeleteMonitor(d_, root_, right->name);
  XRRFreeMonitors(left);
  XRRFreeMonitors(right);
  XRRFreeScreenResources(res);
  XSync(d_, False);
}

TEST(NoDisplay, IsReported) {
  const char* old = getenv("DISPLAY");
  // Copied because setenv may invalidate the pointer that getenv returned.
  std::string keep = old ? old : "";
  setenv("DISPLAY", ":999999", 1);
  auto c = capture_screen("all");
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error(), kNoDesktop);
  if (old) setenv("DISPLAY", keep.c_str(), 1);
}

}  // namespace
}  // namespace sorvik::shot
