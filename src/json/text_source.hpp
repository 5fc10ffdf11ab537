// A pull reader over stored JSON text: no tree, one pass, every failure placed at the byte
// where the reading stopped.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <limits>

#include "json/json.hpp"
#include "json/messages.hpp"

namespace sorvik::json {

enum class Syntax : std::uint8_t {
  eof_list,
  eof_object,
  eof_string,
  eof_value,
  expected_colon,
  expected_list_comma_or_end,
  expected_object_comma_or_end,
  expected_ident,
  expected_value,
  invalid_escape,
  invalid_number,
  number_out_of_range,
  invalid_unicode_code_point,
  control_character,
  key_must_be_a_string,
  lone_leading_surrogate,
  trailing_comma,
  trailing_characters,
  unexpected_end_of_hex_escape,
  recursion_limit_exceeded,
};
std::string_view syntax_text(Syntax code);

// A JSON number as the reader found it: integers kept apart from floats.
struct Number {
  enum class Kind : std::uint8_t { unsigned_integer, negative_integer, floating } kind;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double d = 0;
  std::string found() const;
};

// The rules a stored text is read by. Workspace records count the nesting inside a value under a
// key no reader asks for; the personal document and the task details do not. In both, the first
// value that fails is the error, even where its key comes again later.
enum class Rules : std::uint8_t { workspace, personal };

// A key as the writer lays it out, `"key":`, compared in two words. Size 0 where it does not fit
// sixteen bytes (or on a big-endian machine): those keys take the general path.
struct KeyPattern {
  std::uint64_t lo = 0, hi = 0;
  std::uint64_t lo_mask = 0, hi_mask = 0;
  std::uint8_t size = 0;
};

constexpr KeyPattern key_pattern(std::string_view key) {
  KeyPattern k;
  if (std::endian::native != std::endian::little || key.size() + 3 > 16) return k;
  auto put = [&](std::size_t at, char c) {
    std::uint64_t& word = at < 8 ? k.lo : k.hi;
    std::uint64_t& mask = at < 8 ? k.lo_mask : k.hi_mask;
    word |= static_cast<std::uint64_t>(static_cast<unsigned char>(c)) << (8 * (at % 8));
    mask |= std::uint64_t{0xff} << (8 * (at % 8));
  };
  put(0, '"');
  for (std::size_t i = 0; i < key.size(); ++i) put(i + 1, key[i]);
  put(key.size() + 1, '"');
  put(key.size() + 2, ':');
  k.size = static_cast<std::uint8_t>(key.size() + 3);
  return k;
}

class TextSource {
 public:
  explicit TextSource(std::string_view text, Rules rules = Rules::workspace)
      : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), rules_(rules) {}
  // Reading from byte `at` of the text; positions still count from its start.
  TextSource(std::string_view text, std::size_t at) : TextSource(text) { p_ = begin_ + at; }

  std::string_view text() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }
  std::size_t index() const { return static_cast<std::size_t>(p_ - begin_); }
  Rules rules() const { return rules_; }

  // Skips white space (space, tab, line feed, carriage return); the next byte, or -1 at the end.
  int peek() {
    while (p_ < end_) {
      unsigned char c = static_cast<unsigned char>(*p_);
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++p_;
        continue;
      }
      return c;
    }
    return -1;
  }
  void eat() { ++p_; }
  void step_back() { --p_; }
  void seek(std::size_t at) { p_ = begin_ + at; }
  // A place to come back to after looking ahead, with the nesting budget of that moment.
  struct Mark {
    const char* p;
    std::uint8_t budget;
  };
  Mark mark() const { return {p_, budget_}; }
  void rewind(Mark m) {
    p_ = m.p;
    budget_ = m.budget;
  }

  [[noreturn]] void fail_peek(Syntax code) const;  // placed on the byte looked at
  [[noreturn]] void fail_peek(std::string message) const;
  [[noreturn]] void fail_here(Syntax code) const;  // placed after the bytes read
  [[noreturn]] void fail_here(std::string message) const;
  // Gives a failure raised without a position the reader's current one.
  void place(Failure& f) const {
    if (!f.placed()) f.offset = index();
  }

  // Fails with "invalid type: <what stands here>, expected <expected>" (or the syntax error met
  // while looking at it).
  [[noreturn]] void invalid_type(std::string_view expected);

  // Scalars. Each skips white space first and fails as the reader of that type does.
  void read_string(std::string& out, std::string_view expected = "a string");
  bool read_bool();
  Number read_number(std::string_view expected);
  double read_f64();
  template <class I>
  I read_integer(std::string_view type_name);
  bool short_unsigned(std::uint64_t& out);
  // For optional values: true, with `null` read, when null stands next.
  bool take_null();
  // The unit value of a choice in object form: only null.
  void read_unit();

  // Object and array steps, as the record, list and map readers use them.
  void enter();  // takes one level of the nesting budget
  void leave() { ++budget_; }
  // Before each element: false at `]` (left for end_seq).
  bool next_element(bool& first);
  // Before each member: the key (valid until the next read), or nothing at `}`.
  std::optional<std::string_view> next_key(bool& first);
  // The same, when the key is most likely `expected` (plain text, no escapes): then it is
  // matched where it stands, and handed back as `expected` itself.
  std::optional<std::string_view> next_key(bool& first, std::string_view expected);
  // Before a member whose key is most likely the one of `k`: true, standing after its colon, when
  // the key stands exactly as the writer puts it (after `{`, or after a comma with no white
  // space); false, having moved on by nothing, for anything else, which next_key then takes.
  bool take_key(bool& first, const KeyPattern& k);
  void colon();
  void end_seq();
  void end_map();
  // The same steps after a failure inside: they move on as far as they can and never fail.
  void end_seq_after_failure();
  void end_map_after_failure();

  // Finds the end of one value of a checked document: nesting is not counted and nothing is
  // checked that the document's check has seen already.
  void skip_value();
  // Reads one whole value into a tree (objects in text order with repeats, or sorted).
  Value buffer_value(Order order = Order::text);
  // Reads one whole value as buffer_value does, with its checks, errors and nesting limit, but
  // keeps nothing; containers of at least `big_at_least` bytes are noted in `big` as their first
  // byte and one past their last.
  static constexpr std::size_t big_at_least = 256;
  using Spans = std::vector<std::pair<std::size_t, std::size_t>>;
  void check_value(Spans* big = nullptr);
  // A value under a key no reader asks for: checked as check_value does, its nesting counted or
  // not by the text's rules.
  void skip_unknown();

  // End of the document: only white space may follow.
  void finish();

 private:
  std::string_view string_body(std::string& scratch);  // after the opening quote
  void skip_string_body();
  void parse_escape(std::string& out);
  std::uint16_t hex4();
  template <bool Skipping>
  Number number_after_sign(bool positive);
  template <bool Lenient>
  bool before_element(bool first);
  template <bool Lenient>
  bool before_key(bool first);
  template <class Sink>
  void walk(Sink& sink);
  void ident(const char* rest);
  [[noreturn]] void fail_at(std::size_t offset, std::string message) const;

  const char* begin_;
  const char* p_;
  const char* end_;
  std::uint8_t budget_ = 128;
  Rules rules_;
  std::string key_scratch_;
};

// A plain unsigned integer of at most 18 digits, read where it stands; false, having moved on
// by nothing, for anything else (a sign, a fraction, an exponent, a leading zero, more digits),
// which the full number reader then takes.
inline bool TextSource::short_unsigned(std::uint64_t& out) {
  int c = peek();
  if (c < '0' || c > '9') return false;
  const char* q = p_;
  std::uint64_t v = 0;
  const char* stop = end_ - q > 19 ? q + 19 : end_;
  while (q < stop && *q >= '0' && *q <= '9') v = v * 10 + static_cast<std::uint64_t>(*q++ - '0');
  if (q - p_ > 18 || (c == '0' && q - p_ > 1)) return false;
  if (q < end_ && (*q == '.' || *q == 'e' || *q == 'E' || (*q >= '0' && *q <= '9'))) return false;
  p_ = q;
  out = v;
  return true;
}

// Tried for every field of every record read: kept inline.
[[gnu::always_inline]] inline bool TextSource::take_key(bool& first, const KeyPattern& k) {
  const char* q = p_;
  if (!first) {
    if (q == end_ || *q != ',') return false;
    ++q;
  }
  if (k.size == 0) return false;
  if (end_ - q >= 16) {
    std::uint64_t a, b;
    std::memcpy(&a, q, 8);
    std::memcpy(&b, q + 8, 8);
    if (((a ^ k.lo) & k.lo_mask) | ((b ^ k.hi) & k.hi_mask)) return false;
  } else {
    // The last keys of a text: compared byte by byte, as far as the key goes.
    if (end_ - q < k.size) return false;
    for (std::size_t i = 0; i < k.size; ++i) {
      std::uint64_t word = i < 8 ? k.lo : k.hi;
      if (static_cast<unsigned char>(q[i]) != ((word >> (8 * (i % 8))) & 0xff)) return false;
    }
  }
  p_ = q + k.size;
  first = false;
  return true;
}

template <class I>
I TextSource::read_integer(std::string_view type_name) {
  using L = std::numeric_limits<I>;
  if (std::uint64_t u; short_unsigned(u)) {
    if (u > static_cast<std::uint64_t>(L::max())) fail_here(invalid_value(found_unsigned(u), type_name));
    return static_cast<I>(u);
  }
  Number n = read_number(type_name);
  switch (n.kind) {
    case Number::Kind::unsigned_integer:
      if (n.u > static_cast<std::uint64_t>(L::max())) fail_here(invalid_value(found_unsigned(n.u), type_name));
      return static_cast<I>(n.u);
    case Number::Kind::negative_integer:
      if constexpr (L::is_signed) {
        if (n.i >= static_cast<std::int64_t>(L::min())) return static_cast<I>(n.i);
      }
      fail_here(invalid_value(found_signed(n.i), type_name));
    case Number::Kind::floating: break;
  }
  fail_here(json::invalid_type(found_float(n.d), type_name));
}

}  // namespace sorvik::json
