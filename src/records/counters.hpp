// An event counter: a dated event counted towards or from.
#pragma once

#include <optional>
#include <string>

#include "json/record.hpp"

namespace sorvik {

struct Counter {
  std::string id;
  std::string name;
  std::string note;
  std::string day;   // YYYY-MM-DD
  std::string time;  // HH:MM, or empty
  std::string mode;  // "until" or "since"
  std::string repeat;
  std::string unit;
  std::string start;  // a date before `day`, or empty
  bool pinned = false;
  std::string icon;
  std::string color;
  std::optional<std::string> cover;  // a JPEG data URL
  bool operator==(const Counter&) const = default;
};

}  // namespace sorvik

template <>
inline constexpr auto sorvik::json::record<sorvik::Counter> = sorvik::json::Record{
    "Counter",
    sorvik::json::Unknown::refuse,
    sorvik::json::field("id", &sorvik::Counter::id),
    sorvik::json::field("name", &sorvik::Counter::name),
    sorvik::json::field("note", &sorvik::Counter::note),
    sorvik::json::field("day", &sorvik::Counter::day),
    sorvik::json::field("time", &sorvik::Counter::time),
    sorvik::json::field("mode", &sorvik::Counter::mode),
    sorvik::json::field("repeat", &sorvik::Counter::repeat),
    sorvik::json::field("unit", &sorvik::Counter::unit),
    sorvik::json::field("start", &sorvik::Counter::start),
    sorvik::json::field("pinned", &sorvik::Counter::pinned),
    sorvik::json::field("icon", &sorvik::Counter::icon),
    sorvik::json::field("color", &sorvik::Counter::color),
    sorvik::json::field("cover", &sorvik::Counter::cover).or_default().omit_when(sorvik::json::is_none)};

// Compiled once, in counters.cpp.
template <>
struct sorvik::json::Codec<sorvik::Counter> : sorvik::json::Compiled<sorvik::Counter> {};
extern template struct sorvik::json::Compiled<sorvik::Counter>;
