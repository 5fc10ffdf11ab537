// A task named by its board's id and its own id.
#pragma once

#include <string>

#include "json/record.hpp"

namespace sorvik {

struct TaskRef {
  std::string board;
  std::string task;
  bool operator==(const TaskRef&) const = default;
};

}  // namespace sorvik

template <>
inline constexpr auto sorvik::json::record<sorvik::TaskRef> =
    sorvik::json::Record{"TaskRef", sorvik::json::Unknown::refuse,
                         // A canvas card's reference written twice over names its board again: that repeat is the
                         // fault reported, whatever the first value held.
                         sorvik::json::field("board", &sorvik::TaskRef::board).repeat_fails_after_failure(),
                         sorvik::json::field("task", &sorvik::TaskRef::task)};

// Compiled once, in task_ref.cpp.
template <>
struct sorvik::json::Codec<sorvik::TaskRef> : sorvik::json::Compiled<sorvik::TaskRef> {};
extern template struct sorvik::json::Compiled<sorvik::TaskRef>;
