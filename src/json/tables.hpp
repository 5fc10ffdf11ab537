// Records declared once as a table, and the codec of every member type, declared. The text
// reader, the value reader and the writer define the codecs (text_reader.hpp, value_reader.hpp,
// record_writer.hpp); record.hpp brings them together with the entry points.
//
//   struct TaskRef { std::string board; std::string task; };
//   template <> inline constexpr auto json::record<TaskRef> = json::Record{
//       "TaskRef", json::Unknown::refuse,
//       json::field("board", &TaskRef::board),
//       json::field("task", &TaskRef::task)};
//
// A member's type picks its codec (`Codec<M>`): strings, booleans, integers, doubles, optionals,
// vectors, maps, records, choices (plain enums), tagged variants and `Value`. A type with a quirk
// specialises `Codec` itself, from the building blocks of the readers and the writer. A record
// family held in several places is compiled once: its header declares `Codec<T>` as
// `Compiled<T>` and its source file instantiates it (see record.hpp).
#pragma once

#include <array>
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

#include "json/document.hpp"
#include "json/json.hpp"
#include "json/messages.hpp"
#include "json/text_source.hpp"
#include "json/writer.hpp"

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
  // Stored text only: after this member's value failed, the same key later in the object fails
  // as a repeat instead. Every other member's first failure stands.
  bool repeat_after_failure = false;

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
  constexpr Field repeat_fails_after_failure() const {
    Field f = *this;
    f.repeat_after_failure = true;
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
  return (named_enumerator<static_cast<E>(I)>() && ...) && !named_enumerator<static_cast<E>(sizeof...(I))>();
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
template <class M, class = void>
struct Codec;

// The index of a spelling, or -1.
template <std::size_t N>
int find_name(const std::array<std::string_view, N>& names, std::string_view s) {
  for (std::size_t i = 0; i < N; ++i)
    if (names[i].size() == s.size() && names[i] == s) return static_cast<int>(i);
  return -1;
}

// ---- Codecs, declared ---------------------------------------------------------------------

template <>
struct Codec<std::string> {
  static void read(TextSource& s, std::string& out);
  static void read(const ValueSource& s, std::string& out);
  static void write(Writer& w, const std::string& v);
};

template <>
struct Codec<bool> {
  static void read(TextSource& s, bool& out);
  static void read(const ValueSource& s, bool& out);
  static void write(Writer& w, bool v);
};

template <class I>
concept Integer = std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>;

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

// The constrained codecs below hand over to these, defined by the readers and the writer.
template <class I>
void read_integer(TextSource& s, I& out);
template <class I>
void read_integer(const ValueSource& s, I& out);
template <class I>
void write_integer(Writer& w, I v);
template <class T>
void read_record(TextSource& s, T& obj);
template <class T>
void read_record(const ValueSource& s, T& obj);
template <class T>
void write_record(Writer& w, const T& obj);
template <class E>
void read_choice(TextSource& s, E& out);
template <class E>
void read_choice(const ValueSource& s, E& out);
template <class E>
void write_choice(Writer& w, E v);
template <class V>
void read_tagged(TextSource& s, V& out);
template <class V>
void read_tagged(const ValueSource& s, V& out);
template <class V>
void write_tagged(Writer& w, const V& v);

template <Integer I>
struct Codec<I> {
  static void read(TextSource& s, I& out) { read_integer(s, out); }
  static void read(const ValueSource& s, I& out) { read_integer(s, out); }
  static void write(Writer& w, I v) { write_integer(w, v); }
};

template <>
struct Codec<double> {
  static void read(TextSource& s, double& out);
  static void read(const ValueSource& s, double& out);
  static void write(Writer& w, double v);
};

template <class X>
struct Codec<std::optional<X>> {
  static void read(TextSource& s, std::optional<X>& out);
  static void read(const ValueSource& s, std::optional<X>& out);
  static void write(Writer& w, const std::optional<X>& v);
};

template <class X>
struct Codec<std::vector<X>> {
  static void read(TextSource& s, std::vector<X>& out);
  static void read(const ValueSource& s, std::vector<X>& out);
  static void write(Writer& w, const std::vector<X>& v);
};

// Maps: a repeated key in text keeps its later value.
template <class MapT>
struct MapCodec {
  using X = typename MapT::mapped_type;
  static void read(TextSource& s, MapT& out);
  static void read(const ValueSource& s, MapT& out);
  static void write(Writer& w, const MapT& v);
};
template <class X>
struct Codec<std::map<std::string, X>> : MapCodec<std::map<std::string, X>> {};
template <class X>
struct Codec<std::unordered_map<std::string, X>> : MapCodec<std::unordered_map<std::string, X>> {};

template <>
struct Codec<Value> {
  static void read(TextSource& s, Value& out);
  static void read(const ValueSource& s, Value& out);
  static void write(Writer& w, const Value& v);
};

template <IsRecord T>
struct Codec<T> {
  static void read(TextSource& s, T& out) { read_record(s, out); }
  static void read(const ValueSource& s, T& out) { read_record(s, out); }
  static void write(Writer& w, const T& v) { write_record(w, v); }
};

// Plain enums. From text: a string, or `{"name": null}`; from a value also `{"name": {}}` when
// buffered.
template <IsChoice E>
struct Codec<E> {
  static void read(TextSource& s, E& out) { read_choice(s, out); }
  static void read(const ValueSource& s, E& out) { read_choice(s, out); }
  static void write(Writer& w, E v) { write_choice(w, v); }
};

// Internally tagged variants: the tag is looked for among all keys (or is the first element of
// the array form); the rest is read as the alternative's record from a buffered copy.
template <IsTagged V>
struct Codec<V> {
  static void read(TextSource& s, V& out) { read_tagged(s, out); }
  static void read(const ValueSource& s, V& out) { read_tagged(s, out); }
  static void write(Writer& w, const V& v) { write_tagged(w, v); }
};

// A record family compiled once, in its own source file: `template <> struct Codec<T> :
// Compiled<T> {};` and `extern template struct Compiled<T>;` in its header, `template struct
// Compiled<T>;` in its source, which includes record.hpp.
template <class T>
struct Compiled {
  static void read(TextSource& s, T& out);
  static void read(const ValueSource& s, T& out);
  static void write(Writer& w, const T& v);
};

// ---- Record tables made callable ----------------------------------------------------------

namespace detail {

template <class T>
struct Ops {
  std::string_view key;
  Presence presence;
  bool written;
  bool repeat_after_failure;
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
  return std::array<Ops<T>, sizeof...(I)>{Ops<T>{
      field_at<T, I>().key, field_at<T, I>().presence, field_at<T, I>().written, field_at<T, I>().repeat_after_failure,
      &read_text_at<T, I>, &read_value_at<T, I>, &write_at<T, I>, &omitted_at<T, I>, &clear_at<T, I>}...};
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
  static constexpr std::array<KeyPattern, size> patterns = [] {
    std::array<KeyPattern, size> k{};
    for (std::size_t i = 0; i < size; ++i) k[i] = key_pattern(keys[i]);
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
  // Keys are matched where they stand in the text, so none may need an escape.
  static_assert(
      [] {
        for (std::string_view k : keys)
          for (char c : k)
            if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
        return true;
      }(),
      "record keys are plain text");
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

}  // namespace sorvik::json
