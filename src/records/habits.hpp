// Habits: the schedule periods, the pauses and the day-by-day log of each habit.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace sorvik {

// One period of a habit's schedule; its messages say "struct Plan", like the finance plan's.
struct HabitPlan {
  std::string from;  // the first day it applies
  double goal = 0;
  std::vector<std::uint8_t> days;  // weekdays, 0 Monday to 6 Sunday
  std::uint16_t step = 1;          // above 1: every `step` days from `anchor`
  std::string anchor;
  bool operator==(const HabitPlan&) const = default;
};

struct Pause {
  std::string from;
  std::optional<std::string> until;  // the first day due again; none while the pause lasts
  std::optional<std::string> time;   // the reminder time to restore when it ends
  bool operator==(const Pause&) const = default;
};

// What happened on one day.
struct Mark {
  bool skip = false;
  std::optional<double> value;
  std::string note;
  bool operator==(const Mark&) const = default;
};

struct Habit {
  std::string id;
  std::string name;
  std::string group;
  std::string kind;  // check, avoid, count, limit, steps, minutes
  std::string unit;
  std::string color;
  std::vector<HabitPlan> plans;
  std::vector<Pause> pauses;
  std::map<std::string, Mark> log;  // by day, in calendar order
  bool operator==(const Habit&) const = default;
};

}  // namespace sorvik

template <>
inline constexpr auto sorvik::json::record<sorvik::HabitPlan> =
    sorvik::json::Record{"Plan",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("from", &sorvik::HabitPlan::from),
                         sorvik::json::field("goal", &sorvik::HabitPlan::goal),
                         sorvik::json::field("days", &sorvik::HabitPlan::days),
                         sorvik::json::field("step", &sorvik::HabitPlan::step),
                         sorvik::json::field("anchor", &sorvik::HabitPlan::anchor)};

template <>
inline constexpr auto sorvik::json::record<sorvik::Pause> = sorvik::json::Record{
    "Pause", sorvik::json::Unknown::refuse, sorvik::json::field("from", &sorvik::Pause::from),
    sorvik::json::field("until", &sorvik::Pause::until).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("time", &sorvik::Pause::time).or_default().omit_when(sorvik::json::is_none)};

template <>
inline constexpr auto sorvik::json::record<sorvik::Mark> = sorvik::json::Record{
    "Mark", sorvik::json::Unknown::refuse, sorvik::json::field("skip", &sorvik::Mark::skip),
    sorvik::json::field("value", &sorvik::Mark::value).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("note", &sorvik::Mark::note)};

template <>
inline constexpr auto sorvik::json::record<sorvik::Habit> =
    sorvik::json::Record{"Habit",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("id", &sorvik::Habit::id),
                         sorvik::json::field("name", &sorvik::Habit::name),
                         sorvik::json::field("group", &sorvik::Habit::group),
                         sorvik::json::field("kind", &sorvik::Habit::kind),
                         sorvik::json::field("unit", &sorvik::Habit::unit),
                         sorvik::json::field("color", &sorvik::Habit::color),
                         sorvik::json::field("plans", &sorvik::Habit::plans),
                         sorvik::json::field("pauses", &sorvik::Habit::pauses),
                         sorvik::json::field("log", &sorvik::Habit::log)};

// Compiled once, in habits.cpp.
template <>
struct sorvik::json::Codec<sorvik::Habit> : sorvik::json::Compiled<sorvik::Habit> {};
extern template struct sorvik::json::Compiled<sorvik::Habit>;
