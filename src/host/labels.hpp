// The kinds of window a label names. Rights are given per kind; every label beginning "shot-" is a
// shot window.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sorvik/identity.hpp"

namespace sorvik::host {

enum class WindowKind : std::uint8_t { main, focus_mini, kest_preview, quick, shot };

// A set of window kinds, one bit each.
using WindowKinds = std::uint8_t;
constexpr WindowKinds kinds_of(WindowKind k) { return static_cast<WindowKinds>(1u << static_cast<unsigned>(k)); }
template <class... K>
constexpr WindowKinds kinds_of(WindowKind first, K... rest) {
  return static_cast<WindowKinds>(kinds_of(first) | kinds_of(rest...));
}

// The kind of window a label names; none for a label that is no window of ours.
constexpr std::optional<WindowKind> window_kind(std::string_view label) {
  if (label == identity::kMainLabel) return WindowKind::main;
  if (label == identity::kFocusMiniLabel) return WindowKind::focus_mini;
  if (label == identity::kPreviewLabel) return WindowKind::kest_preview;
  if (label == identity::kQuickLabel) return WindowKind::quick;
  if (label.starts_with(identity::kShotLabelPrefix)) return WindowKind::shot;
  return std::nullopt;
}

constexpr bool label_in(WindowKinds kinds, std::string_view label) {
  auto kind = window_kind(label);
  return kind && (kinds & kinds_of(*kind)) != 0;
}

}  // namespace sorvik::host
