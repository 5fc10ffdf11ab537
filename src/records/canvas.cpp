/*
 * Reads and writes Color, whose JSON kind decides its meaning, and compiles the codec of Sheet.
 * Both ways of reading end in read_color, so text and requests accept the same values.
 */
#include "records/canvas.hpp"

#include "json/record.hpp"

#include <string>

namespace sorvik::json {
namespace {

// A palette index first, then any text.
void read_color(const ValueSource& v, Color& out) {
  if (v.is_number()) {
    Number n = v.number();
    // A number such as 300 is not turned into text; it falls through to the failure below.
    if (n.kind == Number::Kind::unsigned_integer && n.u <= 255) {
      out.value = static_cast<std::uint8_t>(n.u);
      return;
    }
  } else if (v.is_string()) {
    std::string text;
    v.read_string(text);
    out.value = std::move(text);
    return;
  }
  fail("data did not match any variant of untagged enum Color");
}

}  // namespace

void Codec<Color>::read(TextSource& s, Color& out) {
  s.peek();
  // The start is noted before the value is checked, because the copy is read again from that
  // place.
  std::size_t start = s.index();
  s.check_value();
  const Document copy(s.text(), Order::text, start);
  read_color(ValueSource{&copy, start, Mode::buffered}, out);
}

void Codec<Color>::read(const ValueSource& s, Color& out) { read_color(s, out); }

// Writes an index as a number and a text as a string, so a colour reads back as the same
// alternative.
void Codec<Color>::write(Writer& w, const Color& v) {
  if (const auto* index = std::get_if<std::uint8_t>(&v.value)) {
    w.number(static_cast<std::uint64_t>(*index));
  } else {
    w.string(std::get<std::string>(v.value));
  }
}

}  // namespace sorvik::json

namespace sorvik::json {

template struct Compiled<Sheet>;

}  // namespace sorvik::json
