/*
 * Implements the JSON value tree: parsing text into it, looking up and ordering object members,
 * and turning failures into messages. Errors travel as thrown Failure objects until parse catches
 * them and returns the described text as its error result.
 */
#include "records/json.hpp"

#include <algorithm>
#include <charconv>

#include "records/text_source.hpp"

namespace sorvik::json {

void fail(std::string message) { throw Failure{std::move(message)}; }

std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return {line, offset - start};
}

// `text` must be the text that was parsed, since the offset points into it. A failure without a
// place keeps its bare message.
std::string describe(const Failure& failure, std::string_view text) {
  if (!failure.placed()) return failure.message;
  auto [line, column] = line_column(text, failure.offset);
  char buf[64];
  std::string s = failure.message + " at line ";
  auto r = std::to_chars(buf, buf + sizeof buf, line);
  s.append(buf, r.ptr).append(" column ");
  r = std::to_chars(buf, buf + sizeof buf, column);
  return s.append(buf, r.ptr);
}

// Integers above 2^53 may be rounded. A value that is not a number gives 0, so check the kind
// first where that matters.
double Value::as_double() const {
  switch (kind()) {
    case Kind::unsigned_integer: return static_cast<double>(as_unsigned());
    case Kind::negative_integer: return static_cast<double>(as_negative());
    case Kind::floating: return std::get<double>(data_);
    default: return 0;
  }
}

// Searches from the back so that the last of repeated keys wins, matching sort_members. A null
// result means either no such key or not an object.
const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  const Object& members = as_object();
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

bool Value::operator==(const Value& other) const { return data_ == other.data_; }

void sort_members(Object& members) {
  // The sort must be stable: equal keys have to stay in text order for the last one to be the
  // latest. For example b:1, a:2, b:3 sorts to a:2, b:1, b:3 and ends as a:2, b:3.
  std::stable_sort(members.begin(), members.end(),
                   [](const Member& a, const Member& b) { return a.first < b.first; });
  // Of each run of equal keys keep the last, as a map filled in text order would.
  auto out = members.begin();
  for (auto it = members.begin(); it != members.end();) {
    auto next = it + 1;
    while (next != members.end() && next->first == it->first) ++next;
    // Skips moving an element onto itself, which could lose its contents.
    if (out != next - 1) *out = std::move(*(next - 1));
    ++out;
    it = next;
  }
  members.erase(out, members.end());
}

Value parse_or_throw(std::string_view text, Order order) {
  TextSource src(text);
  Value v = src.buffer_value(order);
  // Comes after the value is read, to deal with what follows it in the text.
  src.finish();
  return v;
}

// Only Failure becomes an error result; other exceptions, such as running out of memory, pass
// through.
Result<Value> parse(std::string_view text, Order order) {
  try {
    return parse_or_throw(text, order);
  } catch (const Failure& f) {
    return sorvik::unexpected(describe(f, text));
  }
}

}  // namespace sorvik::json
