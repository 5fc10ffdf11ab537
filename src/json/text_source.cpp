/*
 * Reads JSON straight from the bytes between p_ and end_ and throws a Failure carrying a byte
 * offset as soon as the text breaks a rule. Callers can pull the text piece by piece: next_element
 * or next_key says whether more follows, a key is followed by colon() and its value, and end_seq
 * or end_map takes the closing bracket that the next_ calls leave unread. Or they hand a whole
 * value to walk, which feeds one of three sinks that skip it, check it or build a tree. Both ways
 * share the cursor p_, the nesting budget_ and key_scratch_, so a key view lasts only until a
 * later key needs that buffer.
 */
#include "json/text_source.hpp"

#include "json/scan.hpp"
#include "json/utf8.hpp"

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

// Reads just the member that kind names, because number_after_sign fills in that one and no other.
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

// The size of the code point picks one to four bytes: U+20AC is below 0x10000, so it becomes e2,
// 82, ac. Surrogates are not refused here; parse_escape has to pair or reject them first.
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

// Every syntax failure raised here ends in this throw. Callers count on it not returning:
// read_bool, for one, ends in invalid_type with no return after it.
void TextSource::fail_at(std::size_t offset, std::string message) const { throw Failure{std::move(message), offset}; }

void TextSource::fail_peek(Syntax code) const { fail_peek(std::string(syntax_text(code))); }

// Counts the byte being looked at as if it were read, so an unread byte at index 4 is reported as
// 5. At the end of the text there is no such byte, and the offset is held to the length.
void TextSource::fail_peek(std::string message) const {
  std::size_t len = static_cast<std::size_t>(end_ - begin_);
  std::size_t at = index() + 1;
  fail_at(at < len ? at : len, std::move(message));
}

// Reports the bytes consumed so far, so callers that blame a particular byte step past it before
// they call this.
void TextSource::fail_here(Syntax code) const { fail_at(index(), std::string(syntax_text(code))); }
void TextSource::fail_here(std::string message) const { fail_at(index(), std::move(message)); }

// Takes the rest of a literal whose first letter the caller has eaten. Each byte is consumed
// before it is compared, so `nulx` fails at offset 4, with the wrong byte counted. What follows
// the word is not looked at: in `nullx` the x is left to whichever call reads next.
void TextSource::ident(const char* rest) {
  for (; *rest; ++rest) {
    if (p_ == end_) fail_here(Syntax::eof_value);
    if (*p_++ != *rest) fail_here(Syntax::expected_ident);
  }
}

// Reads the value that was found so the message can name it, then throws. A malformed scalar
// therefore reports its own syntax error instead of the type mismatch. Arrays and objects are
// named from their bracket alone and stay unread, so their offset is that of the bracket.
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
      what = number_after_sign<false>(false).found();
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
    case '9': what = number_after_sign<false>(true).found(); break;
    case '"': {
      eat();
      std::string scratch;
      what = found_string(string_body(scratch));
      break;
    }
    case '[': what = "sequence"; break;
    case '{': what = "map"; break;
    // A negative peek at the end of the text would land here too; the read_ methods test for it
    // first and report eof_value instead.
    default: fail_peek(Syntax::expected_value);
  }
  // The qualifier is needed: inside the class the plain name would find this method, not the
  // namespace function that words the message.
  fail_here(json::invalid_type(what, expected));
}

// Expects p_ just past the opening quote and leaves it just past the closing one. Without escapes
// the result is a view of the input itself and scratch is untouched; with them it is a view of
// scratch, which dies when the caller next changes that string.
std::string_view TextSource::string_body(std::string& scratch) {
  const char* run = p_;
#if defined(__SSE2__)
  // Most strings are short, and plain ASCII or text whose only high bytes are two-byte sequences
  // (Cyrillic): blocks of 16 settle them, a lead byte at a block's end carried to the next. Any
  // other byte above 0x7f, a broken sequence or a stop other than the closing quote leaves the
  // string to the general loop below, from its start.
  {
    const char* q = p_;
    unsigned carry = 0;
    // Each load reads 16 bytes, so a shorter remainder goes to the general loop. q is a local
    // cursor: leaving this loop early keeps p_ at the start of the string.
    while (end_ - q >= 16) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      // A byte is a control character when its unsigned maximum with 0x1f is still 0x1f, as SSE2
      // has no unsigned less-than for bytes.
      __m128i stop =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, _mm_set1_epi8('"')), _mm_cmpeq_epi8(x, _mm_set1_epi8('\\'))),
                       _mm_cmpeq_epi8(_mm_max_epu8(x, _mm_set1_epi8(0x1f)), _mm_set1_epi8(0x1f)));
      unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
      // n counts the bytes before the first stop, and window keeps just their bits: a quote at
      // byte 3 gives 0b111, no stop gives 0xffff. Bytes after the closing quote thus cannot spoil
      // the checks.
      unsigned n = mask ? static_cast<unsigned>(__builtin_ctz(mask)) : 16u;
      unsigned window = (1u << n) - 1u;
      unsigned high = static_cast<unsigned>(_mm_movemask_epi8(x)) & window;
      // carry has to be tested even when high is zero, or a lead byte ending one block and
      // followed by plain ASCII or a quote in the next would pass.
      if (high | carry) {
        // As signed bytes: leads 0xc2..0xdf lie in (-63, -32), continuations 0x80..0xbf below -64.
        unsigned lead = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(x, _mm_set1_epi8(-63)),
                                                                              _mm_cmplt_epi8(x, _mm_set1_epi8(-32))))) &
                        window;
        unsigned cont = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmplt_epi8(x, _mm_set1_epi8(-64)))) & window;
        // Shifting the leads up by one must give exactly the continuations. For d0 b4 at bytes 0
        // and 1, lead is 0b01 and cont is 0b10, which agree. A lead at byte 15 has its partner in
        // the next block, so bit 16 is allowed on both sides and becomes carry. A lead right
        // before the stop finds no continuation and breaks out.
        if ((high & ~lead & ~cont) != 0 || ((lead << 1) | carry) != (cont | (lead & 0x8000u) << 1)) break;
        carry = lead >> 15;
      }
      if (mask) {
        if (q[n] != '"') break;
        p_ = q + n + 1;
        return std::string_view(run, static_cast<std::size_t>(q + n - run));
      }
      q += 16;
    }
  }
#endif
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
        // Adds the piece after the last escape. For `a\nb` the backslash branch appended a,
        // parse_escape the newline, and b is added here.
        scratch.append(p_, q);
        result = scratch;
      }
      p_ = q + 1;
      // Checked only once the string is complete, so a cut-off string reports its end first.
      if (!valid) fail_here(Syntax::invalid_unicode_code_point);
      return result;
    }
    if (c == '\\') {
      // Cleared at the first escape and not on entry, since the caller may reuse one scratch for
      // many strings and its old content must not lead the new text.
      if (!copied) {
        scratch.clear();
        copied = true;
      }
      scratch.append(p_, q);
      p_ = q + 1;
      parse_escape(scratch);
      continue;
    }
    // Steps past the control character so that the offset includes it.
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
    // The mask turns the -1 of a bad digit into 15. That value is never returned, because bad
    // throws below.
    n = (n << 4) | (h & 0xf);
  }
  p_ += 4;
  if (bad) fail_here(Syntax::invalid_escape);
  return static_cast<std::uint16_t>(n);
}

// Expects p_ just past the backslash and appends the decoded character to out, keeping what is
// already there.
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
  // A trailing surrogate with no leading one before it gets the same error code as a leading one
  // whose partner is wrong.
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

// The one number reader. Skipping only finds the number's end: it computes no value, checks no
// range, and reports a cut-off number as invalid rather than as the end of the text.
template <bool Skipping>
Number TextSource::number_after_sign(bool positive) {
  // The caller has eaten the minus sign if there was one, and p_ stands on the first digit.
  constexpr Syntax cut_off = Skipping ? Syntax::invalid_number : Syntax::eof_value;
  // Steps back over the minus sign, because from_chars below parses the sign itself.
  const char* start = positive ? p_ : p_ - 1;
  if (p_ == end_) fail_here(cut_off);
  char c = *p_++;
  std::uint64_t sig = 0;
  bool big = false;
  if (c == '0') {
    // A leading zero must stand alone: `0`, `0.5` and `0e1` pass, `01` does not. The second digit
    // is unread, hence fail_peek.
    if (p_ < end_ && is_digit(*p_)) fail_peek(Syntax::invalid_number);
  } else if (c >= '1' && c <= '9') {
    if constexpr (Skipping) {
      while (p_ < end_ && is_digit(*p_)) ++p_;
    } else {
      sig = static_cast<std::uint64_t>(c - '0');
      // Nineteen digits always fit; only longer numbers need the overflow check.
      const char* safe = end_ - p_ > 18 ? p_ + 18 : end_;
      while (p_ < safe && is_digit(*p_)) sig = sig * 10 + static_cast<std::uint64_t>(*p_++ - '0');
      while (p_ < end_ && is_digit(*p_)) {
        auto d = static_cast<std::uint64_t>(*p_ - '0');
        // Tests before multiplying, so sig never wraps. With sig at 1844674407370955161, a next
        // digit of 5 just reaches UINT64_MAX and 6 sets big. From then on digits are merely
        // stepped over and the value is taken from the text as a float.
        if (!big && sig > (UINT64_MAX - d) / 10) big = true;
        if (!big) sig = sig * 10 + d;
        ++p_;
      }
    }
  } else {
    fail_here(Syntax::invalid_number);
  }
  bool is_float = big;
  // Digits of a short decimal, for the exact fast path below.
  std::uint64_t digits_value = sig;
  bool exact = !Skipping && !big && sig < (1ull << 53);
  int exp10 = 0;
  if (p_ < end_ && *p_ == '.') {
    ++p_;
    const char* digits = p_;
    while (p_ < end_ && is_digit(*p_)) {
      // Fraction digits join the integer and lower the exponent: 12.5 becomes 125 with exp10 at
      // -1. Once the digits reach 2^53 a double may no longer hold them exactly, so the fast path
      // is given up.
      if (exact) {
        digits_value = digits_value * 10 + static_cast<std::uint64_t>(*p_ - '0');
        --exp10;
        if (digits_value >= (1ull << 53)) exact = false;
      }
      ++p_;
    }
    // At least one digit must follow the point. `1.x` is invalid, while `1.` at the end of the
    // text counts as cut off.
    if (p_ == digits) fail_peek(p_ < end_ ? Syntax::invalid_number : cut_off);
    is_float = true;
  }
  if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
    ++p_;
    bool negative_exp = false;
    if (p_ < end_ && (*p_ == '+' || *p_ == '-')) negative_exp = *p_++ == '-';
    if (p_ == end_) fail_here(cut_off);
    // The bad byte is consumed first so that fail_here counts it.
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
  // Carries no value, just a default kind; the skipping walk drops the result.
  if constexpr (Skipping) return n;
  if (!is_float) {
    if (positive) {
      n.kind = Number::Kind::unsigned_integer;
      n.u = sig;
      return n;
    }
    // The bound is 2^63, one more than INT64_MAX, so that INT64_MIN stays an integer. Subtracting
    // from zero in unsigned arithmetic avoids signed overflow: 5 wraps to 2^64 - 5, which converts
    // to -5.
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
  // 1.5e3 arrives as 15 with exp10 at 2 and gives 15 * 100. Negative exponents divide, because 0.1
  // and its powers are not exact doubles while 10 to 1e22 are.
  if (exact && exp10 >= -22 && exp10 <= 22) {
    double d = static_cast<double>(digits_value);
    d = exp10 < 0 ? d / powers[-exp10] : d * powers[exp10];
    n.d = positive ? d : -d;
    return n;
  }
  auto res = std::from_chars(start, p_, n.d, std::chars_format::general);
  // from_chars leaves n.d unset in this case, so this branch must either throw or store a zero.
  if (res.ec == std::errc::result_out_of_range) {
    // Tell overflow from underflow by the decimal magnitude of the text.
    const char* q = positive ? start : start + 1;
    // mag is the place of the first nonzero digit relative to the decimal point: 1 for `1`, 3 for
    // `250`, -2 for `0.001`. Adding the exponent gives the size: `1e400` comes to 401 and fails as
    // out of range, `0.001e-400` comes to -402 and becomes a zero that keeps its sign.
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

// out doubles as the scratch buffer, so a string with escapes is decoded in place.
void TextSource::read_string(std::string& out, std::string_view expected) {
  int c = peek();
  if (c < 0) fail_peek(Syntax::eof_value);
  if (c != '"') invalid_type(expected);
  eat();
  std::string_view s = string_body(out);
  // The view already lies in out; copying it onto itself would be wasted and would overlap.
  if (s.data() == out.data()) return;
  // Written straight in: assign's general path costs more than the copy of a short text. The
  // size handed to the writer is not used: GCC 12's library may hand over the grown capacity.
  out.resize_and_overwrite(s.size(), [s](char* to, std::size_t) {
    std::memcpy(to, s.data(), s.size());
    return s.size();
  });
}

// The fast path asks for five bytes, enough for the longer word, so a bare `true` at the very end
// of the text takes the slower path below, as does anything after white space.
bool TextSource::read_bool() {
  // As written: no white space before it, and whole.
  if (end_ - p_ >= 5) {
    if (std::memcmp(p_, "true", 4) == 0) {
      p_ += 4;
      return true;
    }
    if (std::memcmp(p_, "false", 5) == 0) {
      p_ += 5;
      return false;
    }
  }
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

// A minus sign is eaten before the handover, a first digit is not; number_after_sign relies on
// this difference.
Number TextSource::read_number(std::string_view expected) {
  int c = peek();
  if (c < 0) fail_peek(Syntax::eof_value);
  if (c == '-') {
    eat();
    return number_after_sign<false>(false);
  }
  if (c >= '0' && c <= '9') return number_after_sign<false>(true);
  invalid_type(expected);
}

// Integers are accepted and rounded where a double cannot hold them: 9007199254740993 becomes
// 9007199254740992.
double TextSource::read_f64() {
  Number n = read_number("f64");
  switch (n.kind) {
    case Number::Kind::unsigned_integer: return static_cast<double>(n.u);
    case Number::Kind::negative_integer: return static_cast<double>(n.i);
    case Number::Kind::floating: break;
  }
  return n.d;
}

// On false the value is still there for the next read. Once an n is seen the choice is made, and
// anything but null throws.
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

// A budget of 3 admits two open containers and fails on the third, when the count reaches zero.
// Each successful call needs a matching leave() when the container closes. The walk calls this
// while still standing on the bracket, so the offset counts it.
void TextSource::enter() {
  if (--budget_ == 0) fail_peek(Syntax::recursion_limit_exceeded);
}

// Before an element: false at `]`. Lenient is the skipping walk's wording after a comma.
template <bool Lenient>
bool TextSource::before_element(bool first) {
  // The closing bracket is seen but not eaten. A comma straight after the opening bracket, as in
  // `[,1]`, returns true here and is then refused by whatever reads the value.
  int c = peek();
  if (c == ']') return false;
  if (c == ',' && !first) {
    eat();
    c = peek();
  } else if (c >= 0) {
    if (!first) fail_peek(Syntax::expected_list_comma_or_end);
  } else {
    fail_peek(Syntax::eof_list);
  }
  // An empty array has returned already, so a bracket here must follow a comma.
  if (c == ']') fail_peek(Lenient ? Syntax::expected_value : Syntax::trailing_comma);
  if (c < 0) fail_peek(Syntax::eof_value);
  return true;
}

// Before a member: false at `}`, otherwise standing on the key's opening quote.
template <bool Lenient>
bool TextSource::before_key(bool first) {
  int c = peek();
  if (c == '}') return false;
  if (c == ',' && !first) {
    eat();
    c = peek();
  } else if (c >= 0) {
    if (!first) fail_peek(Syntax::expected_object_comma_or_end);
  } else {
    fail_peek(Syntax::eof_object);
  }
  if (c == '"') return true;
  // Throws in the skipping walk, so the finer wordings below apply to strict reading alone:
  // `{"a":1,}` is a trailing comma there but a bad key here.
  if constexpr (Lenient) fail_peek(c < 0 ? Syntax::eof_object : Syntax::key_must_be_a_string);
  if (c == '}') fail_peek(Syntax::trailing_comma);
  if (c < 0) fail_peek(Syntax::eof_value);
  fail_peek(Syntax::key_must_be_a_string);
}

// The caller starts with first set to true and passes the same flag for the whole array.
bool TextSource::next_element(bool& first) {
  if (!before_element<false>(first)) return false;
  first = false;
  return true;
}

std::optional<std::string_view> TextSource::next_key(bool& first) {
  if (!before_key<false>(first)) return std::nullopt;
  first = false;
  eat();
  return string_body(key_scratch_);
}

// Tries the key the caller expects before the general reader. On a match the result is the
// caller's own view, not one of the input, and no scratch is used. On a mismatch p_ has not moved,
// so string_body reads the key from its start, which also covers a key spelled with escapes.
std::optional<std::string_view> TextSource::next_key(bool& first, std::string_view expected) {
  if (!before_key<false>(first)) return std::nullopt;
  first = false;
  eat();
  std::size_t n = expected.size();
  // The strict comparison keeps p_[n], where the closing quote must stand, inside the text. For
  // `id` that is p_[2].
  if (n != 0 && static_cast<std::size_t>(end_ - p_) > n && p_[n] == '"') {
    // Keys are a few bytes long: compared in place, no library call.
    std::size_t k = 0;
    while (k < n && p_[k] == expected[k]) ++k;
    if (k == n) {
      p_ += n + 1;
      return expected;
    }
  }
  return string_body(key_scratch_);
}

void TextSource::colon() {
  int c = peek();
  if (c == ':') {
    eat();
    return;
  }
  fail_peek(c < 0 ? Syntax::eof_object : Syntax::expected_colon);
}

// Also catches a caller that stops early: in `[1,2]` read for one element, the comma leads to
// trailing_characters, while `[1,]` gives trailing_comma.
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
  // Unlike end_seq, this does not look past the comma, so a further member is reported as a
  // trailing comma too.
  if (c == ',') fail_peek(Syntax::trailing_comma);
  fail_peek(c < 0 ? Syntax::eof_object : Syntax::trailing_characters);
}

// Takes the closing bracket if it is next and raises nothing of its own. After a comma, peek() is
// called just for its move past white space.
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

namespace {

// What the walk does with each value. Skipping is lenient: it counts no nesting, checks no text
// and no number range, and words a few failures as the skipping reader always has.
struct Skip {
  static constexpr bool lenient = true;
  static constexpr bool counts = false;
  // No other handlers are needed: for a lenient sink the walk compiles out the calls for scalars,
  // strings and keys.
  void open(bool, std::size_t) {}
  void close(std::size_t) {}
};

// Checks as building does, keeping nothing but the spans of big containers.
struct Check {
  static constexpr bool lenient = false;
  // Null when no spans are wanted; starts then stays empty.
  TextSource::Spans* big;
  bool counts = true;  // the nesting, against the budget
  std::vector<std::size_t> starts;
  void null() {}
  void boolean(bool) {}
  void number(const Number&) {}
  void string(std::string_view) {}
  void key(std::string_view) {}
  void open(bool, std::size_t at) {
    if (big) starts.push_back(at);
  }
  // end lies just past the bracket, so spans are half-open, and inner ones are added before outer
  // ones. In `[[1],2]` they are 1 to 4, then 0 to 7, if long enough to keep.
  void close(std::size_t end) {
    if (!big) return;
    std::size_t start = starts.back();
    starts.pop_back();
    if (end - start >= TextSource::big_at_least) big->emplace_back(start, end);
  }
};

// Builds the tree, objects in text order with repeats or sorted. Frames stay in place once made,
// so a container opened again at the same depth reuses one.
class Build {
 public:
  static constexpr bool lenient = false;
  static constexpr bool counts = true;
  explicit Build(Order order) : order_(order) {}
  [[gnu::always_inline]] void null() { put(nullptr); }
  [[gnu::always_inline]] void boolean(bool b) { put(b); }
  [[gnu::always_inline]] void number(const Number& n) {
    switch (n.kind) {
      case Number::Kind::unsigned_integer: put(n.u); return;
      case Number::Kind::negative_integer: put(n.i); return;
      case Number::Kind::floating: put(n.d); return;
    }
  }
  [[gnu::always_inline]] void string(std::string_view s) { put(s); }
  // The key is copied into its frame because the view may lie in key_scratch_, which a nested
  // object's keys can overwrite before the value is complete.
  [[gnu::always_inline]] void key(std::string_view k) { frames_[depth_ - 1].key.assign(k.data(), k.size()); }
  void open(bool object, std::size_t) {
    if (depth_ == frames_.size()) frames_.emplace_back();
    frames_[depth_++].object = object;
  }
  void close(std::size_t) {
    // Lowering depth_ first makes put store the finished container in its parent, or in done_ at
    // the root. The frame stays in the vector, so f remains valid meanwhile; its contents are
    // moved out because a later container at this depth uses it again.
    Frame& f = frames_[--depth_];
    if (!f.object) return put(std::move(f.items));
    if (order_ == Order::sorted) sort_members(f.members);
    put(std::move(f.members));
  }
  // Call once, after the walk has returned: done_ is filled when the outermost value completes,
  // and this moves it out.
  Value take() { return std::move(*done_); }

 private:
  struct Frame {
    bool object = false;
    Array items;
    Object members;
    std::string key;
  };
  // Built in its place, so no value is moved on the way.
  template <class A>
  [[gnu::always_inline]] void put(A&& a) {
    if (depth_ == 0) {
      done_.emplace(std::forward<A>(a));
    } else if (Frame& f = frames_[depth_ - 1]; f.object) {
      f.members.emplace_back(std::move(f.key), std::forward<A>(a));
    } else {
      f.items.emplace_back(std::forward<A>(a));
    }
  }
  Order order_;
  std::vector<Frame> frames_;
  std::size_t depth_ = 0;
  std::optional<Value> done_;
};

}  // namespace

// One walk over a whole value for every sink, on an explicit stack of open containers, so no
// input can exhaust the call stack.
template <class Sink>
void TextSource::walk(Sink& sink) {
  constexpr bool lenient = Sink::lenient;
  std::vector<char> open;  // `[` or `{` for each open container, innermost last
  std::string scratch;
  for (;;) {
    int c = peek();
    if (c < 0) fail_peek(Syntax::eof_value);
    bool opened = false;
    switch (c) {
      case 'n':
        eat();
        ident("ull");
        if constexpr (!lenient) sink.null();
        break;
      case 't':
        eat();
        ident("rue");
        if constexpr (!lenient) sink.boolean(true);
        break;
      case 'f':
        eat();
        ident("alse");
        if constexpr (!lenient) sink.boolean(false);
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
      case '9': {
        bool positive = c != '-';
        if (!positive) eat();
        if constexpr (lenient) number_after_sign<true>(positive);
        else sink.number(number_after_sign<false>(positive));
        break;
      }
      case '"':
        eat();
        if constexpr (lenient) skip_string_body();
        else sink.string(string_body(scratch));
        break;
      case '[':
      case '{':
        // Both calls come before the bracket is eaten, so that a limit failure and the recorded
        // start refer to the bracket itself.
        if (sink.counts) enter();
        sink.open(c == '{', index());
        open.push_back(static_cast<char>(c));
        eat();
        opened = true;
        break;
      default: fail_peek(Syntax::expected_value);
    }
    // Close what is complete, then stand before the next value.
    for (;;) {
      // An empty stack means the outermost value is complete. For `[1]`, the first pass here
      // breaks out to read 1, the second sees the bracket, closes the array, and the next round
      // returns.
      if (open.empty()) return;
      // True just once after an opening bracket. After a close it is false, so the parent then
      // requires a comma or its own end.
      bool first = opened;
      opened = false;
      if (open.back() == '[') {
        if (before_element<lenient>(first)) break;
      } else if (before_key<lenient>(first)) {
        eat();
        if constexpr (lenient) skip_string_body();
        else sink.key(string_body(key_scratch_));
        colon();
        break;
      }
      // Mirrors the condition on enter(), so the budget is given back just where it was taken.
      // Eating the bracket before close makes index() the end offset.
      if (sink.counts) leave();
      eat();
      open.pop_back();
      sink.close(index());
    }
  }
}

void TextSource::skip_value() {
  Skip sink;
  walk(sink);
}

// If the walk throws, the partly built tree goes away with the sink.
Value TextSource::buffer_value(Order order) {
  Build sink(order);
  walk(sink);
  return sink.take();
}

// Applies the strict rules of buffer_value, nesting included, without keeping the values; big may
// be null.
void TextSource::check_value(Spans* big) {
  Check sink{big, true, {}};
  walk(sink);
}

// Numbers, text and syntax are checked strictly under any rules, but nesting counts against the
// budget just for Rules::workspace.
void TextSource::skip_unknown() {
  Check sink{nullptr, rules_ == Rules::workspace, {}};
  walk(sink);
}

// Call after the outermost value: anything but white space left in the text is a failure.
void TextSource::finish() {
  if (peek() >= 0) fail_peek(Syntax::trailing_characters);
}

}  // namespace sorvik::json
