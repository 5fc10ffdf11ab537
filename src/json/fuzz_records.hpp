// A record that reaches every codec, for the fuzzers of both sources.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "json/record.hpp"

namespace sorvik::fuzzing {

// A choice and a two-field record, as the stored records hold them.
enum class Tone : std::uint8_t { system, silent, bell };
// Used both directly in a list and inside the lists of a map in Sample, so the same two-field
// record is reached through two kinds of container.
struct TaskRef {
  std::string board;
  std::string task;
  bool operator==(const TaskRef&) const = default;
};

struct Step {
  std::uint32_t step = 0;
  std::optional<std::string> until;
  bool operator==(const Step&) const = default;
};
struct Days {
  std::vector<std::uint8_t> days;
  bool operator==(const Days&) const = default;
};
using Every = std::variant<Step, Days>;

// Holds itself through children, which std::vector allows while Sample is still incomplete, so
// samples can nest. Equality goes member by member and down the children; a NaN in ratio makes a
// sample unequal even to itself.
struct Sample {
  std::string name;
  // Optional in its type but without or_default in its record, unlike every, which has both.
  std::optional<std::int32_t> offset;
  std::uint64_t at = 0;
  double ratio = 0;
  bool flag = false;
  Tone tone = Tone::system;
  std::vector<TaskRef> refs;
  std::map<std::string, std::vector<TaskRef>> days;
  std::optional<Every> every;
  // Starts as null and can hold a whole JSON tree; comparing it unfolds values that are still in
  // their text.
  json::Value extra;
  std::vector<Sample> children;
  bool operator==(const Sample&) const = default;
};

}  // namespace sorvik::fuzzing

namespace sorvik::json {
using fuzzing::Sample;
// The names stand in enumerator order (system 0, silent 1, bell 2), and the count 3 has to change
// along with the enum.
template <>
inline constexpr auto choices<fuzzing::Tone> = Choices<fuzzing::Tone, 3>{"Tone", {"system", "silent", "bell"}};
template <>
inline constexpr auto record<fuzzing::TaskRef> =
    Record{"TaskRef", Unknown::refuse, field("board", &fuzzing::TaskRef::board).repeat_fails_after_failure(),
           field("task", &fuzzing::TaskRef::task)};
template <>
inline constexpr auto record<fuzzing::Step> =
    Record{"variant Every::Step", Unknown::refuse, field("step", &fuzzing::Step::step),
           field("until", &fuzzing::Step::until).or_default()};
template <>
inline constexpr auto record<fuzzing::Days> =
    Record{"variant Every::Days", Unknown::refuse, field("days", &fuzzing::Days::days)};
// The tags follow the order of the variant's alternatives: "step" for Step at index 0, "days" for
// Days at index 1. Reordering Every means reordering them too.
template <>
inline constexpr auto tagged<fuzzing::Every> = Tagged<fuzzing::Every, 2>{"Every", "kind", {"step", "days"}};
// The fields flag, every and children pair omit_when with or_default: what is left out for being
// false, none or empty matches the value the member starts with.
template <>
inline constexpr auto record<Sample> = Record{"Sample",
                                              Unknown::skip,
                                              field("name", &Sample::name),
                                              field("offset", &Sample::offset),
                                              field("at", &Sample::at).or_default(),
                                              field("ratio", &Sample::ratio).or_default(),
                                              field("flag", &Sample::flag).or_default().omit_when(is_false),
                                              field("tone", &Sample::tone).or_default(),
                                              field("refs", &Sample::refs).or_default(),
                                              field("days", &Sample::days).or_default(),
                                              field("every", &Sample::every).or_default().omit_when(is_none),
                                              field("extra", &Sample::extra).or_default(),
                                              field("children", &Sample::children).or_default().omit_when(is_empty)};
}  // namespace sorvik::json
