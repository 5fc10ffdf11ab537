// Board and card templates, automation rules and saved views with their filter.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "json/record.hpp"
#include "records/board.hpp"

namespace sorvik {

// A whole board kept under a name; a "card" template's board holds its one card.
struct Template {
  std::string id;
  std::string name;
  std::string kind;
  Board board;
  bool operator==(const Template&) const = default;
};

struct Rule {
  std::string id;
  std::string name;
  bool enabled = false;
  std::int32_t board = 0;  // a position in the workspace's boards, or -1 for all
  std::string event;
  std::string condition;
  std::string action;
  std::string value;
  bool operator==(const Rule&) const = default;
};

// Four known keys; every other key of the object is kept as text, so filter settings the native
// side does not know survive a save and a load. Object form only.
struct ViewFilter {
  std::string query;
  std::string tag;
  std::string level;
  std::vector<std::string> more;
  std::map<std::string, std::string> extra;
  bool operator==(const ViewFilter&) const = default;
};

struct SavedView {
  std::string id;
  std::string name;
  std::string mode;
  std::int32_t board = 0;
  ViewFilter filter;
  bool operator==(const SavedView&) const = default;
};

}  // namespace sorvik

namespace sorvik::json {

template <>
inline constexpr auto record<Template> = Record{"Template",
                                                Unknown::skip,
                                                field("id", &Template::id),
                                                field("name", &Template::name),
                                                field("kind", &Template::kind),
                                                field("board", &Template::board)};

template <>
inline constexpr auto record<Rule> = Record{"Rule",
                                            Unknown::skip,
                                            field("id", &Rule::id),
                                            field("name", &Rule::name),
                                            field("enabled", &Rule::enabled),
                                            field("board", &Rule::board),
                                            field("event", &Rule::event),
                                            field("condition", &Rule::condition),
                                            field("action", &Rule::action),
                                            field("value", &Rule::value)};

template <>
struct Codec<ViewFilter> {
  static void read(TextSource& s, ViewFilter& out);
  static void read(const ValueSource& s, ViewFilter& out);
  static void write(Writer& w, const ViewFilter& v);
};

template <>
inline constexpr auto record<SavedView> = Record{"SavedView",
                                                 Unknown::skip,
                                                 field("id", &SavedView::id),
                                                 field("name", &SavedView::name),
                                                 field("mode", &SavedView::mode),
                                                 field("board", &SavedView::board),
                                                 field("filter", &SavedView::filter)};

}  // namespace sorvik::json
