// Reading records from a checked document (a request, or a stored text's buffered copy): the
// values are read where they stand in the text, and what no reader asks for is only skipped.
// Failures carry no position.
#pragma once

#include <limits>

#include "json/tables.hpp"

namespace sorvik::json {

// A variant identifier (a choice's spelling or a tag's value); a buffered copy also takes the
// variant's index.
template <std::size_t N>
std::size_t value_identifier(const ValueSource& v, const std::array<std::string_view, N>& names,
                             Mode mode = Mode::value) {
  if (mode == Mode::buffered && v.is_number()) {
    Number n = v.number();
    if (n.kind == Number::Kind::unsigned_integer) {
      // Compared at full 64-bit width before the cast. With three names 0 to 2 pass and 3 fails
      // here; a negative or fractional number goes on to the type error below.
      if (n.u >= N) fail(bad_variant_index(n.u, N));
      return static_cast<std::size_t>(n.u);
    }
  }
  if (!v.is_string()) fail(invalid_type(v.found(), "variant identifier"));
  // The view in `name` may point into this string, so it has to live until the lookup and the
  // error text are done.
  std::string scratch;
  std::string_view name = v.string(scratch);
  int i = find_name(names, name);
  if (i < 0) fail(unknown_variant(name, names));
  return static_cast<std::size_t>(i);
}

// Object form, leaving out `skip_key` (a tag the caller has read). A request's keys are visited
// in byte order with the last repeat kept; only the known ones and the least unknown one are
// noted, so an object of any size costs nothing to look through.
template <class T>
void read_members(const ValueSource& s, T& obj, std::string_view skip_key = {}) {
  using Tb = detail::Table<T>;
  // An array of length zero is not allowed, so a record without members still gets one slot.
  constexpr std::size_t n = Tb::size ? Tb::size : 1;
  constexpr bool refuse = record<T>.unknown == Unknown::refuse;
  bool seen[n] = {};
  if (s.doc->order() == Order::text) {
    s.members_in_text_order([&](std::string_view key, const ValueSource& v) {
      if (!skip_key.empty() && key == skip_key) return;
      int i = Tb::find(key);
      if (i < 0) {
        if (refuse) fail(unknown_field(key, Tb::keys));
        return;
      }
      // A repeat fails before its value is looked at, so a bad second value is reported as a
      // duplicate and not as a type error.
      if (seen[i]) fail(duplicate_field(Tb::keys[i]));
      seen[i] = true;
      try {
        Tb::ops[i].read_value(v, obj);
      } catch (const Failure&) {
        // For a member marked so, the key again later fails as a repeat, whatever its first
        // value was.
        if (!Tb::ops[i].repeat_after_failure) throw;
        // Counts over the whole object, the failed member included, so 1 means no repeat. With a
        // bad value at the first of two equal keys the count is 2 and the duplicate is reported in
        // place of the value's own failure.
        int times = 0;
        s.members_in_text_order([&](std::string_view k, const ValueSource&) { times += k == Tb::keys[i]; });
        if (times > 1) fail(duplicate_field(Tb::keys[i]));
        throw;
      }
    });
  } else {
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    // Position of each known member's value. A later repeat overwrites the earlier position, so of
    // two equal keys the first value is never read or checked.
    std::size_t where[n];
    for (std::size_t& w : where) w = none;
    std::string unknown;
    bool have_unknown = false;
    s.members_in_text_order([&](std::string_view key, const ValueSource& v) {
      if (!skip_key.empty() && key == skip_key) return;
      int i = Tb::find(key);
      if (i >= 0) {
        where[i] = v.at;
      } else if (refuse && (!have_unknown || key < unknown)) {
        // Copied, so that the name does not depend on the visited key after the callback returns.
        unknown.assign(key);
        have_unknown = true;
      }
    });
    // Known members are read in key order, and the least unknown key fails at its own place among
    // them. With a and c known and b unknown, a is read first, so its bad value wins; then b sorts
    // before c and fails before c is read.
    for (std::size_t k = 0; k < Tb::size; ++k) {
      std::size_t i = Tb::sorted[k];
      if (where[i] == none) continue;
      if (have_unknown && std::string_view(unknown) < Tb::keys[i]) fail(unknown_field(unknown, Tb::keys));
      seen[i] = true;
      Tb::ops[i].read_value(s.with(where[i]), obj);
    }
    // Reached when the unknown key sorts after every known key that is present.
    if (have_unknown) fail(unknown_field(unknown, Tb::keys));
  }
  // Comes last, so a bad value, a repeat or a refused key is reported ahead of a missing member.
  if (auto key = detail::settle_missing(obj, seen)) fail(missing_field(*key));
}

// Array form, from element `from` on.
template <class T>
void read_elements(const ValueSource& s, T& obj, std::size_t from = 0) {
  using Tb = detail::Table<T>;
  // Counts every element, those before `from` and those past the last member too, since the length
  // errors below need the full number. With `from` 1, three members and six elements, `k` ends at
  // 6 and `given` at 5, which is too many.
  std::size_t k = 0;
  s.elements([&](const ValueSource& e) {
    if (k >= from && k - from < Tb::size) Tb::ops[k - from].read_value(e, obj);
    ++k;
  });
  std::size_t given = k > from ? k - from : 0;
  // A short array passes if all the members it leaves out are defaulted; the first one that is not
  // gives the failure, with its index as the length.
  for (std::size_t i = given; i < Tb::size; ++i) {
    if (Tb::ops[i].presence == Presence::defaulted) continue;
    fail(invalid_length(i, struct_with(record<T>.name, Tb::size)));
  }
  if (given > Tb::size) {
    fail(s.mode == Mode::value ? invalid_length(given, "fewer elements in array")
                               : invalid_length(given, elements_in_sequence(Tb::size)));
  }
}

template <class T>
void read_record(const ValueSource& s, T& obj) {
  if (s.is_object()) {
    read_members(s, obj);
  } else if (s.is_array()) {
    read_elements(s, obj);
  } else {
    fail(invalid_type(s.found(), "struct " + std::string(record<T>.name)));
  }
}

// ---- Codecs, value side -------------------------------------------------------------------

inline void Codec<std::string>::read(const ValueSource& s, std::string& out) {
  if (!s.is_string()) fail(invalid_type(s.found(), "a string"));
  s.read_string(out);
}

inline void Codec<bool>::read(const ValueSource& s, bool& out) {
  if (!s.is_bool()) fail(invalid_type(s.found(), "a boolean"));
  out = s.as_bool();
}

template <class I>
void read_integer(const ValueSource& s, I& out) {
  using L = std::numeric_limits<I>;
  if (!s.is_number()) fail(invalid_type(s.found(), integer_name<I>()));
  Number n = s.number();
  switch (n.kind) {
    case Number::Kind::unsigned_integer:
      // The limit is widened to 64 bits and the check precedes the cast, so nothing wraps: for an
      // 8-bit signed target 127 passes and 200 fails.
      if (n.u > static_cast<std::uint64_t>(L::max())) fail(invalid_value(found_unsigned(n.u), integer_name<I>()));
      out = static_cast<I>(n.u);
      return;
    case Number::Kind::negative_integer:
      // An unsigned target takes no negative number at all. A signed one takes those down to its
      // minimum, so for 8 bits -128 is stored and -129 falls to the failure below.
      if constexpr (L::is_signed) {
        if (n.i >= static_cast<std::int64_t>(L::min())) {
          out = static_cast<I>(n.i);
          return;
        }
      }
      fail(invalid_value(found_signed(n.i), integer_name<I>()));
    case Number::Kind::floating: break;
  }
  // A number parsed as floating is refused even when it is whole: 2.0 is a type error here, not
  // the integer 2.
  fail(invalid_type(found_float(n.d), integer_name<I>()));
}

inline void Codec<double>::read(const ValueSource& s, double& out) {
  if (!s.is_number()) fail(invalid_type(s.found(), "f64"));
  Number n = s.number();
  switch (n.kind) {
    // Integers beyond 2^53 may be rounded to the nearest double.
    case Number::Kind::unsigned_integer: out = static_cast<double>(n.u); return;
    case Number::Kind::negative_integer: out = static_cast<double>(n.i); return;
    case Number::Kind::floating: out = n.d; return;
  }
}

template <class X>
void Codec<std::optional<X>>::read(const ValueSource& s, std::optional<X>& out) {
  if (s.is_null()) {
    out.reset();
    return;
  }
  // The value is made first and read in place, so a failure inside leaves the optional engaged
  // with whatever was read so far.
  out.emplace();
  Codec<X>::read(s, *out);
}

template <class X>
void Codec<std::vector<X>>::read(const ValueSource& s, std::vector<X>& out) {
  if (!s.is_array()) fail(invalid_type(s.found(), "a sequence"));
  out.clear();
  // Reserve no more than about 1 MiB ahead; the list grows past that as it is read.
  std::size_t ahead = (1u << 20) / (sizeof(X) ? sizeof(X) : 1);
  std::size_t count = s.count();
  out.reserve(count < ahead ? count : ahead);
  s.elements([&](const ValueSource& e) { Codec<X>::read(e, out.emplace_back()); });
}

template <class MapT>
void MapCodec<MapT>::read(const ValueSource& s, MapT& out) {
  if (!s.is_object()) fail(invalid_type(s.found(), "a map"));
  out.clear();
  MemberList list = members(s);
  for (const auto& m : list.items) {
    // A fresh value for each entry, so nothing carries over from the one before. Entries stored
    // before a failure stay in the map.
    X value{};
    Codec<X>::read(m.value, value);
    out.insert_or_assign(std::string(m.key), std::move(value));
  }
}

inline void Codec<Value>::read(const ValueSource& s, Value& out) { out = s.tree(); }

// The index of the name is cast straight to the enum, so the enumerators must run from 0 in the
// order of `def.names`. Three forms are taken: the name as a string, the index in a buffered copy,
// and an object with the name as its single key.
template <class E>
void read_choice(const ValueSource& s, E& out) {
  constexpr const auto& def = choices<E>;
  if (s.is_string()) {
    out = static_cast<E>(value_identifier(s, def.names));
    return;
  }
  // A buffered copy also takes the index; other numbers fall to the error below.
  if (s.mode == Mode::buffered && s.is_number()) {
    Number n = s.number();
    if (n.kind == Number::Kind::unsigned_integer) {
      constexpr std::size_t count = def.names.size();
      if (n.u >= count) fail(bad_variant_index(n.u, count));
      out = static_cast<E>(n.u);
      return;
    }
  }
  if (!s.is_object()) fail(invalid_type(s.found(), "string or map"));
  MemberList m = members(s);
  if (m.items.size() != 1) fail(invalid_value("map", "map with a single key"));
  int i = find_name(def.names, m.items[0].key);
  if (i < 0) fail(unknown_variant(m.items[0].key, def.names));
  out = static_cast<E>(i);
  const ValueSource& unit = m.items[0].value;
  // The single key must carry no data: null is accepted in both modes, and an empty object in a
  // buffered copy alone.
  bool empty_map = unit.is_object() && members(unit).items.empty();
  if (!unit.is_null() && !(s.mode == Mode::buffered && empty_map)) fail(invalid_type(unit.found(), "unit"));
}

namespace detail {

// Turns the run-time index into a compile-time one by stepping `I` up until they match: for
// `which` 2 it passes 0 and 1, then builds and reads alternative 2. An index past the last
// alternative would do nothing.
template <class V, std::size_t I>
void read_alternative(std::size_t which, V& out, const ValueSource& s, std::string_view tag) {
  if constexpr (I < std::variant_size_v<V>) {
    if (which != I) return read_alternative<V, I + 1>(which, out, s, tag);
    auto& alt = out.template emplace<I>();
    using A = std::variant_alternative_t<I, V>;
    if (s.is_object()) {
      read_members<A>(s, alt, tag);
    } else {
      // Element 0 is the tag, so the alternative's members begin at element 1.
      read_elements<A>(s, alt, 1);
    }
  }
}

}  // namespace detail

// Walks the value twice: once to find the tag, then again to read the members of the chosen
// alternative. The tag may therefore stand anywhere in an object, but must come first in an array.
template <class V>
void read_tagged(const ValueSource& s, V& out) {
  constexpr const auto& def = tagged<V>;
  std::size_t which = 0;
  if (s.is_object()) {
    bool have = false;
    if (s.doc->order() == Order::text) {
      s.members_in_text_order([&](std::string_view key, const ValueSource& v) {
        if (key != def.tag) return;
        if (have) fail(duplicate_field(def.tag));
        which = value_identifier(v, def.names, s.mode);
        have = true;
      });
    } else {
      std::size_t last = 0;
      s.members_in_text_order([&](std::string_view key, const ValueSource& v) {
        if (key != def.tag) return;
        last = v.at;  // the last repeat counts
        have = true;
      });
      if (have) which = value_identifier(s.with(last), def.names, s.mode);
    }
    if (!have) fail(missing_field(def.tag));
  } else if (s.is_array()) {
    bool have = false;
    s.elements([&](const ValueSource& e) {
      if (!have) which = value_identifier(e, def.names, s.mode);
      have = true;
    });
    if (!have) fail(missing_field(def.tag));
  } else {
    fail(invalid_type(s.found(), "internally tagged enum " + std::string(def.name)));
  }
  // The members are read as a buffered copy whatever the caller's mode, so a choice inside a
  // tagged value also accepts an index.
  detail::read_alternative<V, 0>(which, out, ValueSource{s.doc, s.at, Mode::buffered}, def.tag);
}

template <class T>
void Compiled<T>::read(const ValueSource& s, T& out) {
  if constexpr (IsTagged<T>) read_tagged(s, out);
  else read_record(s, out);
}

}  // namespace sorvik::json
