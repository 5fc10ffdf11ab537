// Writing records: compact text with keys in declaration order for stored text, or in byte order
// for answers to the front-end.
#pragma once

#include <algorithm>

#include "json/tables.hpp"

namespace sorvik::json {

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

// ---- Codecs, writing ----------------------------------------------------------------------

inline void Codec<std::string>::write(Writer& w, const std::string& v) { w.string(v); }

inline void Codec<bool>::write(Writer& w, bool v) { w.boolean(v); }

template <class I>
void write_integer(Writer& w, I v) {
  if constexpr (std::is_signed_v<I>) w.number(static_cast<std::int64_t>(v));
  else w.number(static_cast<std::uint64_t>(v));
}

inline void Codec<double>::write(Writer& w, double v) { w.number(v); }

template <class X>
void Codec<std::optional<X>>::write(Writer& w, const std::optional<X>& v) {
  if (v) Codec<X>::write(w, *v);
  else w.null();
}

template <class X>
void Codec<std::vector<X>>::write(Writer& w, const std::vector<X>& v) {
  w.begin_array();
  for (const X& e : v) Codec<X>::write(w, e);
  w.end_array();
}

template <class MapT>
void MapCodec<MapT>::write(Writer& w, const MapT& v) {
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

inline void Codec<Value>::write(Writer& w, const Value& v) { w.value(v); }

template <class E>
void write_choice(Writer& w, E v) {
  constexpr const auto& def = choices<E>;
  w.string(def.names[static_cast<std::size_t>(v)]);
}

template <class V>
void write_tagged(Writer& w, const V& v) {
  constexpr const auto& def = tagged<V>;
  std::visit(
      [&](const auto& alt) {
        w.begin_object();
        write_members(w, alt, def.tag, def.names[v.index()]);
        w.end_object();
      },
      v);
}

template <class T>
void Compiled<T>::write(Writer& w, const T& v) {
  if constexpr (IsTagged<T>) write_tagged(w, v);
  else write_record(w, v);
}

}  // namespace sorvik::json
