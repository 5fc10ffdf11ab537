// Helpers for the record tests: read a record on each path and say "ok" or the error, and run
// tables of cases over both paths.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "json/record.hpp"

namespace sorvik::json::testing {

// The error of reading stored text, or "ok".
template <class T>
std::string text_outcome(std::string_view text) {
  auto r = read_text<T>(text);
  return r.has_value() ? std::string("ok") : r.error();
}

// The error of reading a parsed request value, or "ok".
template <class T>
std::string tree_outcome(std::string_view text, Mode mode = Mode::buffered) {
  auto v = parse(text);
  if (!v.has_value()) return "parse: " + v.error();
  auto r = read_value<T>(*v, mode);
  return r.has_value() ? std::string("ok") : r.error();
}

// One JSON text and what each path makes of it. An empty `tree` means the text path's message
// without its position suffix.
struct Case {
  std::string json;
  std::string text;
  std::string tree = {};
};

inline std::string without_position(const std::string& message) {
  auto at = message.rfind(" at line ");
  return at == std::string::npos ? message : message.substr(0, at);
}

template <class T>
void expect_cases(std::initializer_list<Case> cases, Mode mode = Mode::buffered) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(text_outcome<T>(c.json), c.text);
    EXPECT_EQ(tree_outcome<T>(c.json, mode), c.tree.empty() ? without_position(c.text) : c.tree);
  }
}

// Text -> record -> text gives the same text back; the record written sorted gives `sorted`.
template <class T>
void expect_round_trip(std::string_view text, std::string_view sorted) {
  SCOPED_TRACE(std::string(text));
  auto r = read_text<T>(text);
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(write_text(*r), text);
  EXPECT_EQ(write_sorted(*r), sorted);
  auto v = parse(text);
  ASSERT_TRUE(v.has_value());
  auto t = read_value<T>(*v);
  ASSERT_TRUE(t.has_value()) << t.error();
  EXPECT_TRUE(*t == *r);
}

}  // namespace sorvik::json::testing
