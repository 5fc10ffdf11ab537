/*
 * Builds JSON text by appending to one string, with no spaces or line breaks between tokens. A
 * value tree is written by recursion, as deep as the tree is nested, and each scalar or opening
 * bracket first settles the comma through the writer's state. Strings and keys share one escaping
 * routine.
 */
#include "json/writer.hpp"

#include <algorithm>
#include <charconv>

#include "json/json.hpp"
#include "json/messages.hpp"
#include "json/scan.hpp"

namespace sorvik::json {

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  out.push_back('"');
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    bool high = false;
    // Stops at the next byte that needs an escape or at the end, so the plain run before it is
    // copied in one go.
    const char* q = scan_string(p, end, high);
    out.append(p, q);
    if (q == end) break;
    unsigned char c = static_cast<unsigned char>(*q);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xf]);
    }
    p = q + 1;
  }
  out.push_back('"');
}

void Writer::number(std::uint64_t u) {
  before_value();
  // The longest 64-bit integers, sign included, take 20 characters, so the conversion cannot run
  // out of room and its error code is not checked.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, u);
  out_.append(buf, r.ptr);
}

void Writer::number(std::int64_t i) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, i);
  out_.append(buf, r.ptr);
}

void Writer::number(double d) {
  before_value();
  // NaN differs from itself, and infinity minus infinity is NaN, which is not 0; a finite number
  // gives exactly 0.
  if (d != d || d - d != 0) {
    out_ += "null";
    return;
  }
  append_double(out_, d);
}

// Needs an open object, as it looks at the top of the nesting stack. It writes the comma itself
// and sets the flag that keeps the following value from adding another.
void Writer::key(std::string_view k) {
  if (!first_.back()) out_ += ',';
  first_.back() = false;
  append_escaped(out_, k);
  out_ += ':';
  after_key_ = true;
}

void Writer::value(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::null: null(); return;
    case Value::Kind::boolean: boolean(v.as_bool()); return;
    case Value::Kind::unsigned_integer: number(v.as_unsigned()); return;
    case Value::Kind::negative_integer: number(v.as_negative()); return;
    case Value::Kind::floating: number(v.as_double()); return;
    case Value::Kind::string: string(v.as_string()); return;
    case Value::Kind::array:
      begin_array();
      for (const Value& e : v.as_array()) value(e);
      end_array();
      return;
    case Value::Kind::object: {
      begin_object();
      const Object& members = v.as_object();
      // Sorting is done on a copy since the tree is const; members already in order are written
      // without that cost.
      if (sorted() && !std::is_sorted(members.begin(), members.end(),
                                      [](const Member& a, const Member& b) { return a.first < b.first; })) {
        Object copy = members;
        sort_members(copy);
        for (const Member& m : copy) {
          key(m.first);
          value(m.second);
        }
      } else {
        for (const Member& m : members) {
          key(m.first);
          value(m.second);
        }
      }
      end_object();
      return;
    }
  }
}

std::string to_text(const Value& v, Keys keys) {
  Writer w(keys);
  w.value(v);
  return w.take();
}

}  // namespace sorvik::json
