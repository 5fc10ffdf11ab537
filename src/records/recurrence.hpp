// The repeat rule of a personal reminder, told apart by `kind`. Every variant refuses keys it
// does not know; `until` has no default, so the array form must carry it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/record.hpp"

namespace sorvik {
namespace recurrence {

// Every `step` days.
struct Daily {
  std::uint16_t step = 0;
  std::optional<std::string> until;
  bool operator==(const Daily&) const = default;
};

// On the weekdays listed, 0 for Monday.
struct Weekly {
  std::vector<std::uint8_t> days;
  std::optional<std::string> until;
  bool operator==(const Weekly&) const = default;
};

// On day `anchor` of every month.
struct Monthly {
  std::uint8_t anchor = 0;
  std::optional<std::string> until;
  bool operator==(const Monthly&) const = default;
};

// Every `months` months from the date `anchor`, `lead` days ahead. It has no `until`.
struct Counter {
  std::string anchor;
  std::uint8_t months = 0;
  std::uint8_t lead = 0;
  bool operator==(const Counter&) const = default;
};

struct Dates {
  std::vector<std::string> dates;
  bool operator==(const Dates&) const = default;
};

}  // namespace recurrence

using Recurrence =
    std::variant<recurrence::Daily, recurrence::Weekly, recurrence::Monthly, recurrence::Counter, recurrence::Dates>;

}  // namespace sorvik

namespace sorvik::json {

template <>
inline constexpr auto record<recurrence::Daily> =
    Record{"variant Recurrence::Daily", Unknown::refuse, field("step", &recurrence::Daily::step),
           field("until", &recurrence::Daily::until)};

template <>
inline constexpr auto record<recurrence::Weekly> =
    Record{"variant Recurrence::Weekly", Unknown::refuse, field("days", &recurrence::Weekly::days),
           field("until", &recurrence::Weekly::until)};

template <>
inline constexpr auto record<recurrence::Monthly> =
    Record{"variant Recurrence::Monthly", Unknown::refuse, field("anchor", &recurrence::Monthly::anchor),
           field("until", &recurrence::Monthly::until)};

template <>
inline constexpr auto record<recurrence::Counter> =
    Record{"variant Recurrence::Counter", Unknown::refuse, field("anchor", &recurrence::Counter::anchor),
           field("months", &recurrence::Counter::months), field("lead", &recurrence::Counter::lead)};

template <>
inline constexpr auto record<recurrence::Dates> =
    Record{"variant Recurrence::Dates", Unknown::refuse, field("dates", &recurrence::Dates::dates)};

template <>
inline constexpr auto tagged<Recurrence> =
    Tagged<Recurrence, 5>{"Recurrence", "kind", {"daily", "weekly", "monthly", "counter", "dates"}};

}  // namespace sorvik::json

// Compiled once, in recurrence.cpp.
template <>
struct sorvik::json::Codec<sorvik::Recurrence> : sorvik::json::Compiled<sorvik::Recurrence> {};
extern template struct sorvik::json::Compiled<sorvik::Recurrence>;
