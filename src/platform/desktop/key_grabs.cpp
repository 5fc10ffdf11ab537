/*
 * Grabs key combinations on the X root window and calls one function with the id of the one
 * pressed. grab records the keycode and modifiers in grabbed_ once the server has accepted all the
 * lock variants, and filter compares each KeyPress with those records. One filter, installed at
 * the first successful grab, serves every id and holds a pointer to the object until the
 * destructor removes it.
 */
#include "platform/desktop/key_grabs.hpp"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>

namespace sorvik::platform {
namespace {

// The lock keys a grab must not depend on.
constexpr unsigned kLocks[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

Display* x_display() {
  GdkDisplay* d = gdk_display_get_default();
  return d && GDK_IS_X11_DISPLAY(d) ? GDK_DISPLAY_XDISPLAY(d) : nullptr;
}

}  // namespace

KeyGrabs::KeyGrabs(std::function<void(int id)> pressed) : pressed_(std::move(pressed)) {}

KeyGrabs::~KeyGrabs() {
  while (!grabbed_.empty()) ungrab(grabbed_.begin()->first);
  if (filtering_) gdk_window_remove_filter(nullptr, reinterpret_cast<GdkFilterFunc>(&KeyGrabs::filter), this);
}

int KeyGrabs::filter(void* xevent, void*, void* self) {
  auto* e = static_cast<XEvent*>(xevent);
  if (e->type != KeyPress) return GDK_FILTER_CONTINUE;
  auto* grabs = static_cast<KeyGrabs*>(self);
  // Shift, Control, CapsLock and NumLock together give 0x17; without the two lock bits 0x05 is
  // left, which equals kShift | kControl.
  unsigned state = e->xkey.state & ~(LockMask | Mod2Mask);
  for (const auto& [id, g] : grabs->grabbed_) {
    if (g.keycode == e->xkey.keycode && g.modifiers == state) {
      if (grabs->pressed_) grabs->pressed_(id);
      // Returns straight after the callback, which may have changed grabbed_. Removing the event
      // keeps GDK from handling it further.
      return GDK_FILTER_REMOVE;
    }
  }
  return GDK_FILTER_CONTINUE;
}

bool KeyGrabs::grab(int id, KeyCombo combo) {
  // The old shortcut of this id goes first, so a failed call leaves the id without one.
  ungrab(id);
  Display* x = x_display();
  if (!x) return false;
  KeyCode code = XKeysymToKeycode(x, combo.keysym);
  if (code == 0) return false;
  GdkDisplay* display = gdk_display_get_default();
  Window root = DefaultRootWindow(x);
  gdk_x11_display_error_trap_push(display);
  for (unsigned lock : kLocks) XGrabKey(x, code, combo.modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
  XSync(x, False);
  // BadAccess: another program holds the shortcut.
  if (gdk_x11_display_error_trap_pop(display) != 0) {
    gdk_x11_display_error_trap_push(display);
    // Undoes the variants that were granted; XUngrabKey does not touch another client's grab.
    for (unsigned lock : kLocks) XUngrabKey(x, code, combo.modifiers | lock, root);
    XSync(x, False);
    gdk_x11_display_error_trap_pop_ignored(display);
    return false;
  }
  grabbed_[id] = {code, combo.modifiers};
  if (!filtering_) {
    // Key events of the root window reach no widget; a filter of every window sees them.
    gdk_window_add_filter(nullptr, reinterpret_cast<GdkFilterFunc>(&KeyGrabs::filter), this);
    filtering_ = true;
  }
  return true;
}

void KeyGrabs::ungrab(int id) {
  auto it = grabbed_.find(id);
  if (it == grabbed_.end()) return;
  if (Display* x = x_display()) {
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    for (unsigned lock : kLocks) XUngrabKey(x, it->second.keycode, it->second.modifiers | lock, DefaultRootWindow(x));
    XSync(x, False);
    gdk_x11_display_error_trap_pop_ignored(display);
  }
  grabbed_.erase(it);
}

}  // namespace sorvik::platform
