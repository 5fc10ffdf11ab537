#include "records/canvas.hpp"

#include <string>

namespace sorvik::json {
namespace {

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
