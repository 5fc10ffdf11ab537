#include "records/text_source.hpp"

#include "records/scan.hpp"
#include "records/utf8.hpp"

#include <charconv>
#include <cstring>
#include <system_error>

namespace sorvik::json {

std::string_view syntax_text(Syntax code) {
  switch (code) {
    case Syntax::eof_list: return "EOF while parsing a list";
    case Syntax::eof_object: return "EOF while parsing an object";
    case Syntax::eof_string: return "EOF while parsing a string";
    case Syntax::eof_value: return "EOF while parsing a value";
    case Syntax::expected_colon: return "expected `:`";
    case Syntax::expected_list_comma_or_end: return "expected `,` or `]`";
    case Syntax::expected_object_comma_or_end: return "expected `,` or `}`";
    case Syntax::expected_ident: return "expected ident";
    case Syntax::expected_value: return "expected value";
    case Syntax::invalid_escape: return "invalid escape";
    case Syntax::invalid_number: return "invalid number";
    case Syntax::number_out_of_range: return "number out of range";
    case Syntax::invalid_unicode_code_point: return "invalid unicode code point";
    case Syntax::control_character: return "control character (\\u0000-\\u001F) found while parsing a string";
    case Syntax::key_must_be_a_string: return "key must be a string";
    case Syntax::lone_leading_surrogate: return "lone leading surrogate in hex escape";
    case Syntax::trailing_comma: return "trailing comma";
    case Syntax::trailing_characters: return "trailing characters";
    case Syntax::unexpected_end_of_hex_escape: return "unexpected end of hex escape";
    case Syntax::recursion_limit_exceeded: return "recursion limit exceeded";
  }
  return "";
}

std::string Number::found() const {
  switch (kind) {
    case Kind::unsigned_integer: return found_unsigned(u);
    case Kind::negative_integer: return found_signed(i);
    case Kind::floating: break;
  }
  return found_float(d);
}

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void push_utf8(std::string& out, std::uint32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xc0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xe0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  } else {
    out.push_back(static_cast<char>(0xf0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3f)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3f)));
  }
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void TextSource::fail_at(std::size_t offset, std::string message) const { throw Failure{std::move(message), offset}; }

void TextSource::fail_peek(Syntax code) const { fail_peek(std::string(syntax_text(code))); }

void TextSource::fail_peek(std::string message) const {
  std::size_t len = static_cast<std::size_t>(end_ - begin_);
  std::size_t at = index() + 1;
  fail_at(at < len ? at : len, std::move(message));
}

void TextSource::fail_here(Syntax code) const { fail_at(index(), std::string(syntax_text(code))); }
void TextSource::fail_here(std::string message) const { fail_at(index(), std::move(message)); }

void TextSource::ident(const char* rest) {
  for (; *rest; ++rest) {
    if (p_ == end_) fail_here(Syntax::eof_value);
    if (*p_++ != *rest) fail_here(Syntax::expected_ident);
  }
}

void TextSource::invalid_type(std::string_view expected) {
  std::string what;
  switch (peek()) {
    case 'n':
      eat();
      ident("ull");
      what = "null";
      break;
    case 't':
      eat();
      ident("rue");
      what = found_bool(true);
      break;
    case 'f':
      eat();
      ident("alse");
      what = found_bool(false);
      break;
    case '-':
      eat();
      what = number_after_sign(false).found();
      break;
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': what = number_after_sign(true).found(); break;
    case '"': {
      eat();
      std::string scratch;
      what = found_string(string_body(scratch));
      break;
    }
    case '[': what = "sequence"; break;
    case '{': what = "map"; break;
    default: fail_peek(Syntax::expected_value);
  }
  fail_here(json::invalid_type(what, expected));
}

std::string_view TextSource::string_body(std::string& scratch) {
  const char* run = p_;
  bool valid = true;
  bool copied = false;
  for (;;) {
    const char* q = scan_checked(p_, end_, valid);
    if (q == end_) {
      p_ = end_;
      fail_here(Syntax::eof_string);
    }
    char c = *q;
    if (c == '"') {
      std::string_view result;
      if (!copied) {
        result = std::string_view(run, static_cast<std::size_t>(q - run));
      } else {
        scratch.append(p_, q);
        result = scratch;
      }
      p_ = q + 1;
      // Checked only once the string is complete, so a cut-off string reports its end first.
      if (!valid) fail_here(Syntax::invalid_unicode_code_point);
      return result;
    }
    if (c == '\\') {
      if (!copied) {
        scratch.clear();
        copied = true;
      }
      scratch.append(p_, q);
      p_ = q + 1;
      parse_escape(scratch);
      continue;
    }
    p_ = q + 1;
    fail_here(Syntax::control_character);
  }
}

void TextSource::skip_string_body() {
  for (;;) {
    bool high = false;
    const char* q = scan_string(p_, end_, high);
    p_ = q;
    if (q == end_) fail_here(Syntax::eof_string);
    if (*q == '"') {
      ++p_;
      return;
    }
    if (*q != '\\') fail_here(Syntax::control_character);
    ++p_;
    if (p_ == end_) fail_here(Syntax::eof_string);
    switch (*p_++) {
      case '"':
      case '\\':
      case '/':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': break;
      case 'u': hex4(); break;
      default: fail_here(Syntax::invalid_escape);
    }
  }
}

std::uint16_t TextSource::hex4() {
  if (end_ - p_ < 4) {
    p_ = end_;
    fail_here(Syntax::eof_string);
  }
  int n = 0;
  bool bad = false;
  for (int k = 0; k < 4; ++k) {
    int h = hex_value(p_[k]);
    if (h < 0) bad = true;
    n = (n << 4) | (h & 0xf);
  }
  p_ += 4;
  if (bad) fail_here(Syntax::invalid_escape);
  return static_cast<std::uint16_t>(n);
}

void TextSource::parse_escape(std::string& out) {
  if (p_ == end_) fail_here(Syntax::eof_string);
  switch (*p_++) {
    case '"': out.push_back('"'); return;
    case '\\': out.push_back('\\'); return;
    case '/': out.push_back('/'); return;
    case 'b': out.push_back('\b'); return;
    case 'f': out.push_back('\f'); return;
    case 'n': out.push_back('\n'); return;
    case 'r': out.push_back('\r'); return;
    case 't': out.push_back('\t'); return;
    case 'u': break;
    default: fail_here(Syntax::invalid_escape);
  }
  std::uint16_t n = hex4();
  if (n >= 0xdc00 && n <= 0xdfff) fail_here(Syntax::lone_leading_surrogate);
  if (n < 0xd800 || n > 0xdbff) {
    push_utf8(out, n);
    return;
  }
  // A leading surrogate must be followed by the escape of a trailing one.
  for (char want : {'\\', 'u'}) {
    if (p_ == end_) fail_here(Syntax::eof_string);
    if (*p_++ != want) fail_here(Syntax::unexpected_end_of_hex_escape);
  }
  std::uint16_t n2 = hex4();
  if (n2 < 0xdc00 || n2 > 0xdfff) fail_here(Syntax::lone_leading_surrogate);
  push_utf8(out, ((static_cast<std::uint32_t>(n - 0xd800) << 10) | (n2 - 0xdc00)) + 0x10000);
}

Number TextSource::number_after_sign(bool positive) {
  const char* start = positive ? p_ : p_ - 1;
  if (p_ == end_) fail_here(Syntax::eof_value);
  char c = *p_++;
  std::uint64_t sig = 0;
  bool big = false;
  if (c == '0') {
    if (p_ < end_ && is_digit(*p_)) fail_peek(Syntax::invalid_number);
  } else if (c >= '1' && c <= '9') {
    sig = static_cast<std::uint64_t>(c - '0');
    // Nineteen digits always fit; only longer numbers need the overflow check.
    const char* safe = end_ - p_ > 18 ? p_ + 18 : end_;
    while (p_ < safe && is_digit(*p_)) sig = sig * 10 + static_cast<std::uint64_t>(*p_++ - '0');
    while (p_ < end_ && is_digit(*p_)) {
      auto d = static_cast<std::uint64_t>(*p_ - '0');
      if (!big && sig > (UINT64_MAX - d) / 10) big = true;
      if (!big) sig = sig * 10 + d;
      ++p_;
    }
  } else {
    fail_here(Syntax::invalid_number);
  }
  bool is_float = big;
  // Digits of a short decimal, for the exact fast path below.
  std::uint64_t digits_value = sig;
  bool exact = !big && sig < (1ull << 53);
  int exp10 = 0;
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    const char* digits = p_;
    while (p_ < end_ && is_digit(*p_)) {
      if (exact) {
        digits_value = digits_value * 10 + static_cast<std::uint64_t>(*p_ - '0');
        --exp10;
        if (digits_value >= (1ull << 53)) exact = false;
      }
      ++p_;
    }
    if (p_ == digits) fail_peek(p_ < end_ ? Syntax::invalid_number : Syntax::eof_value);
    is_float = true;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    bool negative_exp = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) negative_exp = *p_++ == '-';
    if (p_ == end_) fail_here(Syntax::eof_value);
    if (!is_digit(*p_)) {
      ++p_;
      fail_here(Syntax::invalid_number);
    }
    int e = 0;
    while (p_ < end_ && is_digit(*p_)) {
      if (e < 10000) e = e * 10 + (*p_ - '0');
      ++p_;
    }
    exp10 += negative_exp ? -e : e;
    is_float = true;
  }
  Number n{Number::Kind::floating};
  if (!is_float) {
    if (positive) {
      n.kind = Number::Kind::unsigned_integer;
      n.u = sig;
      return n;
    }
    if (sig != 0 && sig <= (static_cast<std::uint64_t>(INT64_MAX) + 1)) {
      n.kind = Number::Kind::negative_integer;
      n.i = static_cast<std::int64_t>(0 - sig);
      return n;
    }
    n.d = -static_cast<double>(sig);  // -0 and values below the 64-bit range are floats
    return n;
  }
  // Both the digits and the power of ten are exact doubles, so one operation rounds correctly.
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (exact && exp10 >= -22 && exp10 <= 22) {
    double d = static_cast<double>(digits_value);
    d = exp10 < 0 ? d / powers[-exp10] : d * powers[exp10];
    n.d = positive ? d : -d;
    return n;
  }
  auto res = std::from_chars(start, p_, n.d, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Tell overflow from underflow by the decimal magnitude of the text.
    const char* q = positive ? start : start + 1;
    long long mag = 0;
    bool seen = false;
    while (q < p_ && is_digit(*q)) {
      if (*q != '0' || seen) {
        seen = true;
        ++mag;
      }
      ++q;
    }
    if (q < p_ && *q == '.') {
      ++q;
      while (q < p_ && is_digit(*q)) {
        if (!seen) {
          if (*q != '0') seen = true;
          else --mag;
        }
        ++q;
      }
    }
    long long e = 0;
    if (q < p_ && (*q == 'e' || *q == 'E')) {
      ++q;
      bool neg = false;
      if (*q == '+' || *q == '-') neg = *q++ == '-';
      while (q < p_) {
        if (e < 100000000) e = e * 10 + (*q - '0');
        ++q;
      }
      if (neg) e = -e;
    }
    if (seen && mag + e > 0) fail_here(Syntax::number_out_of_range);
    n.d = positive ? 0.0 : -0.0;
  }
  return n;
}

void TextSource::skip_number() {
  if (p_ == end_) fail_here(Syntax::invalid_number);
  char c = *p_++;
  if (c == '0') {
    if (p_ < end_ && is_digit(*p_)) fail_peek(Syntax::invalid_number);
  } else if (c >= '1' && c <= '9') {
    while (p_ < end_ && is_digit(*p_)) ++p_;
  } else {
    fail_here(Syntax::invalid_number);
  }
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    const char* digits = p_;
    while (p_ < end_ && is_digit(*p_)) ++p_;
    if (p_ == digits) fail_peek(Syntax::invalid_number);
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) ++p_;
    if (p_ == end_) fail_here(Syntax::invalid_number);
    if (!is_digit(*p_++)) fail_here(Syntax::invalid_number);
    while (p_ < end_ && is_digit(*p_)) ++p_;
  }
}

void TextSource::read_string(std::string& out, std::string_view expected) {
  int c = peek();
  if (c < 0) fail_peek(Syntax::eof_value);
  if (c != '"') invalid_type(expected);
  eat();
  std::string_view s = string_body(out);
  if (s.data() != out.data()) out.assign(s);
}

bool TextSource::read_bool() {
  int c = peek();
  if (c < 0) fail_peek(Syntax::eof_value);
  if (c == 't') {
    eat();
    ident("rue");
    return true;
  }
  if (c == 'f') {
    eat();
    ident("alse");
    return false;
  }
  invalid_type("a boolean");
}

Number TextSource::read_number(std::string_view expected) {
  int c = peek();
  if (c < 0) fail_peek(Syntax::eof_value);
  if (c == '-') {
    eat();
    return number_after_sign(false);
  }
  if (c >= '0' && c <= '9') return number_after_sign(true);
  invalid_type(expected);
}

double TextSource::read_f64() {
  Number n = read_number("f64");
  switch (n.kind) {
    case Number::Kind::unsigned_integer: return static_cast<double>(n.u);
    case Number::Kind::negative_integer: return static_cast<double>(n.i);
    case Number::Kind::floating: break;
  }
  return n.d;
}

bool TextSource::take_null() {
  if (peek() != 'n') return false;
  eat();
  ident("ull");
  return true;
}

void TextSource::read_unit() {
  int c = peek();
  if (c < 0) fail_peek(Syntax::eof_value);
  if (c != 'n') invalid_type("unit");
  eat();
  ident("ull");
}

void TextSource::enter() {
  if (--budget_ == 0) fail_peek(Syntax::recursion_limit_exceeded);
}

bool TextSource::next_element(bool& first) {
  int c = peek();
  if (c == ']') return false;
  if (c == ',' && !first) {
    eat();
    c = peek();
  } else if (c >= 0) {
    if (!first) fail_peek(Syntax::expected_list_comma_or_end);
    first = false;
  } else {
    fail_peek(Syntax::eof_list);
  }
  if (c == ']') fail_peek(Syntax::trailing_comma);
  if (c < 0) fail_peek(Syntax::eof_value);
  return true;
}

std::optional<std::string_view> TextSource::next_key(bool& first) {
  int c = peek();
  if (c == '}') return std::nullopt;
  if (c == ',' && !first) {
    eat();
    c = peek();
  } else if (c >= 0) {
    if (!first) fail_peek(Syntax::expected_object_comma_or_end);
    first = false;
  } else {
    fail_peek(Syntax::eof_object);
  }
  if (c == '"') {
    eat();
    return string_body(key_scratch_);
  }
  if (c == '}') fail_peek(Syntax::trailing_comma);
  if (c < 0) fail_peek(Syntax::eof_value);
  fail_peek(Syntax::key_must_be_a_string);
}

void TextSource::colon() {
  int c = peek();
  if (c == ':') {
    eat();
    return;
  }
  fail_peek(c < 0 ? Syntax::eof_object : Syntax::expected_colon);
}

void TextSource::end_seq() {
  int c = peek();
  if (c == ']') {
    eat();
    return;
  }
  if (c == ',') {
    eat();
    fail_peek(peek() == ']' ? Syntax::trailing_comma : Syntax::trailing_characters);
  }
  fail_peek(c < 0 ? Syntax::eof_list : Syntax::trailing_characters);
}

void TextSource::end_map() {
  int c = peek();
  if (c == '}') {
    eat();
    return;
  }
  if (c == ',') fail_peek(Syntax::trailing_comma);
  fail_peek(c < 0 ? Syntax::eof_object : Syntax::trailing_characters);
}

void TextSource::end_seq_after_failure() {
  int c = peek();
  if (c == ']') {
    eat();
  } else if (c == ',') {
    eat();
    peek();
  }
}

void TextSource::end_map_after_failure() {
  if (peek() == '}') eat();
}

void TextSource::skip_value() {
  // An explicit stack of open brackets, so no input can exhaust the call stack.
  std::string stack;
  char enclosing = 0;
  for (;;) {
    int c = peek();
    if (c < 0) fail_peek(Syntax::eof_value);
    char frame = 0;
    switch (c) {
      case 'n':
        eat();
        ident("ull");
        break;
      case 't':
        eat();
        ident("rue");
        break;
      case 'f':
        eat();
        ident("alse");
        break;
      case '-':
        eat();
        skip_number();
        break;
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9': skip_number(); break;
      case '"':
        eat();
        skip_string_body();
        break;
      case '[':
      case '{':
        if (enclosing) stack.push_back(enclosing);
        enclosing = 0;
        eat();
        frame = static_cast<char>(c);
        break;
      default: fail_peek(Syntax::expected_value);
    }
    bool accept_comma;
    if (frame) {
      accept_comma = false;
    } else if (enclosing) {
      frame = enclosing;
      enclosing = 0;
      accept_comma = true;
    } else if (!stack.empty()) {
      frame = stack.back();
      stack.pop_back();
      accept_comma = true;
    } else {
      return;
    }
    for (;;) {
      int d = peek();
      if (d == ',' && accept_comma) {
        eat();
        break;
      }
      bool closes = (d == ']' && frame == '[') || (d == '}' && frame == '{');
      if (!closes) {
        if (d < 0) fail_peek(frame == '[' ? Syntax::eof_list : Syntax::eof_object);
        if (accept_comma)
          fail_peek(frame == '[' ? Syntax::expected_list_comma_or_end : Syntax::expected_object_comma_or_end);
        break;
      }
      eat();
      if (stack.empty()) return;
      frame = stack.back();
      stack.pop_back();
      accept_comma = true;
    }
    if (frame == '{') {
      int d = peek();
      if (d == '"') {
        eat();
      } else {
        fail_peek(d < 0 ? Syntax::eof_object : Syntax::key_must_be_a_string);
      }
      skip_string_body();
      d = peek();
      if (d == ':') {
        eat();
      } else {
        fail_peek(d < 0 ? Syntax::eof_object : Syntax::expected_colon);
      }
    }
    enclosing = frame;
  }
}

Value TextSource::buffer_value(Order order) {
  int c = peek();
  if (c < 0) fail_peek(Syntax::eof_value);
  switch (c) {
    case 'n':
      eat();
      ident("ull");
      return Value();
    case 't':
      eat();
      ident("rue");
      return Value(true);
    case 'f':
      eat();
      ident("alse");
      return Value(false);
    case '-':
    case '0':
    case '1':
    case '2':
    case '3':
    case '4':
    case '5':
    case '6':
    case '7':
    case '8':
    case '9': {
      bool positive = c != '-';
      if (!positive) eat();
      Number n = number_after_sign(positive);
      switch (n.kind) {
        case Number::Kind::unsigned_integer: return Value(n.u);
        case Number::Kind::negative_integer: return Value(n.i);
        case Number::Kind::floating: return Value(n.d);
      }
      return Value();
    }
    case '"': {
      eat();
      std::string s;
      std::string_view v = string_body(s);
      if (v.data() != s.data()) s.assign(v);
      return Value(std::move(s));
    }
    case '[': {
      enter();
      eat();
      Array items;
      bool first = true;
      try {
        while (next_element(first)) items.push_back(buffer_value(order));
      } catch (Failure&) {
        leave();
        end_seq_after_failure();
        throw;
      }
      leave();
      end_seq();
      return Value(std::move(items));
    }
    case '{': {
      enter();
      eat();
      Object members;
      bool first = true;
      try {
        while (auto key = next_key(first)) {
          std::string k(*key);
          colon();
          members.emplace_back(std::move(k), buffer_value(order));
        }
      } catch (Failure&) {
        leave();
        end_map_after_failure();
        throw;
      }
      leave();
      end_map();
      if (order == Order::sorted) sort_members(members);
      return Value(std::move(members));
    }
    default: fail_peek(Syntax::expected_value);
  }
}

void TextSource::check_value(std::vector<std::pair<std::size_t, std::size_t>>* big) {
  // The steps of buffer_value in the same order, on an explicit stack of open containers.
  struct Open {
    bool object;
    bool first;
    std::size_t start;
  };
  std::vector<Open> open;
  std::string scratch;
  for (;;) {
    int c = peek();
    if (c < 0) fail_peek(Syntax::eof_value);
    switch (c) {
      case 'n':
        eat();
        ident("ull");
        break;
      case 't':
        eat();
        ident("rue");
        break;
      case 'f':
        eat();
        ident("alse");
        break;
      case '-':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
      case '8':
      case '9':
        if (c == '-') eat();
        number_after_sign(c != '-');
        break;
      case '"':
        eat();
        string_body(scratch);
        break;
      case '[':
      case '{':
        enter();
        open.push_back({c == '{', true, index()});
        eat();
        break;
      default: fail_peek(Syntax::expected_value);
    }
    // Close what is complete, then stand before the next value.
    for (;;) {
      if (open.empty()) return;
      Open& top = open.back();
      if (!top.object) {
        if (next_element(top.first)) break;
        leave();
        end_seq();
      } else {
        if (next_key(top.first)) {
          colon();
          break;
        }
        leave();
        end_map();
      }
      if (big && index() - top.start >= big_at_least) big->emplace_back(top.start, index());
      open.pop_back();
    }
  }
}

void TextSource::finish() {
  if (peek() >= 0) fail_peek(Syntax::trailing_characters);
}

}  // namespace sorvik::json
