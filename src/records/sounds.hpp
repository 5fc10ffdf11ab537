// The sounds of notices: a main tone, a tone per kind of notice, the volume, the favourites and
// the user's own sound. Also a plain command argument of the sound preview.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "records/choices.hpp"

namespace sorvik {

// None of the optional members has a default: the array form needs all nine elements.
struct Sounds {
  Tone base = Tone::system;
  std::uint8_t volume = 0;
  std::optional<Tone> task;
  std::optional<Tone> reminder;
  std::optional<Tone> calendar;
  std::optional<Tone> focus;
  std::vector<Tone> favorites;        // the tones `random` picks from
  std::optional<std::string> custom;  // Base64 of 16-bit mono samples
  std::optional<std::string> filename;
  bool operator==(const Sounds&) const = default;
};

}  // namespace sorvik

// Every member is written, an absent one as null.
template <>
inline constexpr auto sorvik::json::record<sorvik::Sounds> =
    sorvik::json::Record{"Sounds",
                         sorvik::json::Unknown::skip,
                         sorvik::json::field("base", &sorvik::Sounds::base),
                         sorvik::json::field("volume", &sorvik::Sounds::volume),
                         sorvik::json::field("task", &sorvik::Sounds::task),
                         sorvik::json::field("reminder", &sorvik::Sounds::reminder),
                         sorvik::json::field("calendar", &sorvik::Sounds::calendar),
                         sorvik::json::field("focus", &sorvik::Sounds::focus),
                         sorvik::json::field("favorites", &sorvik::Sounds::favorites),
                         sorvik::json::field("custom", &sorvik::Sounds::custom),
                         sorvik::json::field("filename", &sorvik::Sounds::filename)};

// Compiled once, in sounds.cpp.
template <>
struct sorvik::json::Codec<sorvik::Sounds> : sorvik::json::Compiled<sorvik::Sounds> {};
extern template struct sorvik::json::Compiled<sorvik::Sounds>;
