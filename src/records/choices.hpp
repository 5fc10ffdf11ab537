// The short fixed lists of lower-case names that records hold.
#pragma once

#include <cstdint>

#include "json/record.hpp"

namespace sorvik {

// The section the front-end opens at start.
enum class Start : std::uint8_t {
  board,
  today,
  inbox,
  notes,
  focus,
  finance,
  diary,
  habits,
  counters,
  canvas,
  calendar,
  reminders,
};

// A sound.
enum class Tone : std::uint8_t {
  system,
  silent,
  croak,
  double_,
  drop,
  pond,
  bell,
  bamboo,
  piano,
  retro,
  custom,
  random,
};

// How reminders are shown: with the mascot, as desktop notifications, or only inside the window.
enum class Channel : std::uint8_t { kest, windows, inside };

// The fill of a canvas item.
enum class Finish : std::uint8_t { solid, outline };

}  // namespace sorvik

template <>
inline constexpr auto sorvik::json::choices<sorvik::Start> =
    sorvik::json::Choices<sorvik::Start, 12>{"Start",
                                             {"board", "today", "inbox", "notes", "focus", "finance", "diary", "habits",
                                              "counters", "canvas", "calendar", "reminders"}};

template <>
inline constexpr auto sorvik::json::choices<sorvik::Tone> = sorvik::json::Choices<sorvik::Tone, 12>{
    "Tone",
    {"system", "silent", "croak", "double", "drop", "pond", "bell", "bamboo", "piano", "retro", "custom", "random"}};

template <>
inline constexpr auto sorvik::json::choices<sorvik::Channel> =
    sorvik::json::Choices<sorvik::Channel, 3>{"Channel", {"kest", "windows", "inside"}};

template <>
inline constexpr auto sorvik::json::choices<sorvik::Finish> =
    sorvik::json::Choices<sorvik::Finish, 2>{"Finish", {"solid", "outline"}};
