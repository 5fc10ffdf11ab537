#include "records/recurrence.hpp"

#include <string>
#include <utility>

namespace sorvik::json {
namespace {

constexpr const auto& def = tagged<Recurrence>;
const std::string expected = "internally tagged enum Recurrence";

std::size_t tag_index(const ValueSource& s, const Value& tag) {
  if (s.mode == Mode::buffered && tag.kind() == Value::Kind::unsigned_integer) {
    if (tag.as_unsigned() >= def.names.size())
      fail(invalid_value(found_unsigned(tag.as_unsigned()), "variant index 0 <= i < 5"));
    return static_cast<std::size_t>(tag.as_unsigned());
  }
  return value_identifier(tag, def.names);
}

}  // namespace

void Codec<Recurrence>::read(TextSource& s, Recurrence& out) {
  int c = s.peek();
  if (c < 0) s.fail_peek(Syntax::eof_value);
  std::size_t which = 0;
  Value rest;
  placed(s, [&] {
    if (c == '{') {
      Object members;
      text_object(s, [&] {
        bool first = true;
        bool have = false;
        while (auto key = s.next_key(first)) {
          if (*key == def.tag) {
            if (have) fail(duplicate_field(def.tag));
            s.colon();
            which = text_identifier(s, def.names);
            have = true;
            continue;
          }
          std::string k(*key);
          s.colon();
          members.emplace_back(std::move(k), s.buffer_value(Order::text));
        }
        if (!have) fail(missing_field(def.tag));
      });
      rest = Value(std::move(members));
    } else if (c == '[') {
      Array items;
      items.emplace_back();  // the tag's place, so element numbers match the tree form
      text_array(s, [&] {
        bool first = true;
        if (!s.next_element(first)) fail(missing_field(def.tag));
        which = text_identifier(s, def.names);
        while (s.next_element(first)) items.push_back(s.buffer_value(Order::text));
      });
      rest = Value(std::move(items));
    } else {
      s.invalid_type(expected);
    }
  });
  detail::read_alternative(which, out, ValueSource{&rest, Mode::buffered}, rest, {});
}

void Codec<Recurrence>::read(const ValueSource& s, Recurrence& out) {
  const Value& v = *s;
  std::size_t which = 0;
  if (v.is_object()) {
    bool have = false;
    for (const Member& m : v.as_object()) {
      if (m.first != def.tag) continue;
      if (have) fail(duplicate_field(def.tag));
      which = tag_index(s, m.second);
      have = true;
    }
    if (!have) fail(missing_field(def.tag));
  } else if (v.is_array()) {
    if (v.as_array().empty()) fail(missing_field(def.tag));
    which = tag_index(s, v.as_array()[0]);
  } else {
    fail(invalid_type(found(v), expected));
  }
  detail::read_alternative(which, out, ValueSource{&v, Mode::buffered}, v, def.tag);
}

void Codec<Recurrence>::write(Writer& w, const Recurrence& v) {
  std::visit(
      [&](const auto& alt) {
        w.begin_object();
        write_members(w, alt, def.tag, def.names[v.index()]);
        w.end_object();
      },
      v);
}

}  // namespace sorvik::json
