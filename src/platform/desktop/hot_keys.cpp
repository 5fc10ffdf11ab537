/*
 * Turns a virtual key and modifier flags into grabs on the X root window and reports each press by
 * its id. register_key maps the key to a keycode, asks the server for the grab and records it in
 * grabs_; the first success also installs an event filter. The filter hands key events to pressed,
 * which finds the record and calls on_press_. Grabbing and ungrabbing run inside GDK error traps,
 * because an untrapped X error ends a GDK program by default.
 */
#include "platform/desktop/hot_keys.hpp"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <array>

namespace sorvik::platform {
namespace {

Display* xdisplay() {
  GdkDisplay* d = gdk_display_get_default();
  return d != nullptr && GDK_IS_X11_DISPLAY(d) ? GDK_DISPLAY_XDISPLAY(d) : nullptr;
}

// The modifier bit that NumLock sets on this keyboard (usually Mod2).
unsigned num_lock_mask(Display* d) {
  unsigned mask = 0;
  KeyCode num = XKeysymToKeycode(d, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(d);
  if (map == nullptr) return 0;
  // The map holds eight rows of max_keypermod keycodes, Shift first: with 2 keys a row, entries 8
  // and 9 are row 4, and a hit there gives 1 << 4, Mod2Mask. Unused entries are 0, hence the check
  // of num.
  for (int m = 0; m < 8; ++m)
    for (int k = 0; k < map->max_keypermod; ++k)
      if (num != 0 && map->modifiermap[m * map->max_keypermod + k] == num) mask = 1u << m;
  XFreeModifiermap(map);
  return mask;
}

// CapsLock and NumLock must not stop a combination from working, so each grab comes in four.
std::array<unsigned, 4> lock_variants(Display* d) {
  unsigned num = num_lock_mask(d);
  return {0u, static_cast<unsigned>(LockMask), num, LockMask | num};
}

unsigned x_mask(unsigned modifiers) {
  unsigned m = 0;
  if (modifiers & kHotAlt) m |= Mod1Mask;
  if (modifiers & kHotControl) m |= ControlMask;
  if (modifiers & kHotShift) m |= ShiftMask;
  return m;
}

GdkFilterReturn filter(GdkXEvent* native, GdkEvent*, gpointer data) {
  auto* e = static_cast<XEvent*>(native);
  if (e->type == KeyPress || e->type == KeyRelease)
    static_cast<HotKeys*>(data)->pressed(e->xkey.keycode, e->xkey.state, e->type == KeyPress);
  return GDK_FILTER_CONTINUE;
}

}  // namespace

// Letters give the lower-case symbol: 'C' becomes XK_a + 2, XK_c.
unsigned long keysym_of_virtual_key(std::uint16_t key) {
  if (key >= 'A' && key <= 'Z') return XK_a + (key - 'A');
  if (key >= '0' && key <= '9') return XK_0 + (key - '0');
  if (key == 0x20) return XK_space;
  if (key == 0x2C) return XK_Print;
  if (key >= 0x70 && key <= 0x87) return XK_F1 + (key - 0x70);
  return 0;
}

HotKeys::HotKeys(std::function<void(int)> on_press) : on_press_(std::move(on_press)) {}

HotKeys::~HotKeys() {
  while (!grabs_.empty()) unregister_key(grabs_.front().id);
  if (filtering_) gdk_window_remove_filter(gdk_get_default_root_window(), filter, this);
}

bool HotKeys::register_key(int id, unsigned modifiers, std::uint16_t key) {
  Display* d = xdisplay();
  if (d == nullptr) return false;
  unsigned long sym = keysym_of_virtual_key(key);
  KeyCode code = sym != 0 ? XKeysymToKeycode(d, sym) : 0;
  // Keycode 0 is AnyKey to XGrabKey, so going on would ask for every key.
  if (code == 0) return false;
  // Dropped only once the key is known to exist: an unknown key leaves this id's old grab in
  // place, a refused one leaves the id with none.
  unregister_key(id);
  const unsigned mask = x_mask(modifiers);
  Window root = DefaultRootWindow(d);
  GdkDisplay* gd = gdk_display_get_default();
  gdk_x11_display_error_trap_push(gd);
  for (unsigned lock : lock_variants(d)) XGrabKey(d, code, mask | lock, root, False, GrabModeAsync, GrabModeAsync);
  // BadAccess: another client holds one of the variants.
  if (gdk_x11_display_error_trap_pop(gd) != 0) {
    // Some variants may have been granted before the refusal; giving all of them back leaves no
    // half-held combination.
    gdk_x11_display_error_trap_push(gd);
    for (unsigned lock : lock_variants(d)) XUngrabKey(d, code, mask | lock, root);
    XSync(d, False);
    gdk_x11_display_error_trap_pop_ignored(gd);
    return false;
  }
  if (!filtering_) {
    gdk_window_add_filter(gdk_get_default_root_window(), filter, this);
    filtering_ = true;
  }
  grabs_.push_back({id, code, mask, false});
  return true;
}

void HotKeys::unregister_key(int id) {
  auto it = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.id == id; });
  if (it == grabs_.end()) return;
  if (Display* d = xdisplay()) {
    GdkDisplay* gd = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gd);
    for (unsigned lock : lock_variants(d)) XUngrabKey(d, it->keycode, it->mask | lock, DefaultRootWindow(d));
    // Sent now, so another program can take the combination at once.
    XSync(d, False);
    gdk_x11_display_error_trap_pop_ignored(gd);
  }
  grabs_.erase(it);
}

void HotKeys::pressed(unsigned keycode, unsigned state, bool press) {
  const unsigned relevant = state & (Mod1Mask | ControlMask | ShiftMask);
  for (auto& g : grabs_) {
    if (g.keycode != keycode) continue;
    if (!press) {
      // Matched by keycode alone, so the key counts as up even when its modifiers were let go
      // first.
      g.down = false;
      continue;
    }
    if (relevant != g.mask || g.down) continue;
    g.down = true;  // a held key sends more presses; only the first counts
    if (on_press_) on_press_(g.id);
    // The callback may have changed grabs_, so the loop must not go on after it.
    return;
  }
}

}  // namespace sorvik::platform
