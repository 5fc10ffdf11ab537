/*
 * Validates JSON text once when a Document is built, then answers later reads by parsing again
 * from a stored offset. The check also collects the container spans that let end_of() jump instead
 * of scan. A ValueSource is an offset into its document, so the document must outlive it and the
 * views taken from it.
 */
#include "json/document.hpp"

#include <algorithm>
#include <memory>

#include "json/messages.hpp"

namespace sorvik::json {

std::size_t Document::check(std::string_view text, Spans& big) {
  TextSource s(text);
  s.peek();
  std::size_t root = s.index();
  s.check_value(&big);
  s.finish();
  // end_of() searches this table by binary search, which needs it sorted by start.
  std::sort(big.begin(), big.end());
  return root;
}

Document::Document(std::string text, Order order) : owned_(std::move(text)), text_(owned_), order_(order) {
  root_ = check(text_, big_);
}

std::size_t Document::end_of(std::size_t at) const {
  char c = text_[at];
  if (c == '[' || c == '{') {
    // The end 0 sorts before any real end, so the search lands on the span starting at `at` if one
    // is recorded; otherwise the value is scanned.
    auto it = std::lower_bound(big_.begin(), big_.end(), std::pair<std::size_t, std::size_t>(at, 0));
    if (it != big_.end() && it->first == at) return it->second;
  }
  TextSource s(text_, at);
  s.skip_value();
  return s.index();
}

Number ValueSource::number() const {
  TextSource t(doc->text(), at);
  return t.read_number("f64");
}

std::string_view ValueSource::string(std::string& scratch) const {
  TextSource t(doc->text(), at);
  t.read_string(scratch);
  // The view points into `scratch` and is good only until that string changes.
  return scratch;
}

void ValueSource::read_string(std::string& out) const {
  TextSource t(doc->text(), at);
  t.read_string(out);
}

std::string ValueSource::found() const {
  switch (first()) {
    case 'n': return "null";
    case 't': return found_bool(true);
    case 'f': return found_bool(false);
    case '"': {
      std::string s;
      read_string(s);
      return found_string(s);
    }
    case '[': return "sequence";
    case '{': return "map";
    default: return number().found();
  }
}

Value ValueSource::tree() const {
  TextSource t(doc->text(), at);
  return t.buffer_value(doc->order());
}

std::size_t ValueSource::count() const {
  // Walks the whole array on each call; nothing is cached.
  std::size_t n = 0;
  elements([&](const ValueSource&) { ++n; });
  return n;
}

MemberList members(const ValueSource& s) {
  MemberList list;
  s.members_in_text_order([&](std::string_view key, const ValueSource& v) {
    // A key read without escapes lies in the text itself and stays valid; others are kept.
    std::string_view text = s.doc->text();
    bool in_text = key.data() >= text.data() && key.data() < text.data() + text.size();
    if (!in_text) key = list.decoded.emplace_back(key);
    list.items.push_back({key, v});
  });
  if (s.doc->order() == Order::sorted) {
    auto& items = list.items;
    // Stability keeps equal keys in text order: b:1, a:2, b:3 becomes a:2, b:1, b:3, and the loop
    // below keeps a:2, b:3.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.key < b.key; });
    // Of each run of equal keys keep the last, as a map filled in text order would.
    auto out = items.begin();
    for (auto it = items.begin(); it != items.end();) {
      auto next = it + 1;
      while (next != items.end() && next->key == it->key) ++next;
      *out++ = *(next - 1);
      it = next;
    }
    items.erase(out, items.end());
  }
  return list;
}

Value document_value(std::string text, Order order) {
  auto doc = std::make_shared<const Document>(std::move(text), order);
  // Read before `doc` is moved from, which leaves it null.
  std::size_t root = doc->root();
  return Value(Value::Raw{std::move(doc), root, {}});
}

}  // namespace sorvik::json
