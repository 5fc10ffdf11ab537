// The screenshot shortcut: text such as "Ctrl+Shift+S" or "PrintScreen" read into modifiers and
// a virtual key, and the registration record that keeps one hot key in force.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sorvik::shot {

inline constexpr unsigned kModAlt = 1, kModControl = 2, kModShift = 4;
inline constexpr int kShotHotKeyA = 451, kShotHotKeyB = 452;
inline constexpr std::string_view kBadShortcut =
    "Выберите Print Screen или сочетание Ctrl, Alt, Shift с буквой, цифрой или F1–F11.";

struct HotKey {
  unsigned modifiers = 0;
  std::uint16_t key = 0;  // virtual key: 'A'..'Z', '0'..'9', 0x2C Print Screen, 0x70.. F1..F11
  bool operator==(const HotKey&) const = default;
};

// None for an invalid text; the empty text is not handled here (it means no shortcut).
std::optional<HotKey> parse_shot_shortcut(std::string_view text);

std::string taken_text(std::string_view shortcut);

// The hot key registrations the shortcut needs; the desktop answers them.
class HotKeyRegistry {
 public:
  virtual ~HotKeyRegistry() = default;
  virtual bool register_hot_key(int id, unsigned modifiers, std::uint16_t key) = 0;  // false: taken
  virtual void unregister_hot_key(int id) = 0;
};

// One registration in force; the two ids alternate so the new key is held before the old one
// goes.
class ShotShortcut {
 public:
  // Empty text drops the registration; an invalid or taken text keeps the previous one.
  Result<void> configure(std::string_view text, HotKeyRegistry& keys);
  int id() const { return id_; }
  HotKey current() const { return key_; }

 private:
  int id_ = 0;
  HotKey key_;
};

}  // namespace sorvik::shot
