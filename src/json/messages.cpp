/*
 * Builds the wording of read failures and the text form of floating point numbers. A message is
 * usually made in two steps: one function puts the value that was met into a phrase, and another
 * joins that phrase with what was expected. Everything returns or appends plain text and no state
 * is kept; positions are added elsewhere, by describe().
 */
#include "json/messages.hpp"

#include <charconv>
#include <cstring>

#include "json/json.hpp"

namespace sorvik::json {

// The value must be finite, because the code below looks for the exponent mark that infinities and
// NaN lack. Negative zero keeps its sign and gives -0.0.
void append_double(std::string& out, double value) {
  // Shortest round-trip digits first, then placed the way the writer and the messages show them.
  char buf[40];
  // Scientific form gives one digit before the point and a signed exponent, such as 1.2345e+03 for
  // 1234.5, so digits and exponent can be taken apart. At most 17 significant digits come out,
  // which fits `digits`.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
  std::size_t pos = 0;
  if (sci[0] == '-') {
    out.push_back('-');
    pos = 1;
  }
  std::size_t e = sci.find('e');
  char digits[24];
  int len = 0;
  for (std::size_t i = pos; i < e; ++i)
    if (sci[i] != '.') digits[len++] = sci[i];
  int exp10 = 0;
  // from_chars takes a minus sign but not a plus, so a plus is stepped over.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exp10);
  while (len > 1 && digits[len - 1] == '0') --len;  // to_chars is already shortest; keep it tidy
  // kk is where the point falls, counted from the first digit: 1234.5 has digits 12345 and
  // exponent 3, so kk is 4 and the point goes after the 4.
  int kk = exp10 + 1;                               // the value lies in [10^(kk-1), 10^kk)
  // Whole numbers are filled up with zeros and keep a ".0" that marks them as floating: 1e15 has
  // kk 16 and is written out in full, while 1e16 has kk 17 and becomes 1e16.
  if (kk >= len && kk <= 16) {
    out.append(digits, static_cast<std::size_t>(len));
    out.append(static_cast<std::size_t>(kk - len), '0');
    out.append(".0");
  } else if (0 < kk && kk <= 16) {
    out.append(digits, static_cast<std::size_t>(kk));
    out.push_back('.');
    out.append(digits + kk, static_cast<std::size_t>(len - kk));
  } else if (-5 < kk && kk <= 0) {
    // Small values get -kk zeros after the point: 0.00001 has kk -4 and shows four zeros and then
    // 1. One step smaller, kk is -5 and the text is 1e-6.
    out.append("0.");
    out.append(static_cast<std::size_t>(-kk), '0');
    out.append(digits, static_cast<std::size_t>(len));
  } else {
    out.push_back(digits[0]);
    if (len > 1) {
      out.push_back('.');
      out.append(digits + 1, static_cast<std::size_t>(len - 1));
    }
    out.push_back('e');
    char eb[8];
    auto r = std::to_chars(eb, eb + sizeof eb, kk - 1);
    out.append(eb, r.ptr);
  }
}

std::string double_text(double value) {
  std::string s;
  append_double(s, value);
  return s;
}

// Three names give "one of `a`, `b`, `c`". An empty list would leave "one of " with nothing after
// it, so the callers here deal with that case first.
std::string one_of(std::span<const std::string_view> names) {
  std::string s;
  if (names.size() == 1) {
    s.append("`").append(names[0]).append("`");
  } else if (names.size() == 2) {
    s.append("`").append(names[0]).append("` or `").append(names[1]).append("`");
  } else {
    s = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (i) s += ", ";
      s.append("`").append(names[i]).append("`");
    }
  }
  return s;
}

namespace {

template <class I>
std::string integer_text(I v) {
  // Holds the longest 64-bit values, which take 20 characters with any sign.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Characters shown as \u{..} in a found string: controls, and invisible or combining ones.
bool shown_escaped(char32_t c) {
  if (c < 0x20 || (c >= 0x7f && c <= 0x9f)) return true;
  if (c == 0xad || c == 0x34f || c == 0x61c || c == 0x180e || c == 0xfeff) return true;
  if (c >= 0x300 && c <= 0x36f) return true;    // combining diacritics
  if (c >= 0x483 && c <= 0x489) return true;    // combining Cyrillic
  if (c >= 0x200b && c <= 0x200f) return true;  // zero-width and direction marks
  if (c >= 0x2028 && c <= 0x202e) return true;  // separators and embeddings
  if (c >= 0x2060 && c <= 0x206f) return true;
  if (c >= 0xfe00 && c <= 0xfe0f) return true;  // variation selectors
  if (c >= 0xfe20 && c <= 0xfe2f) return true;
  if (c >= 0xfff9 && c <= 0xfffb) return true;
  if (c >= 0xe0000 && c <= 0xe0fff) return true;
  return false;
}

}  // namespace

std::string found_unsigned(std::uint64_t v) { return "integer `" + integer_text(v) + "`"; }
std::string found_signed(std::int64_t v) { return "integer `" + integer_text(v) + "`"; }
// NaN is the only value unequal to itself. It and the infinities are named here because
// append_double cannot take them.
std::string found_float(double v) {
  std::string s = "floating point `";
  if (v != v) {
    s += "NaN";
  } else if (v == 1.0 / 0.0 || v == -1.0 / 0.0) {
    s += v < 0 ? "-inf" : "inf";
  } else {
    append_double(s, v);
  }
  return s + "`";
}
std::string found_bool(bool b) { return b ? "boolean `true`" : "boolean `false`"; }

std::string found_string(std::string_view text) {
  std::string s = "string \"";
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    unsigned char b = *p;
    if (b < 0x80) {
      ++p;
      // Each `continue` goes on with the outer loop; bytes without a short escape leave the switch
      // and are judged below.
      switch (b) {
        case '"': s += "\\\""; continue;
        case '\\': s += "\\\\"; continue;
        case '\n': s += "\\n"; continue;
        case '\r': s += "\\r"; continue;
        case '\t': s += "\\t"; continue;
        case 0: s += "\\0"; continue;
      }
      if (!shown_escaped(b)) {
        s.push_back(static_cast<char>(b));
        continue;
      }
      char buf[16];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<unsigned>(b), 16);
      s.append("\\u{").append(buf, r.ptr).append("}");
      continue;
    }
    int n = b >= 0xf0 ? 4 : b >= 0xe0 ? 3 : 2;
    // A sequence cut off by the end of the text is shortened, so neither the decoding nor the step
    // at the bottom runs past `end`.
    if (end - p < n) n = static_cast<int>(end - p);
    char32_t c = b & (n == 4 ? 0x07 : n == 3 ? 0x0f : 0x1f);
    for (int i = 1; i < n; ++i) c = (c << 6) | (p[i] & 0x3f);
    if (shown_escaped(c)) {
      char buf[16];
      auto r = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint32_t>(c), 16);
      s.append("\\u{").append(buf, r.ptr).append("}");
    } else {
      s.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
    }
    p += n;
  }
  return s + "\"";
}

// Arrays and objects are only named, so one still in its text is not unfolded for the message;
// numbers and strings are, since their content is shown.
std::string found(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::null: return "null";
    case Value::Kind::boolean: return found_bool(v.as_bool());
    case Value::Kind::unsigned_integer: return found_unsigned(v.as_unsigned());
    case Value::Kind::negative_integer: return found_signed(v.as_negative());
    case Value::Kind::floating: return found_float(v.as_double());
    case Value::Kind::string: return found_string(v.as_string());
    case Value::Kind::array: return "sequence";
    case Value::Kind::object: return "map";
  }
  return "null";
}

// `f` is a finished phrase from one of the found functions, as in "invalid type: integer `1`,
// expected a string".
std::string invalid_type(std::string_view f, std::string_view expected) {
  return std::string("invalid type: ").append(f).append(", expected ").append(expected);
}
// Index 5 of 3 variants gives "invalid value: integer `5`, expected variant index 0 <= i < 3".
std::string bad_variant_index(std::uint64_t index, std::size_t count) {
  return invalid_value(found_unsigned(index), "variant index 0 <= i < " + std::to_string(count));
}

std::string invalid_value(std::string_view f, std::string_view expected) {
  return std::string("invalid value: ").append(f).append(", expected ").append(expected);
}
std::string invalid_length(std::size_t n, std::string_view expected) {
  return "invalid length " + integer_text(n) + ", expected " + std::string(expected);
}
std::string missing_field(std::string_view key) { return std::string("missing field `").append(key).append("`"); }
std::string duplicate_field(std::string_view key) { return std::string("duplicate field `").append(key).append("`"); }
// The known keys are listed in the order given. With no keys, the text says so instead of calling
// one_of.
std::string unknown_field(std::string_view key, std::span<const std::string_view> keys) {
  std::string s = std::string("unknown field `").append(key).append("`, ");
  return keys.empty() ? s + "there are no fields" : s + "expected " + one_of(keys);
}
std::string unknown_variant(std::string_view name, std::span<const std::string_view> names) {
  std::string s = std::string("unknown variant `").append(name).append("`, ");
  return names.empty() ? s + "there are no variants" : s + "expected " + one_of(names);
}
// A phrase for the expected side of a message, such as "struct Ref with 2 elements"; only a count
// of 1 takes the singular.
std::string struct_with(std::string_view name, std::size_t fields) {
  return "struct " + std::string(name) + " with " + integer_text(fields) + (fields == 1 ? " element" : " elements");
}
std::string elements_in_sequence(std::size_t count) {
  return count == 1 ? std::string("1 element in sequence") : integer_text(count) + " elements in sequence";
}

}  // namespace sorvik::json
