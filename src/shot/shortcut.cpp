/*
 * Reads shortcut text into a key and keeps at most one registration in force. configure parses
 * before it calls the registry, and records the new id and key only after the registry has
 * accepted them, so a refusal leaves the earlier shortcut working.
 */
#include "shot/shortcut.hpp"

#include <charconv>

namespace sorvik::shot {
namespace {

std::optional<unsigned> modifier(std::string_view part) {
  if (part == "Alt") return kModAlt;
  if (part == "Ctrl") return kModControl;
  if (part == "Shift") return kModShift;
  return std::nullopt;
}

}  // namespace

// Each pass consumes one modifier up to the next plus, and what remains is the key. "Ctrl+Shift+S"
// gives 2 | 4 = 6 with "S" left. Repeated modifiers merge, while "Ctrl++S" yields an empty part
// and is refused.
std::optional<HotKey> parse_shot_shortcut(std::string_view text) {
  HotKey hk;
  std::string_view rest = text;
  for (;;) {
    auto plus = rest.find('+');
    if (plus == std::string_view::npos) break;
    auto m = modifier(rest.substr(0, plus));
    if (!m) return std::nullopt;
    hk.modifiers |= *m;
    rest.remove_prefix(plus + 1);
  }
  const std::string_view key = rest;
  if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9'))) {
    // Shift alone is not enough for a letter or digit, since Shift+S is ordinary typing; Print
    // Screen and the F keys need no modifier.
    if ((hk.modifiers & (kModControl | kModAlt)) == 0) return std::nullopt;
    hk.key = static_cast<std::uint16_t>(key[0]);
    return hk;
  }
  if (key == "PrintScreen") {
    hk.key = 0x2C;
    return hk;
  }
  if (key.size() >= 2 && key[0] == 'F') {
    unsigned n = 0;
    auto digits = key.substr(1);
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    // The end check refuses trailing characters after the digits. Leading zeros are accepted, so
    // F011 equals F11.
    if (ec != std::errc() || end != digits.data() + digits.size() || n < 1 || n > 11) return std::nullopt;
    hk.key = static_cast<std::uint16_t>(0x70 + n - 1);
    return hk;
  }
  return std::nullopt;
}

std::string taken_text(std::string_view shortcut) {
  std::string s = "Снимок экрана · ";
  s += shortcut;
  s += " уже занято. Выберите другое сочетание или отключите клавишу в настройках Sorvik.";
  return s;
}

Result<void> ShotShortcut::configure(std::string_view text, HotKeyRegistry& keys) {
  if (text.empty()) {
    // Id 0 means nothing is registered.
    if (id_ != 0) keys.unregister_hot_key(id_);
    id_ = 0;
    key_ = {};
    return {};
  }
  auto hk = parse_shot_shortcut(text);
  if (!hk) return unexpected(std::string(kBadShortcut));
  if (id_ != 0 && key_ == *hk) return {};
  // From 0 or B the next id is A, from A it is B, so the new registration never reuses the id
  // still in force.
  const int next = id_ == kShotHotKeyA ? kShotHotKeyB : kShotHotKeyA;
  if (!keys.register_hot_key(next, hk->modifiers, hk->key)) return unexpected(taken_text(text));
  const int old = id_;
  if (old != 0) keys.unregister_hot_key(old);
  id_ = next;
  key_ = *hk;
  return {};
}

}  // namespace sorvik::shot
