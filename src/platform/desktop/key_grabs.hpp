// Shortcuts that work whichever program is in front: keys grabbed on the X root window.
#pragma once

#include <functional>
#include <map>

namespace sorvik::platform {

// X modifier masks of a shortcut.
inline constexpr unsigned kShift = 1u << 0;    // ShiftMask
inline constexpr unsigned kControl = 1u << 2;  // ControlMask
inline constexpr unsigned kAlt = 1u << 3;      // Mod1Mask
inline constexpr unsigned kSuper = 1u << 6;    // Mod4Mask

struct KeyCombo {
  unsigned long keysym = 0;  // an X key symbol (XK_space ...)
  unsigned modifiers = 0;
};

class KeyGrabs {
 public:
  // `pressed` gets the id of a grabbed shortcut when it is pressed, on the event loop.
  explicit KeyGrabs(std::function<void(int id)> pressed);
  // Lets go of every shortcut.
  ~KeyGrabs();
  KeyGrabs(const KeyGrabs&) = delete;
  KeyGrabs& operator=(const KeyGrabs&) = delete;

  // Grabs the shortcut under `id` (also with CapsLock and NumLock on); false when the key has no
  // code on this keyboard, there is no X display, or another program holds it already.
  bool grab(int id, KeyCombo combo);
  void ungrab(int id);

  struct Grabbed {
    unsigned keycode;
    unsigned modifiers;
  };

 private:
  static int filter(void* xevent, void* event, void* self);
  std::function<void(int)> pressed_;
  std::map<int, Grabbed> grabbed_;
  bool filtering_ = false;
};

}  // namespace sorvik::platform
