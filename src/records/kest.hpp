// The mascot's name and look, and the arrangement of the day view's blocks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace sorvik {

// `name` and `face` may be missing or null, while `skin` and `hat` must be strings. An empty name
// is present and gets written.
struct Kest {
  std::optional<std::string> name;
  std::optional<std::string> face;
  std::string skin;
  std::string hat;
  bool operator==(const Kest&) const = default;
};

// Block names of the two columns, top to bottom.
struct DayLayout {
  std::vector<std::string> left;
  std::vector<std::string> right;
  bool operator==(const DayLayout&) const = default;
};

}  // namespace sorvik

// The field order here is also the order of the array form and of the written keys, so moving a
// line changes the format.
template <>
inline constexpr auto sorvik::json::record<sorvik::Kest> =
    sorvik::json::Record{"Kest",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("name", &sorvik::Kest::name).or_default().omit_when(sorvik::json::is_none),
                         sorvik::json::field("face", &sorvik::Kest::face).or_default().omit_when(sorvik::json::is_none),
                         sorvik::json::field("skin", &sorvik::Kest::skin),
                         sorvik::json::field("hat", &sorvik::Kest::hat)};

// Neither list has a default: an empty column must be given as [].
template <>
inline constexpr auto sorvik::json::record<sorvik::DayLayout> = sorvik::json::Record{
    "DayLayout", sorvik::json::Unknown::refuse, sorvik::json::field("left", &sorvik::DayLayout::left),
    sorvik::json::field("right", &sorvik::DayLayout::right)};

// Compiled once, in kest.cpp.
template <>
struct sorvik::json::Codec<sorvik::Kest> : sorvik::json::Compiled<sorvik::Kest> {};
// Keeps including files from instantiating the codec themselves; they link to the one in kest.cpp.
extern template struct sorvik::json::Compiled<sorvik::Kest>;
// Must stand before any use of this codec that would instantiate the general template.
template <>
struct sorvik::json::Codec<sorvik::DayLayout> : sorvik::json::Compiled<sorvik::DayLayout> {};
extern template struct sorvik::json::Compiled<sorvik::DayLayout>;
