#include "records/canvas.hpp"

#include <string>

namespace sorvik::json {
namespace {

constexpr const auto& kinds = tagged<Content>;
constexpr std::size_t kind_count = std::variant_size_v<Content>;

std::string expected_content() { return "internally tagged enum " + std::string(kinds.name); }

template <std::size_t I = 0>
void read_variant(std::size_t which, const ValueSource& s, Content& out, std::string_view skip_key) {
  if constexpr (I < kind_count) {
    if (which != I) return read_variant<I + 1>(which, s, out, skip_key);
    auto& alt = out.template emplace<I>();
    if (s->is_object()) {
      read_members(s, s->as_object(), alt, skip_key);
    } else {
      read_elements(s, s->as_array(), alt, 1);  // element 0 is the tag
    }
  }
}

// A tag in a buffered copy may also be the variant's index.
std::size_t value_kind(const ValueSource& s, const Value& tag) {
  if (s.mode == Mode::buffered && tag.kind() == Value::Kind::unsigned_integer) {
    if (tag.as_unsigned() >= kind_count)
      fail(invalid_value(found_unsigned(tag.as_unsigned()), "variant index 0 <= i < 11"));
    return static_cast<std::size_t>(tag.as_unsigned());
  }
  return value_identifier(tag, kinds.names);
}

// A palette index first, then any text.
template <class V>
void read_color(V&& v, Color& out) {
  if (v.kind() == Value::Kind::unsigned_integer && v.as_unsigned() <= 255) {
    out.value = static_cast<std::uint8_t>(v.as_unsigned());
  } else if (v.is_string()) {
    if constexpr (std::is_const_v<std::remove_reference_t<V>>) {
      out.value = v.as_string();
    } else {
      out.value = std::move(v.as_string());
    }
  } else {
    fail("data did not match any variant of untagged enum Color");
  }
}

}  // namespace

void Codec<Content>::read(TextSource& s, Content& out) {
  int c = s.peek();
  if (c < 0) s.fail_peek(Syntax::eof_value);
  std::size_t which = 0;
  Value rest;
  // The tag is read from the text where it stands; the other members are buffered.
  placed(s, [&] {
    if (c == '{') {
      Object members;
      text_object(s, [&] {
        bool first = true;
        bool have = false;
        while (auto key = s.next_key(first)) {
          if (*key == kinds.tag) {
            if (have) fail(duplicate_field(kinds.tag));
            s.colon();
            which = text_identifier(s, kinds.names);
            have = true;
            continue;
          }
          std::string k(*key);
          s.colon();
          members.emplace_back(std::move(k), s.buffer_value(Order::text));
        }
        if (!have) fail(missing_field(kinds.tag));
      });
      rest = Value(std::move(members));
    } else if (c == '[') {
      Array items;
      items.emplace_back();  // the tag's place
      text_array(s, [&] {
        bool first = true;
        if (!s.next_element(first)) fail(missing_field(kinds.tag));
        which = text_identifier(s, kinds.names);
        while (s.next_element(first)) items.push_back(s.buffer_value(Order::text));
      });
      rest = Value(std::move(items));
    } else {
      s.invalid_type(expected_content());
    }
  });
  // Failures inside the variant have no position: the holder places them where it stops.
  read_variant(which, ValueSource{&rest, Mode::buffered}, out, {});
}

void Codec<Content>::read(const ValueSource& s, Content& out) {
  const Value& v = *s;
  std::size_t which = 0;
  if (v.is_object()) {
    bool have = false;
    for (const Member& m : v.as_object()) {
      if (m.first != kinds.tag) continue;
      if (have) fail(duplicate_field(kinds.tag));
      which = value_kind(s, m.second);
      have = true;
    }
    if (!have) fail(missing_field(kinds.tag));
  } else if (v.is_array()) {
    if (v.as_array().empty()) fail(missing_field(kinds.tag));
    which = value_kind(s, v.as_array()[0]);
  } else {
    fail(invalid_type(found(v), expected_content()));
  }
  read_variant(which, ValueSource{&v, Mode::buffered}, out, kinds.tag);
}

void Codec<Content>::write(Writer& w, const Content& v) {
  std::visit(
      [&](const auto& alt) {
        w.begin_object();
        write_members(w, alt, kinds.tag, kinds.names[v.index()]);
        w.end_object();
      },
      v);
}

void Codec<Color>::read(TextSource& s, Color& out) {
  read_color(s.buffer_value(Order::text), out);
}

void Codec<Color>::read(const ValueSource& s, Color& out) { read_color(*s, out); }

void Codec<Color>::write(Writer& w, const Color& v) {
  if (const auto* index = std::get_if<std::uint8_t>(&v.value)) {
    w.number(static_cast<std::uint64_t>(*index));
  } else {
    w.string(std::get<std::string>(v.value));
  }
}

}  // namespace sorvik::json
