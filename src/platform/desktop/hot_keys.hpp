// System-wide key combinations: grabbed on the X root window, so they reach us whichever
// program has the focus.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace sorvik::platform {

inline constexpr unsigned kHotAlt = 1, kHotControl = 2, kHotShift = 4;

class HotKeys {
 public:
  // `on_press` runs on the event-loop thread once per press (held keys do not repeat).
  explicit HotKeys(std::function<void(int id)> on_press);
  ~HotKeys();
  HotKeys(const HotKeys&) = delete;
  HotKeys& operator=(const HotKeys&) = delete;

  // `key` is a virtual key: 'A'..'Z', '0'..'9', 0x20 space, 0x2C Print Screen, 0x70.. F1..F24.
  // False when another client holds the combination or the keyboard has no such key.
  bool register_key(int id, unsigned modifiers, std::uint16_t key);
  void unregister_key(int id);

  struct Grab {
    int id;
    unsigned keycode;
    unsigned mask;
    bool down;
  };
  // For the event filter.
  void pressed(unsigned keycode, unsigned state, bool press);

 private:
  std::function<void(int)> on_press_;
  std::vector<Grab> grabs_;
  bool filtering_ = false;
};

// The X key symbol of a virtual key, 0 when there is none.
unsigned long keysym_of_virtual_key(std::uint16_t key);

}  // namespace sorvik::platform
