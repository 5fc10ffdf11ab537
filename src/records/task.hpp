// A task card and what hangs below it: its steps, its details block with history, repeat rule,
// reminder, labels, checklists, comments and attached files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "records/attachment.hpp"

namespace sorvik {

// One checklist item.
struct Step {
  std::string text;
  bool ok = false;
  bool operator==(const Step&) const = default;
};

struct Label {
  std::string name;
  std::string color;  // empty, or "#" and six hex digits
  bool operator==(const Label&) const = default;
};

struct Checklist {
  std::string name;
  std::vector<Step> steps;
  bool operator==(const Checklist&) const = default;
};

// Moments in milliseconds since 1970-01-01 00:00 UTC.
struct Comment {
  std::string text;
  std::uint64_t at = 0;
  std::optional<std::uint64_t> edited;  // the array form still needs its element
  bool operator==(const Comment&) const = default;
};

// One entry of a task's history: what changed and the task's state just after.
struct Milestone {
  std::string at;
  std::string kind;
  std::string column;
  std::string stage;
  std::uint8_t percent = 0;
  std::uint32_t done = 0;
  std::uint32_t total = 0;
  std::string due;
  bool operator==(const Milestone&) const = default;
};

// How a task comes back; the front-end computes the dates, the native side only keeps them.
struct Repeat {
  std::string unit;
  std::uint16_t step = 0;
  std::string mode;
  std::string until;
  std::uint8_t anchor = 0;
  bool operator==(const Repeat&) const = default;
};

struct Reminder {
  std::string at;  // matched byte for byte against the task's stored alarm
  std::int32_t minutes = 0;
  bool operator==(const Reminder&) const = default;
};

// `percent`, `history`, `repeat`, `reminder` and `fit` may be left off the array form.
struct Details {
  std::optional<std::uint8_t> percent;
  std::vector<Milestone> history;
  std::optional<Repeat> repeat;
  std::optional<Reminder> reminder;
  std::vector<Label> labels;
  std::vector<Checklist> lists;
  std::vector<Comment> comments;
  std::vector<Attachment> files;
  std::string time;  // read by SQL as `$.time`; `$.reminder.at` likewise
  bool fit = false;
  bool operator==(const Details&) const = default;
};

struct Task {
  std::string id;
  std::string name;
  std::uint32_t col = 0;  // position of the lane in the board's `cols`
  std::string tag;
  std::uint8_t p = 0;
  std::string due;
  std::string desc;
  std::string art;
  std::vector<Step> steps;
  std::optional<Details> details;  // may be left off the array form
  std::optional<std::string> bin;  // the array form needs it
  bool operator==(const Task&) const = default;
};

}  // namespace sorvik

namespace sorvik::json {

template <>
inline constexpr auto record<Step> = Record{"Step", Unknown::skip, field("text", &Step::text), field("ok", &Step::ok)};

template <>
inline constexpr auto record<Label> =
    Record{"Label", Unknown::skip, field("name", &Label::name), field("color", &Label::color)};

template <>
inline constexpr auto record<Checklist> =
    Record{"Checklist", Unknown::skip, field("name", &Checklist::name), field("steps", &Checklist::steps)};

template <>
inline constexpr auto record<Comment> =
    Record{"Comment", Unknown::skip, field("text", &Comment::text), field("at", &Comment::at),
           field("edited", &Comment::edited).omit_when(is_none)};

template <>
inline constexpr auto record<Milestone> = Record{"Milestone",
                                                 Unknown::skip,
                                                 field("at", &Milestone::at),
                                                 field("kind", &Milestone::kind),
                                                 field("column", &Milestone::column),
                                                 field("stage", &Milestone::stage),
                                                 field("percent", &Milestone::percent),
                                                 field("done", &Milestone::done),
                                                 field("total", &Milestone::total),
                                                 field("due", &Milestone::due)};

template <>
inline constexpr auto record<Repeat> = Record{"Repeat",
                                              Unknown::skip,
                                              field("unit", &Repeat::unit),
                                              field("step", &Repeat::step),
                                              field("mode", &Repeat::mode),
                                              field("until", &Repeat::until),
                                              field("anchor", &Repeat::anchor)};

template <>
inline constexpr auto record<Reminder> =
    Record{"Reminder", Unknown::skip, field("at", &Reminder::at), field("minutes", &Reminder::minutes)};

template <>
inline constexpr auto record<Details> = Record{"Details",
                                               Unknown::skip,
                                               field("percent", &Details::percent).or_default().omit_when(is_none),
                                               field("history", &Details::history).or_default().omit_when(is_empty),
                                               field("repeat", &Details::repeat).or_default().omit_when(is_none),
                                               field("reminder", &Details::reminder).or_default().omit_when(is_none),
                                               field("labels", &Details::labels),
                                               field("lists", &Details::lists),
                                               field("comments", &Details::comments),
                                               field("files", &Details::files),
                                               field("time", &Details::time),
                                               field("fit", &Details::fit).or_default()};

template <>
inline constexpr auto record<Task> = Record{"Task",
                                            Unknown::skip,
                                            field("id", &Task::id),
                                            field("name", &Task::name),
                                            field("col", &Task::col),
                                            field("tag", &Task::tag),
                                            field("p", &Task::p),
                                            field("due", &Task::due),
                                            field("desc", &Task::desc),
                                            field("art", &Task::art),
                                            field("steps", &Task::steps),
                                            field("details", &Task::details).or_default().omit_when(is_none),
                                            field("bin", &Task::bin).omit_when(is_none)};

}  // namespace sorvik::json

// Compiled once, in task.cpp.
template <>
struct sorvik::json::Codec<sorvik::Step> : sorvik::json::Compiled<sorvik::Step> {};
extern template struct sorvik::json::Compiled<sorvik::Step>;
template <>
struct sorvik::json::Codec<sorvik::Details> : sorvik::json::Compiled<sorvik::Details> {};
extern template struct sorvik::json::Compiled<sorvik::Details>;
template <>
struct sorvik::json::Codec<sorvik::Task> : sorvik::json::Compiled<sorvik::Task> {};
extern template struct sorvik::json::Compiled<sorvik::Task>;
