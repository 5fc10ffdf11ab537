// gtest first: X11 defines None as a macro.
#include <gtest/gtest.h>

#include "platform/desktop/key_grabs.hpp"
#include "platform/desktop/testing_desktop.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

namespace sorvik::platform {
namespace {

class KeyGrabsOnDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only in the run with a display of its own: these grabs are for the whole display.
    if (!testing::fake_desktop_program()) GTEST_SKIP() << "no display of our own";
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
    x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  }
  // Typed as another program would: through a connection of its own.
  void press(std::initializer_list<KeySym> keys) {
    Display* typist = XOpenDisplay(nullptr);
    ASSERT_NE(typist, nullptr);
    for (KeySym k : keys) XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, k), True, 0);
    for (auto it = std::rbegin(keys); it != std::rend(keys); ++it)
      XTestFakeKeyEvent(typist, XKeysymToKeycode(typist, *it), False, 0);
    XSync(typist, False);
    XCloseDisplay(typist);
  }
  Display* x = nullptr;
};

TEST_F(KeyGrabsOnDisplay, APressedShortcutReachesItsId) {
  std::vector<int> pressed;
  KeyGrabs grabs([&](int id) { pressed.push_back(id); });
  ASSERT_TRUE(grabs.grab(401, {XK_F12, kControl | kShift}));
  ASSERT_TRUE(grabs.grab(451, {XK_F10, kShift}));
  press({XK_Control_L, XK_Shift_L, XK_F12});
  press({XK_Shift_L, XK_F10});
  press({XK_F10});  // without its modifier: not ours
  ASSERT_TRUE(testing::pump_until([&] { return pressed.size() >= 2; }));
  testing::pump_until([] { return false; }, 200);
  EXPECT_EQ(pressed, (std::vector<int>{401, 451}));

  // CapsLock on changes nothing.
  press({XK_Caps_Lock});
  press({XK_Control_L, XK_Shift_L, XK_F12});
  ASSERT_TRUE(testing::pump_until([&] { return pressed.size() == 3; }));
  press({XK_Caps_Lock});
  EXPECT_EQ(pressed.back(), 401);
}

TEST_F(KeyGrabsOnDisplay, AShortcutAnotherProgramHoldsIsTaken) {
  Display* other = XOpenDisplay(nullptr);
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_F11), ControlMask, DefaultRootWindow(other), False, GrabModeAsync,
           GrabModeAsync);
  XSync(other, False);
  KeyGrabs grabs([](int) {});
  EXPECT_FALSE(grabs.grab(402, {XK_F11, kControl}));
  XCloseDisplay(other);
  EXPECT_TRUE(grabs.grab(402, {XK_F11, kControl}));

  // Let go: another program can take it now.
  grabs.ungrab(402);
  other = XOpenDisplay(nullptr);
  static bool refused = false;
  auto before = XSetErrorHandler(+[](Display*, XErrorEvent* e) {
    if (e->error_code == BadAccess) refused = true;
    return 0;
  });
  XGrabKey(other, XKeysymToKeycode(other, XK_F11), ControlMask, DefaultRootWindow(other), False, GrabModeAsync,
           GrabModeAsync);
  XSync(other, False);
  XCloseDisplay(other);
  XSetErrorHandler(before);
  EXPECT_FALSE(refused);
}

}  // namespace
}  // namespace sorvik::platform
