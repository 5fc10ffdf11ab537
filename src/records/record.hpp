// Records declared once as a table and read from stored text or from a value tree, and written
// back, by one generic reader and writer.
//
//   struct TaskRef { std::string board; std::string task; };
//   template <> inline constexpr auto json::record<TaskRef> = json::Record{
//       "TaskRef", json::Unknown::refuse,
//       json::field("board", &TaskRef::board),
//       json::field("task", &TaskRef::task)};
//
// A member's type picks its codec (`Codec<M>`): strings, booleans, integers, doubles, optionals,
// vectors, maps, records, choices (plain enums), tagged variants and `Value`. A type with a quirk
// specialises `Codec` itself, from the building blocks below.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "records/json.hpp"
#include "records/messages.hpp"
#include "records/text_source.hpp"
#include "records/writer.hpp"

namespace sorvik::json {

// ---- Declarations -------------------------------------------------------------------------

enum class Unknown : std::uint8_t { skip, refuse };
// required: a missing key fails; optional: a missing key gives none, but the array form needs
// the element; defaulted: a missing key or a short array keeps the member's default.
enum class Presence : std::uint8_t { required, optional, defaulted };

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

template <class T, class M>
struct Field {
  using record_type = T;
  using member_type = M;
  std::string_view key;
  M T::*member;
  Presence presence;
  bool (*omit)(const M&) = nullptr;  // writing leaves the key out when this says so
  bool written = true;

  constexpr Field or_default() const {
    Field f = *this;
    f.presence = Presence::defaulted;
    return f;
  }
  constexpr Field omit_when(bool (*when)(const M&)) const {
    Field f = *this;
    f.omit = when;
    return f;
  }
  constexpr Field never_written() const {
    Field f = *this;
    f.written = false;
    return f;
  }
};

template <class T, class M>
constexpr Field<T, M> field(std::string_view key, M T::*member) {
  return {key, member, is_optional<M>::value ? Presence::optional : Presence::required};
}

// Common omission rules.
template <class M>
constexpr bool is_none(const M& m) {
  return !m.has_value();
}
template <class M>
constexpr bool is_empty(const M& m) {
  return m.empty();
}
constexpr bool is_false(const bool& b) { return !b; }

template <class T, class... Fs>
struct Record {
  std::string_view name;  // as in "struct <name>"
  Unknown unknown;
  std::tuple<Fs...> fields;
  static constexpr std::size_t size = sizeof...(Fs);
  constexpr Record(std::string_view n, Unknown u, Fs... fs) : name(n), unknown(u), fields(fs...) {}
};
template <class F0, class... Fs>
Record(std::string_view, Unknown, F0, Fs...) -> Record<typename F0::record_type, F0, Fs...>;

// Specialised for every record type.
template <class T>
inline constexpr int record = 0;

namespace detail {

// Whether V is one of its enum's named enumerators: the compiler spells any other value as a
// cast, "(E)5".
template <auto V>
constexpr bool named_enumerator() {
  std::string_view f = __PRETTY_FUNCTION__;
  std::size_t at = f.find("V = ");
  if (at == std::string_view::npos) return true;
  std::string_view v = f.substr(at + 4);
  v = v.substr(0, v.find_first_of(";]"));
  if (v.empty() || v.front() != '(') return true;
  std::size_t close = v.rfind(')');
  std::string_view rest = v.substr(close + 1);
  if (rest.empty()) return true;
  for (char c : rest)
    if (!((c >= '0' && c <= '9') || c == '-')) return true;
  return false;
}

template <class E, std::size_t... I>
constexpr bool enumerators_are(std::index_sequence<I...>) {
  return (named_enumerator<static_cast<E>(I)>() && ...) &&
         !named_enumerator<static_cast<E>(sizeof...(I))>();
}

// Not constexpr on purpose: reaching it while a table is built stops the compile, naming the fault.
inline void empty_spelling_in_table() {}

template <std::size_t N>
consteval std::array<std::string_view, N> spellings(std::array<std::string_view, N> names) {
  for (std::string_view n : names)
    if (n.empty()) empty_spelling_in_table();
  return names;
}

}  // namespace detail

// Plain enums: written as their spelling; the enum's values are 0..N-1 in spelling order, each
// with a spelling.
template <class E, std::size_t N>
struct Choices {
  static_assert(detail::enumerators_are<E>(std::make_index_sequence<N>{}),
                "a Choices table names every enumerator of its enum, 0 to N-1, and no more");
  std::string_view name;
  std::array<std::string_view, N> names;
  consteval Choices(std::string_view n, std::array<std::string_view, N> s) : name(n), names(detail::spellings(s)) {}
};
template <class E>
inline constexpr int choices = 0;

// Internally tagged variants: a std::variant of records, told apart by the tag key.
template <class V, std::size_t N>
struct Tagged {
  static_assert(N == std::variant_size_v<V>, "a tagged table spells every alternative of its variant");
  std::string_view name;  // as in "internally tagged enum <name>"
  std::string_view tag;
  std::array<std::string_view, N> names;  // spelling of each alternative, in variant order
  consteval Tagged(std::string_view n, std::string_view t, std::array<std::string_view, N> s)
      : name(n), tag(t), names(detail::spellings(s)) {}
};
template <class V>
inline constexpr int tagged = 0;

template <class T>
concept IsRecord = !std::is_same_v<std::remove_cv_t<decltype(record<T>)>, int>;
template <class E>
concept IsChoice = !std::is_same_v<std::remove_cv_t<decltype(choices<E>)>, int>;
template <class V>
concept IsTagged = !std::is_same_v<std::remove_cv_t<decltype(tagged<V>)>, int>;

// How a value tree is read: `value` is a tree handed over as it is (command arguments);
// `buffered` is a copy taken by a tagged reader (storage requests, tagged stored records), which
// also takes `{}` as the unit value and says "N elements in sequence" of a long array.
enum class Mode : std::uint8_t { value, buffered };

struct ValueSource {
  const Value* value;
  Mode mode = Mode::buffered;
  const Value& operator*() const { return *value; }
  const Value* operator->() const { return value; }
  ValueSource at(const Value& v) const { return {&v, mode}; }
};

template <class M, class = void>
struct Codec;

// ---- Building blocks ----------------------------------------------------------------------

// Reads `{...}` or `[...]` from text as a container reader does: takes a nesting level, finishes
// the brackets even after a failure inside, and places failures that have no position yet.
template <class F>
void text_object(TextSource& s, F&& members) {
  s.enter();
  s.eat();
  try {
    members();
  } catch (Failure& f) {
    // Placed before the recovery moves on: "just after the key" or "just after the value".
    s.place(f);
    s.leave();
    s.end_map_after_failure();
    throw;
  }
  s.leave();
  s.end_map();
}

template <class F>
void text_array(TextSource& s, F&& elements) {
  s.enter();
  s.eat();
  try {
    elements();
  } catch (Failure& f) {
    s.place(f);
    s.leave();
    s.end_seq_after_failure();
    throw;
  }
  s.leave();
  s.end_seq();
}

// Runs a reader and gives a failure without a position the reader's current position.
template <class F>
void placed(TextSource& s, F&& read) {
  try {
    read();
  } catch (Failure& f) {
    s.place(f);
    throw;
  }
}

// The index of a spelling, or -1.
template <std::size_t N>
int find_name(const std::array<std::string_view, N>& names, std::string_view s) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i].size() == s.size() && names[i] == s) return static_cast<int>(i);
  return -1;
}

// A variant identifier (a choice's spelling or a tag's value) from text.
template <std::size_t N>
std::size_t text_identifier(TextSource& s, const std::array<std::string_view, N>& names) {
  int c = s.peek();
  if (c < 0) s.fail_peek(Syntax::eof_value);
  if (c != '"') s.invalid_type("variant identifier");
  std::string name;
  s.read_string(name);
  int i = find_name(names, name);
  if (i < 0) s.fail_here(unknown_variant(name, names));
  return static_cast<std::size_t>(i);
}

// A choice's name in the key form `{"name": ...}`, read just after the `{`; the reader stands
// after the colon.
template <std::size_t N>
std::size_t text_key_identifier(TextSource& s, const std::array<std::string_view, N>& names) {
  int c = s.peek();
  if (c < 0) s.fail_peek(Syntax::eof_object);
  if (c == '}') s.fail_peek(Syntax::expected_value);
  if (c != '"') s.fail_peek(Syntax::key_must_be_a_string);
  std::string name;
  s.read_string(name);
  int i = find_name(names, name);
  if (i < 0) s.fail_here(unknown_variant(name, names));
  s.colon();
  return static_cast<std::size_t>(i);
}

template <std::size_t N>
std::size_t value_identifier(const Value& v, const std::array<std::string_view, N>& names,
                             Mode mode = Mode::value) {
  // A buffered copy also takes the variant's index.
  if (mode == Mode::buffered && v.kind() == Value::Kind::unsigned_integer) {
    if (v.as_unsigned() >= N) {
      char limit[24];
      auto r = std::to_chars(limit, limit + sizeof limit, N);
      fail(invalid_value(found_unsigned(v.as_unsigned()),
                         "variant index 0 <= i < " + std::string(limit, r.ptr)));
    }
    return static_cast<std::size_t>(v.as_unsigned());
  }
  if (!v.is_string()) fail(invalid_type(found(v), "variant identifier"));
  int i = find_name(names, v.as_string());
  if (i < 0) fail(unknown_variant(v.as_string(), names));
  return static_cast<std::size_t>(i);
}

// ---- Record tables made callable ----------------------------------------------------------

namespace detail {

template <class T>
struct Ops {
  std::string_view key;
  Presence presence;
  bool written;
  void (*read_text)(TextSource&, T&);
  void (*read_value)(const ValueSource&, T&);
  void (*write)(Writer&, const T&);
  bool (*omitted)(const T&);
  void (*clear)(T&);
};

template <class T, std::size_t I>
constexpr const auto& field_at() {
  return std::get<I>(record<T>.fields);
}

template <class T, std::size_t I>
using member_at = typename std::remove_cvref_t<decltype(field_at<T, I>())>::member_type;

template <class T, std::size_t I>
void read_text_at(TextSource& s, T& obj) {
  Codec<member_at<T, I>>::read(s, obj.*(field_at<T, I>().member));
}
template <class T, std::size_t I>
void read_value_at(const ValueSource& s, T& obj) {
  Codec<member_at<T, I>>::read(s, obj.*(field_at<T, I>().member));
}
template <class T, std::size_t I>
void write_at(Writer& w, const T& obj) {
  Codec<member_at<T, I>>::write(w, obj.*(field_at<T, I>().member));
}
template <class T, std::size_t I>
bool omitted_at(const T& obj) {
  constexpr auto& f = field_at<T, I>();
  return f.omit != nullptr && f.omit(obj.*(f.member));
}
template <class T, std::size_t I>
void clear_at(T& obj) {
  if constexpr (is_optional<member_at<T, I>>::value) (obj.*(field_at<T, I>().member)).reset();
}

template <class T, std::size_t... I>
constexpr auto make_ops(std::index_sequence<I...>) {
  return std::array<Ops<T>, sizeof...(I)>{Ops<T>{field_at<T, I>().key, field_at<T, I>().presence,
                                                 field_at<T, I>().written, &read_text_at<T, I>,
                                                 &read_value_at<T, I>, &write_at<T, I>, &omitted_at<T, I>,
                                                 &clear_at<T, I>}...};
}

template <class T>
struct Table {
  static constexpr std::size_t size = std::remove_cvref_t<decltype(record<T>)>::size;
  static constexpr auto ops = make_ops<T>(std::make_index_sequence<size>{});
  static constexpr std::array<std::string_view, size> keys = [] {
    std::array<std::string_view, size> k{};
    for (std::size_t i = 0; i < size; ++i) k[i] = ops[i].key;
    return k;
  }();
  // Field positions in ascending byte order of their keys, for the front-end's order.
  static constexpr std::array<std::size_t, size> sorted = [] {
    std::array<std::size_t, size> order{};
    for (std::size_t i = 0; i < size; ++i) order[i] = i;
    for (std::size_t i = 1; i < size; ++i)
      for (std::size_t j = i; j > 0 && keys[order[j]] < keys[order[j - 1]]; --j) std::swap(order[j], order[j - 1]);
    return order;
  }();

  static int find(std::string_view key) {
    for (std::size_t i = 0; i < size; ++i)
      if (keys[i].size() == key.size() && keys[i] == key) return static_cast<int>(i);
    return -1;
  }
};

// Settles the fields not met; the first required one is returned as its key.
template <class T>
std::optional<std::string_view> settle_missing(T& obj, const bool* seen) {
  using Tb = Table<T>;
  for (std::size_t i = 0; i < Tb::size; ++i) {
    if (seen[i]) continue;
    switch (Tb::ops[i].presence) {
      case Presence::required: return Tb::keys[i];
      case Presence::optional: Tb::ops[i].clear(obj); break;
      case Presence::defaulted: break;
    }
  }
  return std::nullopt;
}

}  // namespace detail

// Object form from text; `skip_key` names a key the enclosing reader has taken already.
template <class T>
void read_members(TextSource& s, T& obj) {
  using Tb = detail::Table<T>;
  bool seen[Tb::size ? Tb::size : 1] = {};
  bool first = true;
  while (auto key = s.next_key(first)) {
    int i = Tb::find(*key);
    if (i < 0) {
      if (record<T>.unknown == Unknown::refuse) fail(unknown_field(*key, Tb::keys));
      s.colon();
      s.skip_value();
      continue;
    }
    if (seen[i]) fail(duplicate_field(Tb::keys[i]));
    seen[i] = true;
    s.colon();
    Tb::ops[i].read_text(s, obj);
  }
  // Placed just after the closing brace, which the reader is looking at.
  if (auto key = detail::settle_missing(obj, seen)) s.fail_peek(missing_field(*key));
}

template <class T>
void read_elements(TextSource& s, T& obj) {
  using Tb = detail::Table<T>;
  bool first = true;
  for (std::size_t i = 0; i < Tb::size; ++i) {
    if (!s.next_element(first)) {
      if (Tb::ops[i].presence == Presence::defaulted) continue;
      s.fail_peek(invalid_length(i, struct_with(record<T>.name, Tb::size)));  // just after the `]`
    }
    Tb::ops[i].read_text(s, obj);
  }
}

template <class T>
void read_record(TextSource& s, T& obj) {
  int c = s.peek();
  if (c < 0) s.fail_peek(Syntax::eof_value);
  placed(s, [&] {
    if (c == '{') {
      text_object(s, [&] { read_members(s, obj); });
    } else if (c == '[') {
      text_array(s, [&] { read_elements(s, obj); });
    } else {
      s.invalid_type("struct " + std::string(record<T>.name));
    }
  });
}

// Object form from a value tree, leaving out `skip_key` (a tag the caller has read).
template <class T>
void read_members(const ValueSource& s, const Object& members, T& obj, std::string_view skip_key = {}) {
  using Tb = detail::Table<T>;
  bool seen[Tb::size ? Tb::size : 1] = {};
  for (const Member& m : members) {
    if (!skip_key.empty() && m.first == skip_key) continue;
    int i = Tb::find(m.first);
    if (i < 0) {
      if (record<T>.unknown == Unknown::refuse) fail(unknown_field(m.first, Tb::keys));
      continue;
    }
    if (seen[i]) fail(duplicate_field(Tb::keys[i]));
    seen[i] = true;
    Tb::ops[i].read_value(s.at(m.second), obj);
  }
  if (auto key = detail::settle_missing(obj, seen)) fail(missing_field(*key));
}

// Array form from a value tree, from element `from` on.
template <class T>
void read_elements(const ValueSource& s, const Array& items, T& obj, std::size_t from = 0) {
  using Tb = detail::Table<T>;
  std::size_t n = items.size() - from;
  for (std::size_t i = 0; i < Tb::size; ++i) {
    if (i >= n) {
      if (Tb::ops[i].presence == Presence::defaulted) continue;
      fail(invalid_length(i, struct_with(record<T>.name, Tb::size)));
    }
    Tb::ops[i].read_value(s.at(items[from + i]), obj);
  }
  if (n > Tb::size) {
    fail(s.mode == Mode::value ? invalid_length(n, "fewer elements in array")
                               : invalid_length(n, elements_in_sequence(Tb::size)));
  }
}

template <class T>
void read_record(const ValueSource& s, T& obj) {
  const Value& v = *s;
  if (v.is_object()) {
    read_members(s, v.as_object(), obj);
  } else if (v.is_array()) {
    read_elements(s, v.as_array(), obj);
  } else {
    fail(invalid_type(found(v), "struct " + std::string(record<T>.name)));
  }
}

// Writes the members; `tag` and `tag_value` add the key of a tagged variant (first in declared
// order, in its place when sorted).
template <class T>
void write_members(Writer& w, const T& obj, std::string_view tag = {}, std::string_view tag_value = {}) {
  using Tb = detail::Table<T>;
  bool tag_done = tag.empty();
  if (!tag_done && !w.sorted()) {
    w.key(tag);
    w.string(tag_value);
    tag_done = true;
  }
  for (std::size_t k = 0; k < Tb::size; ++k) {
    std::size_t i = w.sorted() ? Tb::sorted[k] : k;
    if (!tag_done && tag < Tb::keys[i]) {
      w.key(tag);
      w.string(tag_value);
      tag_done = true;
    }
    const auto& op = Tb::ops[i];
    if (!op.written || op.omitted(obj)) continue;
    w.key(op.key);
    op.write(w, obj);
  }
  if (!tag_done) {
    w.key(tag);
    w.string(tag_value);
  }
}

template <class T>
void write_record(Writer& w, const T& obj) {
  w.begin_object();
  write_members(w, obj);
  w.end_object();
}

// ---- Codecs -------------------------------------------------------------------------------

template <>
struct Codec<std::string> {
  static void read(TextSource& s, std::string& out) { s.read_string(out); }
  static void read(const ValueSource& s, std::string& out) {
    if (!s->is_string()) fail(invalid_type(found(*s), "a string"));
    out = s->as_string();
  }
  static void write(Writer& w, const std::string& v) { w.string(v); }
};

template <>
struct Codec<bool> {
  static void read(TextSource& s, bool& out) { out = s.read_bool(); }
  static void read(const ValueSource& s, bool& out) {
    if (!s->is_bool()) fail(invalid_type(found(*s), "a boolean"));
    out = s->as_bool();
  }
  static void write(Writer& w, bool v) { w.boolean(v); }
};

template <class I>
constexpr std::string_view integer_name() {
  constexpr bool sign = std::is_signed_v<I>;
  switch (sizeof(I)) {
    case 1: return sign ? "i8" : "u8";
    case 2: return sign ? "i16" : "u16";
    case 4: return sign ? "i32" : "u32";
    default: return sign ? "i64" : "u64";
  }
}

template <class I>
struct Codec<I, std::enable_if_t<std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>>> {
  static void read(TextSource& s, I& out) { out = s.read_integer<I>(integer_name<I>()); }
  static void read(const ValueSource& s, I& out) {
    using L = std::numeric_limits<I>;
    const Value& v = *s;
    switch (v.kind()) {
      case Value::Kind::unsigned_integer:
        if (v.as_unsigned() > static_cast<std::uint64_t>(L::max()))
          fail(invalid_value(found_unsigned(v.as_unsigned()), integer_name<I>()));
        out = static_cast<I>(v.as_unsigned());
        return;
      case Value::Kind::negative_integer:
        if constexpr (L::is_signed) {
          if (v.as_negative() >= static_cast<std::int64_t>(L::min())) {
            out = static_cast<I>(v.as_negative());
            return;
          }
        }
        fail(invalid_value(found_signed(v.as_negative()), integer_name<I>()));
      default:
        fail(invalid_type(found(v), integer_name<I>()));
    }
  }
  static void write(Writer& w, I v) {
    if constexpr (std::is_signed_v<I>) w.number(static_cast<std::int64_t>(v));
    else w.number(static_cast<std::uint64_t>(v));
  }
};

template <>
struct Codec<double> {
  static void read(TextSource& s, double& out) { out = s.read_f64(); }
  static void read(const ValueSource& s, double& out) {
    if (!s->is_number()) fail(invalid_type(found(*s), "f64"));
    out = s->as_double();
  }
  static void write(Writer& w, double v) { w.number(v); }
};

template <class X>
struct Codec<std::optional<X>> {
  static void read(TextSource& s, std::optional<X>& out) {
    if (s.take_null()) {
      out.reset();
      return;
    }
    out.emplace();
    Codec<X>::read(s, *out);
  }
  static void read(const ValueSource& s, std::optional<X>& out) {
    if (s->is_null()) {
      out.reset();
      return;
    }
    out.emplace();
    Codec<X>::read(s, *out);
  }
  static void write(Writer& w, const std::optional<X>& v) {
    if (v) Codec<X>::write(w, *v);
    else w.null();
  }
};

template <class X>
struct Codec<std::vector<X>> {
  static void read(TextSource& s, std::vector<X>& out) {
    int c = s.peek();
    if (c < 0) s.fail_peek(Syntax::eof_value);
    placed(s, [&] {
      if (c != '[') s.invalid_type("a sequence");
      out.clear();
      text_array(s, [&] {
        bool first = true;
        while (s.next_element(first)) Codec<X>::read(s, out.emplace_back());
      });
    });
  }
  static void read(const ValueSource& s, std::vector<X>& out) {
    if (!s->is_array()) fail(invalid_type(found(*s), "a sequence"));
    const Array& items = s->as_array();
    out.clear();
    // Reserve no more than about 1 MiB ahead; the list grows past that as it is read.
    std::size_t ahead = (1u << 20) / (sizeof(X) ? sizeof(X) : 1);
    out.reserve(items.size() < ahead ? items.size() : ahead);
    for (const Value& e : items) Codec<X>::read(s.at(e), out.emplace_back());
  }
  static void write(Writer& w, const std::vector<X>& v) {
    w.begin_array();
    for (const X& e : v) Codec<X>::write(w, e);
    w.end_array();
  }
};

// Maps from text: a repeated key keeps its later value.
template <class MapT>
struct MapCodec {
  using X = typename MapT::mapped_type;
  static void read(TextSource& s, MapT& out) {
    int c = s.peek();
    if (c < 0) s.fail_peek(Syntax::eof_value);
    placed(s, [&] {
      if (c != '{') s.invalid_type("a map");
      out.clear();
      text_object(s, [&] {
        bool first = true;
        while (auto key = s.next_key(first)) {
          std::string k(*key);
          s.colon();
          X value{};
          Codec<X>::read(s, value);
          out.insert_or_assign(std::move(k), std::move(value));
        }
      });
    });
  }
  static void read(const ValueSource& s, MapT& out) {
    if (!s->is_object()) fail(invalid_type(found(*s), "a map"));
    out.clear();
    for (const Member& m : s->as_object()) {
      X value{};
      Codec<X>::read(s.at(m.second), value);
      out.insert_or_assign(m.first, std::move(value));
    }
  }
  static void write(Writer& w, const MapT& v) {
    w.begin_object();
    if constexpr (std::is_same_v<MapT, std::map<std::string, X>>) {
      for (const auto& [k, x] : v) {
        w.key(k);
        Codec<X>::write(w, x);
      }
    } else {
      // Unordered maps are written in key order, so equal maps give equal text.
      std::vector<const typename MapT::value_type*> items;
      items.reserve(v.size());
      for (const auto& kv : v) items.push_back(&kv);
      std::sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->first < b->first; });
      for (auto* kv : items) {
        w.key(kv->first);
        Codec<X>::write(w, kv->second);
      }
    }
    w.end_object();
  }
};
template <class X>
struct Codec<std::map<std::string, X>> : MapCodec<std::map<std::string, X>> {};
template <class X>
struct Codec<std::unordered_map<std::string, X>> : MapCodec<std::unordered_map<std::string, X>> {};

template <>
struct Codec<Value> {
  static void read(TextSource& s, Value& out) { out = s.buffer_value(Order::text); }
  static void read(const ValueSource& s, Value& out) { out = *s; }
  static void write(Writer& w, const Value& v) { w.value(v); }
};

template <IsRecord T>
struct Codec<T> {
  static void read(TextSource& s, T& out) { read_record(s, out); }
  static void read(const ValueSource& s, T& out) { read_record(s, out); }
  static void write(Writer& w, const T& v) { write_record(w, v); }
};

// Plain enums. From text: a string, or `{"name": null}`; from a tree also `{"name": {}}` when
// buffered.
template <IsChoice E>
struct Codec<E> {
  static constexpr const auto& def = choices<E>;
  static void read(TextSource& s, E& out) {
    int c = s.peek();
    if (c == '"') {
      out = static_cast<E>(text_identifier(s, def.names));
      return;
    }
    if (c < 0) s.fail_peek(Syntax::eof_value);
    if (c != '{') s.fail_peek(Syntax::expected_value);
    s.enter();
    s.eat();
    try {
      out = static_cast<E>(text_key_identifier(s, def.names));
      s.read_unit();
    } catch (Failure&) {
      s.leave();
      throw;
    }
    s.leave();
    int d = s.peek();
    if (d == '}') {
      s.eat();
      return;
    }
    s.fail_here(d < 0 ? Syntax::eof_object : Syntax::expected_value);
  }
  static void read(const ValueSource& s, E& out) {
    const Value& v = *s;
    if (v.is_string()) {
      out = static_cast<E>(value_identifier(v, def.names));
      return;
    }
    if (!v.is_object()) fail(invalid_type(found(v), "string or map"));
    const Object& m = v.as_object();
    if (m.size() != 1) fail(invalid_value("map", "map with a single key"));
    out = static_cast<E>(value_identifier(Value(m[0].first), def.names));
    const Value& unit = m[0].second;
    bool empty_map = unit.is_object() && unit.as_object().empty();
    if (!unit.is_null() && !(s.mode == Mode::buffered && empty_map)) fail(invalid_type(found(unit), "unit"));
  }
  static void write(Writer& w, E v) { w.string(def.names[static_cast<std::size_t>(v)]); }
};

namespace detail {

template <class V, std::size_t I = 0>
void read_alternative(std::size_t which, V& out, const ValueSource& s, const Value& v, std::string_view tag) {
  if constexpr (I < std::variant_size_v<V>) {
    if (which != I) return read_alternative<V, I + 1>(which, out, s, v, tag);
    auto& alt = out.template emplace<I>();
    using A = std::variant_alternative_t<I, V>;
    if (v.is_object()) {
      read_members<A>(s, v.as_object(), alt, tag);
    } else {
      read_elements<A>(s, v.as_array(), alt, 1);
    }
  }
}

}  // namespace detail

// Internally tagged variants: the tag is looked for among all keys (or is the first element of
// the array form); the rest is buffered and read as the alternative's record.
template <IsTagged V>
struct Codec<V> {
  static constexpr const auto& def = tagged<V>;
  static std::string expected() { return "internally tagged enum " + std::string(def.name); }

  static void read(TextSource& s, V& out) {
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
          if (!have) s.fail_peek(missing_field(def.tag));
        });
        rest = Value(std::move(members));
      } else if (c == '[') {
        Array items;
        items.emplace_back();  // the tag's place, so element numbers match the tree form
        text_array(s, [&] {
          bool first = true;
          if (!s.next_element(first)) s.fail_peek(missing_field(def.tag));
          which = text_identifier(s, def.names);
          while (s.next_element(first)) items.push_back(s.buffer_value(Order::text));
        });
        rest = Value(std::move(items));
      } else {
        s.invalid_type(expected());
      }
    });
    // The alternative reads from the buffered copy; its failures are placed by the caller.
    detail::read_alternative(which, out, ValueSource{&rest, Mode::buffered}, rest, {});
  }

  static void read(const ValueSource& s, V& out) {
    const Value& v = *s;
    std::size_t which = 0;
    if (v.is_object()) {
      bool have = false;
      for (const Member& m : v.as_object()) {
        if (m.first != def.tag) continue;
        if (have) fail(duplicate_field(def.tag));
        which = value_identifier(m.second, def.names, s.mode);
        have = true;
      }
      if (!have) fail(missing_field(def.tag));
    } else if (v.is_array()) {
      if (v.as_array().empty()) fail(missing_field(def.tag));
      which = value_identifier(v.as_array()[0], def.names, s.mode);
    } else {
      fail(invalid_type(found(v), expected()));
    }
    detail::read_alternative(which, out, ValueSource{&v, Mode::buffered}, v, def.tag);
  }

  static void write(Writer& w, const V& v) {
    std::visit(
        [&](const auto& alt) {
          w.begin_object();
          write_members(w, alt, def.tag, def.names[v.index()]);
          w.end_object();
        },
        v);
  }
};

// ---- Entry points -------------------------------------------------------------------------

// Reads one stored document: the value, then only white space. Failures carry their position.
template <class T>
Result<T> read_text(std::string_view text) {
  TextSource s(text);
  try {
    T out{};
    Codec<T>::read(s, out);
    s.finish();
    return out;
  } catch (Failure& f) {
    // An error raised after the root value was read (a buffered tagged record) stands just after it.
    s.place(f);
    return sorvik::unexpected(describe(f, text));
  }
}

template <class T>
Result<T> read_value(const Value& v, Mode mode = Mode::buffered) {
  try {
    T out{};
    Codec<T>::read(ValueSource{&v, mode}, out);
    return out;
  } catch (const Failure& f) {
    return sorvik::unexpected(f.message);
  }
}

// Stored text: keys in declaration order.
template <class T>
std::string write_text(const T& v) {
  Writer w(Keys::declared);
  Codec<T>::write(w, v);
  return w.take();
}

// Answers to the front-end: keys in ascending byte order.
template <class T>
std::string write_sorted(const T& v) {
  Writer w(Keys::sorted);
  Codec<T>::write(w, v);
  return w.take();
}

}  // namespace sorvik::json
