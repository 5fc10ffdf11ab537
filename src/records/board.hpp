// A Kanban board with its lanes and cards.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "records/task.hpp"

namespace sorvik {

// A lane; it has no identity of its own and is known by its position in the board's `cols`.
struct Column {
  std::string name;
  std::string color;
  std::string stage;
  bool collapsed = false;
  std::optional<std::string> bin;  // none, "archive" or "trash" in use; the array form needs it
  bool operator==(const Column&) const = default;
};

// `id` and `color` may be missing, so that boards written before them still read.
struct Board {
  std::string id;
  std::string color;
  std::optional<std::string> bin;
  std::string name;
  std::string symbol;
  bool fav = false;
  std::vector<Column> cols;
  std::vector<Task> items;
  bool operator==(const Board&) const = default;
};

}  // namespace sorvik

namespace sorvik::json {

template <>
inline constexpr auto record<Column> = Record{"Column",
                                              Unknown::skip,
                                              field("name", &Column::name),
                                              field("color", &Column::color),
                                              field("stage", &Column::stage),
                                              field("collapsed", &Column::collapsed),
                                              field("bin", &Column::bin).omit_when(is_none)};

template <>
inline constexpr auto record<Board> = Record{"Board",
                                             Unknown::skip,
                                             field("id", &Board::id).or_default(),
                                             field("color", &Board::color).or_default(),
                                             field("bin", &Board::bin).omit_when(is_none),
                                             field("name", &Board::name),
                                             field("symbol", &Board::symbol),
                                             field("fav", &Board::fav),
                                             field("cols", &Board::cols),
                                             field("items", &Board::items)};

}  // namespace sorvik::json

// Compiled once, in board.cpp.
template <>
struct sorvik::json::Codec<sorvik::Board> : sorvik::json::Compiled<sorvik::Board> {};
extern template struct sorvik::json::Compiled<sorvik::Board>;
