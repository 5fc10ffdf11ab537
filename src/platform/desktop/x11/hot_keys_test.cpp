/*
 * Checks HotKeys against a private X server, with a second connection standing in for another
 * program that competes for key grabs. The first test goes through refusal, registration, key
 * delivery and release in that order, since each stage depends on the grabs left by the one
 * before. Presses are fed in through HotKeys::pressed, so no real keyboard input is needed. The
 * second test checks the translation of virtual key codes to keysyms.
 */
#include <gtest/gtest.h>

#include "platform/desktop/hot_keys.hpp"
#include "platform/desktop/testing/private_x.hpp"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gtk/gtk.h>

#include <vector>

namespace sorvik::platform {
namespace {

TEST(HotKeys, TakenCombinationIsRefusedAndFreeOnesRegister) {
  auto& x = testing::shared_private_x();
  ASSERT_FALSE(x.display().empty());
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  // Another program holds Ctrl+Alt+Q.
  Display* other = XOpenDisplay(x.display().c_str());
  ASSERT_NE(other, nullptr);
  XGrabKey(other, XKeysymToKeycode(other, XK_q), ControlMask | Mod1Mask, DefaultRootWindow(other), False, GrabModeAsync,
           GrabModeAsync);
  // Xlib queues requests, so the grab must reach the server before HotKeys asks for the same
  // combination.
  XSync(other, False);

  std::vector<int> pressed;
  {
    HotKeys keys([&](int id) { pressed.push_back(id); });
    EXPECT_FALSE(keys.register_key(404, kHotControl | kHotAlt, 'Q'));
    EXPECT_TRUE(keys.register_key(401, kHotControl | kHotAlt, 0x20));
    EXPECT_TRUE(keys.register_key(451, 0, 0x2C));
    EXPECT_TRUE(keys.register_key(452, kHotShift, 0x74));
    // The other program cannot take what we hold.
    static int other_error = 0;
    // Xlib's default handler ends the program on an error. The replacement is a plain function
    // pointer and cannot capture, so the code goes into a static variable.
    auto previous = XSetErrorHandler([](Display*, XErrorEvent* e) -> int {
      other_error = e->error_code;
      return 0;
    });
    XGrabKey(other, XKeysymToKeycode(other, XK_Print), 0, DefaultRootWindow(other), False, GrabModeAsync,
             GrabModeAsync);
    // Waits for the server's answer while the replacement handler is still installed.
    XSync(other, False);
    XSetErrorHandler(previous);
    EXPECT_EQ(other_error, BadAccess);

    // Presses as the server delivers them: held keys repeat presses, locks add modifier bits.
    Display* d = XOpenDisplay(x.display().c_str());
    unsigned print = XKeysymToKeycode(d, XK_Print), space = XKeysymToKeycode(d, XK_space);
    // Of these two presses without a release between them, only the first reports 451. Space then
    // reports 401 despite the Lock and Mod2 bits, which gives {451, 401}.
    keys.pressed(print, 0, true);
    keys.pressed(print, 0, true);
    keys.pressed(print, 0, false);
    keys.pressed(space, ControlMask | Mod1Mask | LockMask | Mod2Mask, true);
    keys.pressed(space, ControlMask, true);  // Ctrl alone is another combination
    XCloseDisplay(d);
    EXPECT_EQ(pressed, (std::vector<int>{451, 401}));

    keys.unregister_key(401);
  }
  // Everything is released with the object: the other program may now take Print Screen.
  static int late_error = 0;
  auto previous = XSetErrorHandler([](Display*, XErrorEvent* e) -> int {
    late_error = e->error_code;
    return 0;
  });
  XGrabKey(other, XKeysymToKeycode(other, XK_Print), 0, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  // The same grab that ended in BadAccess above must now leave late_error at 0.
  XSync(other, False);
  XSetErrorHandler(previous);
  EXPECT_EQ(late_error, 0);
  XCloseDisplay(other);
}

TEST(HotKeys, VirtualKeys) {
  EXPECT_EQ(keysym_of_virtual_key('A'), static_cast<unsigned long>(XK_a));
  EXPECT_EQ(keysym_of_virtual_key('9'), static_cast<unsigned long>(XK_9));
  EXPECT_EQ(keysym_of_virtual_key(0x7A), static_cast<unsigned long>(XK_F11));
  EXPECT_EQ(keysym_of_virtual_key(0x2C), static_cast<unsigned long>(XK_Print));
  // A code without a mapping gives 0, which is no keysym.
  EXPECT_EQ(keysym_of_virtual_key(0x13), 0u);
}

}  // namespace
}  // namespace sorvik::platform
