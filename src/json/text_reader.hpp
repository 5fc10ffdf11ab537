// Reading records from stored text: one pass with the pull reader, every failure placed.
#pragma once

#include "json/tables.hpp"

namespace sorvik::json {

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

// A tag's value: a spelling, or the variant's index as a request's buffered copy takes it, so
// stored text and requests accept the same documents.
template <std::size_t N>
std::size_t text_tag(TextSource& s, const std::array<std::string_view, N>& names) {
  int c = s.peek();
  if (c != '-' && (c < '0' || c > '9')) return text_identifier(s, names);
  Number n = s.read_number("variant identifier");
  if (n.kind != Number::Kind::unsigned_integer) s.fail_here(invalid_type(n.found(), "variant identifier"));
  if (n.u >= N) s.fail_here(bad_variant_index(n.u, N));
  return static_cast<std::size_t>(n.u);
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

// After the value of `key` at `at` failed, for a member marked so: the same key again later in
// the object fails as a repeat instead, whatever the first value was. Where the text breaks
// further on, the first failure stands. The reader is left where the first failure left it.
inline void fail_if_repeated(TextSource& s, std::size_t at, std::string_view key) {
  TextSource::Mark back = s.mark();
  s.seek(at);
  std::size_t repeat = Failure::npos;
  try {
    s.check_value();
    bool first = false;
    while (auto k = s.next_key(first)) {
      if (*k == key) {
        repeat = s.index();
        break;
      }
      s.colon();
      s.check_value();
    }
  } catch (const Failure&) {}
  s.rewind(back);
  if (repeat != Failure::npos) throw Failure{duplicate_field(key), repeat};
}

// Object form from text. A value under a key no field has is checked as one that is read and
// dropped; whether its nesting counts is up to the text's rules.
namespace detail {

// One field whose key was taken where it stands, read as the general path below reads it.
template <class T, std::size_t I>
void read_member_at(TextSource& s, T& obj, bool* seen, std::size_t& expected) {
  seen[I] = true;
  expected = I + 1;
  std::size_t at = s.index();
  try {
    read_text_at<T, I>(s, obj);
  } catch (Failure& f) {
    s.place(f);
    if constexpr (field_at<T, I>().repeat_after_failure) fail_if_repeated(s, at, Table<T>::keys[I]);
    throw;
  }
}

}  // namespace detail

template <class T>
void read_members(TextSource& s, T& obj) {
  using Tb = detail::Table<T>;
  bool seen[Tb::size ? Tb::size : 1] = {};
  bool first = true;
  // Stored text holds the keys in declaration order: the field after the last one is tried first.
  std::size_t expected = 0;
  // The writer's own layout first: each field in declaration order whose key stands next is read
  // without a lookup or an indirect call. A key met this way is the one the general path would
  // take next; whatever stands otherwise is left to it.
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    ((s.take_key(first, Tb::patterns[I]) ? detail::read_member_at<T, I>(s, obj, seen, expected) : void()), ...);
  }
  (std::make_index_sequence<Tb::size>{});
  for (;;) {
    int i;
    // The writer's own layout: key and colon taken at once.
    if (expected < Tb::size && s.take_key(first, Tb::patterns[expected])) {
      i = static_cast<int>(expected);
      if (seen[i]) {
        // Placed as the general path places it: just after the key, before its colon.
        s.step_back();
        fail(duplicate_field(Tb::keys[i]));
      }
    } else {
      auto key = s.next_key(first, expected < Tb::size ? Tb::keys[expected] : std::string_view());
      if (!key) break;
      i = expected < Tb::size && key->data() == Tb::keys[expected].data() ? static_cast<int>(expected) : Tb::find(*key);
      if (i < 0) {
        if (record<T>.unknown == Unknown::refuse) fail(unknown_field(*key, Tb::keys));
        s.colon();
        s.skip_unknown();
        continue;
      }
      if (seen[i]) fail(duplicate_field(Tb::keys[i]));
      s.colon();
    }
    seen[i] = true;
    expected = static_cast<std::size_t>(i) + 1;
    std::size_t at = s.index();
    try {
      Tb::ops[i].read_text(s, obj);
    } catch (Failure& f) {
      s.place(f);
      if (Tb::ops[i].repeat_after_failure) fail_if_repeated(s, at, Tb::keys[i]);
      throw;
    }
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

// ---- Codecs, text side --------------------------------------------------------------------

inline void Codec<std::string>::read(TextSource& s, std::string& out) { s.read_string(out); }

inline void Codec<bool>::read(TextSource& s, bool& out) { out = s.read_bool(); }

template <class I>
void read_integer(TextSource& s, I& out) {
  out = s.read_integer<I>(integer_name<I>());
}

inline void Codec<double>::read(TextSource& s, double& out) { out = s.read_f64(); }

template <class X>
void Codec<std::optional<X>>::read(TextSource& s, std::optional<X>& out) {
  if (s.take_null()) {
    out.reset();
    return;
  }
  out.emplace();
  Codec<X>::read(s, *out);
}

template <class X>
void Codec<std::vector<X>>::read(TextSource& s, std::vector<X>& out) {
  int c = s.peek();
  if (c < 0) s.fail_peek(Syntax::eof_value);
  placed(s, [&] {
    if (c != '[') s.invalid_type("a sequence");
    out.clear();
    text_array(s, [&] {
      bool first = true;
      while (s.next_element(first)) {
        // Lists of small records are mostly short: room for a few at once saves two regrowths.
        if constexpr (sizeof(X) <= 64) {
          if (out.capacity() == 0) out.reserve(4);
        }
        Codec<X>::read(s, out.emplace_back());
      }
    });
  });
}

template <class MapT>
void MapCodec<MapT>::read(TextSource& s, MapT& out) {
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

inline void Codec<Value>::read(TextSource& s, Value& out) { out = s.buffer_value(Order::text); }

template <class E>
void read_choice(TextSource& s, E& out) {
  constexpr const auto& def = choices<E>;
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

namespace detail {
template <class V, std::size_t I>
void read_alternative(std::size_t which, V& out, const ValueSource& s, std::string_view tag);
}  // namespace detail

template <class V>
void read_tagged(TextSource& s, V& out) {
  constexpr const auto& def = tagged<V>;
  int c = s.peek();
  if (c < 0) s.fail_peek(Syntax::eof_value);
  std::size_t which = 0;
  std::size_t start = s.index();
  placed(s, [&] {
    if (c == '{') {
      text_object(s, [&] {
        bool first = true;
        bool have = false;
        while (auto key = s.next_key(first)) {
          if (*key == def.tag) {
            if (have) fail(duplicate_field(def.tag));
            s.colon();
            which = text_tag(s, def.names);
            have = true;
            continue;
          }
          s.colon();
          s.check_value();
        }
        if (!have) s.fail_peek(missing_field(def.tag));
      });
    } else if (c == '[') {
      text_array(s, [&] {
        bool first = true;
        if (!s.next_element(first)) s.fail_peek(missing_field(def.tag));
        which = text_tag(s, def.names);
        while (s.next_element(first)) s.check_value();
      });
    } else {
      s.invalid_type("internally tagged enum " + std::string(def.name));
    }
  });
  // The alternative reads from the buffered copy; its failures are placed by the caller.
  Document copy(s.text(), Order::text, start);
  detail::read_alternative<V, 0>(which, out, ValueSource{&copy, start, Mode::buffered}, def.tag);
}

template <class T>
void Compiled<T>::read(TextSource& s, T& out) {
  if constexpr (IsTagged<T>) read_tagged(s, out);
  else read_record(s, out);
}

}  // namespace sorvik::json
