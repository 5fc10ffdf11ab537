// The focus timer's records: its settings, the run in progress and the counted stretches of work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "json/record.hpp"
#include "records/task_ref.hpp"

namespace sorvik {

// One counted stretch of focus work.
struct Session {
  std::string id;
  std::optional<std::string> run;  // the timer run that produced it; older data has none
  std::optional<TaskRef> task;     // the array form still needs its element
  std::uint64_t started = 0;       // ms since the epoch
  std::uint32_t seconds = 0;
  bool operator==(const Session&) const = default;
};

// The timer settings; a personal area without them means work 25, short 5, long 15, every 4.
struct Intervals {
  std::string mode;  // "work" or "watch"
  std::uint32_t work = 0;
  std::uint32_t short_ = 0;
  std::uint32_t long_ = 0;
  std::uint32_t every = 0;
  bool operator==(const Intervals&) const = default;
};

// The run that is going on, paused or finished.
struct Timer {
  std::optional<std::string> run;
  std::optional<std::string> mode;     // none counts as "work"
  std::optional<std::uint32_t> limit;  // seconds; none counts as 1500
  std::optional<bool> ready;
  std::optional<std::uint64_t> review;  // when an interrupted run was found
  std::uint64_t since = 0;              // start of the running stretch; 0 while not counting
  std::uint32_t elapsed = 0;            // seconds counted before `since`
  bool operator==(const Timer&) const = default;
};

}  // namespace sorvik

template <>
inline constexpr auto sorvik::json::record<sorvik::Session> = sorvik::json::Record{
    "Session",
    sorvik::json::Unknown::refuse,
    sorvik::json::field("id", &sorvik::Session::id),
    sorvik::json::field("run", &sorvik::Session::run).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("task", &sorvik::Session::task),
    sorvik::json::field("started", &sorvik::Session::started),
    sorvik::json::field("seconds", &sorvik::Session::seconds)};

template <>
inline constexpr auto sorvik::json::record<sorvik::Intervals> =
    sorvik::json::Record{"Intervals",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("mode", &sorvik::Intervals::mode),
                         sorvik::json::field("work", &sorvik::Intervals::work),
                         sorvik::json::field("short", &sorvik::Intervals::short_),
                         sorvik::json::field("long", &sorvik::Intervals::long_),
                         sorvik::json::field("every", &sorvik::Intervals::every)};

template <>
inline constexpr auto sorvik::json::record<sorvik::Timer> = sorvik::json::Record{
    "Timer",
    sorvik::json::Unknown::refuse,
    sorvik::json::field("run", &sorvik::Timer::run).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("mode", &sorvik::Timer::mode).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("limit", &sorvik::Timer::limit).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("ready", &sorvik::Timer::ready).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("review", &sorvik::Timer::review).or_default().omit_when(sorvik::json::is_none),
    sorvik::json::field("since", &sorvik::Timer::since),
    sorvik::json::field("elapsed", &sorvik::Timer::elapsed)};

// Compiled once, in focus.cpp.
template <>
struct sorvik::json::Codec<sorvik::Session> : sorvik::json::Compiled<sorvik::Session> {};
extern template struct sorvik::json::Compiled<sorvik::Session>;
template <>
struct sorvik::json::Codec<sorvik::Timer> : sorvik::json::Compiled<sorvik::Timer> {};
extern template struct sorvik::json::Compiled<sorvik::Timer>;
template <>
struct sorvik::json::Codec<sorvik::Intervals> : sorvik::json::Compiled<sorvik::Intervals> {};
extern template struct sorvik::json::Compiled<sorvik::Intervals>;
