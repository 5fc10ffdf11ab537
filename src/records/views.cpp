/*
 * Reads a ViewFilter from text or from a parsed value and writes it back as one flat object. Both
 * readers fill the known fields as they meet them and set the other members aside; settle then
 * reports missing keys, and after that turns the members set aside into `extra`. The writer puts
 * the known keys first, or merges them with the extra ones when it sorts.
 */
#include "records/views.hpp"

#include "json/record.hpp"

#include <array>
#include <string_view>
#include <utility>

namespace sorvik::json {
namespace {

// The positions are shared: they index `seen`, pick the case in both readers and in `named`, and
// appear as numbers in `order`. The first three keys are required and the fourth is optional.
constexpr std::array<std::string_view, 4> keys = {"query", "tag", "level", "more"};

// The extra keys are checked only after the known ones are settled, as the members of a
// flattened map are.
template <class Members>
void settle(ViewFilter& out, const bool (&seen)[4], const Members& rest) {
  for (std::size_t i = 0; i < 3; ++i)
    if (!seen[i]) fail(missing_field(keys[i]));
  // Neither reader touches `more` when its key is absent, so contents that `out` came in with are
  // dropped here.
  if (!seen[3]) out.more.clear();
  out.extra.clear();
  for (const auto& [key, v] : rest) {
    // Read as a generic value first, a null one is described as the unit it became.
    if (!v.is_string()) fail(invalid_type(v.is_null() ? "unit value" : v.found(), "a string"));
    std::string text;
    v.read_string(text);
    // A repeated key overwrites, so the last value in `rest` wins, but each earlier one has had to
    // be a string too.
    out.extra.insert_or_assign(std::string(key), std::move(text));
  }
}

}  // namespace

void Codec<ViewFilter>::read(TextSource& s, ViewFilter& out) {
  int c = s.peek();
  if (c < 0) s.fail_peek(Syntax::eof_value);
  placed(s, [&] {
    if (c != '{') s.invalid_type("struct ViewFilter");
    // The values set aside refer to this document by address, so it is declared outside the
    // callback and outlives `rest`.
    const Document copy(s.text(), Order::text, s.index());
    text_object(s, [&] {
      bool seen[4] = {};
      std::vector<std::pair<std::string, ValueSource>> rest;
      bool first = true;
      while (auto key = s.next_key(first)) {
        int i = find_name(keys, *key);
        if (i < 0) {
          std::string k(*key);
          s.colon();
          s.peek();
          rest.emplace_back(std::move(k), ValueSource{&copy, s.index(), Mode::buffered});
          // Only the form of the value is checked here; whether it is a string is left to settle.
          s.check_value();
          continue;
        }
        // Refused before the second value is read. Extra keys get no such check.
        if (seen[i]) fail(duplicate_field(keys[static_cast<std::size_t>(i)]));
        seen[i] = true;
        s.colon();
        switch (i) {
          case 0: Codec<std::string>::read(s, out.query); break;
          case 1: Codec<std::string>::read(s, out.tag); break;
          case 2: Codec<std::string>::read(s, out.level); break;
          default: Codec<std::vector<std::string>>::read(s, out.more); break;
        }
      }
      // Checked after the known keys, so placed just after the closing brace.
      try {
        settle(out, seen, rest);
      } catch (Failure& f) {
        // A failure that already has a place keeps it; the others get the reader's current one.
        if (!f.placed()) s.fail_peek(std::move(f.message));
        throw;
      }
    });
  });
}

void Codec<ViewFilter>::read(const ValueSource& s, ViewFilter& out) {
  if (!s.is_object()) fail(invalid_type(s.found(), "struct ViewFilter"));
  bool seen[4] = {};
  std::vector<std::pair<std::string_view, ValueSource>> rest;
  MemberList list = members(s);
  for (const auto& m : list.items) {
    int i = find_name(keys, m.key);
    if (i < 0) {
      rest.emplace_back(m.key, m.value);
      continue;
    }
    if (seen[i]) fail(duplicate_field(keys[static_cast<std::size_t>(i)]));
    seen[i] = true;
    switch (i) {
      case 0: Codec<std::string>::read(m.value, out.query); break;
      case 1: Codec<std::string>::read(m.value, out.tag); break;
      case 2: Codec<std::string>::read(m.value, out.level); break;
      default: Codec<std::vector<std::string>>::read(m.value, out.more); break;
    }
  }
  // Failures leave here without a line and column, unlike those of the text reader.
  settle(out, seen, rest);
}

void Codec<ViewFilter>::write(Writer& w, const ViewFilter& v) {
  w.begin_object();
  auto named = [&](std::size_t i) {
    switch (i) {
      case 0:
        w.key("query");
        w.string(v.query);
        break;
      case 1:
        w.key("tag");
        w.string(v.tag);
        break;
      case 2:
        w.key("level");
        w.string(v.level);
        break;
      default:
        // An empty list leaves no key, so `"more":[]` is gone after a load and a save.
        if (v.more.empty()) return;
        w.key("more");
        Codec<std::vector<std::string>>::write(w, v.more);
    }
  };
  if (!w.sorted()) {
    for (std::size_t i = 0; i < keys.size(); ++i) named(i);
    for (const auto& [k, x] : v.extra) {
      w.key(k);
      w.string(x);
    }
  } else {
    // The known keys in byte order: level, more, query, tag; merged with the extra keys.
    constexpr std::array<std::size_t, 4> order = {2, 3, 0, 1};
    // Works because `extra` is a map and so already in byte order. With deadline and tagMode as
    // extra keys, deadline is written first, then level, query and tag, then tagMode.
    std::size_t next = 0;
    for (const auto& [k, x] : v.extra) {
      while (next < order.size() && keys[order[next]] < std::string_view(k)) named(order[next++]);
      w.key(k);
      w.string(x);
    }
    while (next < order.size()) named(order[next++]);
  }
  w.end_object();
}

}  // namespace sorvik::json
