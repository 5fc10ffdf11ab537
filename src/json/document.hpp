// A JSON text checked once and then read where the readers ask, without a tree: strings stay in
// the text until a reader takes them (decoded only when they hold escapes), and a value that no
// reader asks for is never built at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/json.hpp"
#include "json/text_source.hpp"

namespace sorvik::json {

class Document {
 public:
  using Spans = std::vector<std::pair<std::size_t, std::size_t>>;
  // Checks a whole text (syntax, nesting, only white space after the value) and notes its large
  // containers; returns where its value starts. Throws a placed Failure.
  static std::size_t check(std::string_view text, Spans& big);
  // Checks and keeps the text.
  Document(std::string text, Order order);
  // Keeps a text that `check` has passed.
  Document(std::string text, Order order, Spans big, std::size_t root)
      : owned_(std::move(text)), text_(owned_), order_(order), root_(root), big_(std::move(big)) {}
  Document(std::vector<std::uint8_t> bytes, Order order, Spans big, std::size_t root)
      : bytes_(std::move(bytes)),
        text_(reinterpret_cast<const char*>(bytes_.data()), bytes_.size()),
        order_(order),
        root_(root),
        big_(std::move(big)) {}
  // A view of text whose values were checked by their reader (a stored text's buffered copy).
  Document(std::string_view text, Order order, std::size_t root) : text_(text), order_(order), root_(root) {}
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  std::string_view text() const { return text_; }
  Order order() const { return order_; }
  std::size_t root() const { return root_; }
  // One past the last byte of the value that starts at `at`.
  std::size_t end_of(std::size_t at) const;

 private:
  std::string owned_;
  std::vector<std::uint8_t> bytes_;
  std::string_view text_;
  Order order_;
  std::size_t root_ = 0;
  Spans big_;  // large containers: start, end; by start
};

// How a value is read: `value` is a tree handed over as it is (command arguments);
// `buffered` is a copy taken by a tagged reader (storage requests, tagged stored records), which
// also takes `{}` as the unit value and says "N elements in sequence" of a long array.
enum class Mode : std::uint8_t { value, buffered };

// One value of a checked document. Objects are seen in the document's order: sorted by key with
// the last repeat kept for a request, in text order with repeats for a stored text's copy.
struct ValueSource {
  const Document* doc;
  std::size_t at;
  Mode mode = Mode::buffered;

  ValueSource with(std::size_t offset) const { return {doc, offset, mode}; }
  char first() const { return doc->text()[at]; }
  bool is_null() const { return first() == 'n'; }
  bool is_bool() const { return first() == 't' || first() == 'f'; }
  bool is_string() const { return first() == '"'; }
  bool is_array() const { return first() == '['; }
  bool is_object() const { return first() == '{'; }
  bool is_number() const { return first() == '-' || (first() >= '0' && first() <= '9'); }
  bool as_bool() const { return first() == 't'; }
  Number number() const;
  // The string's text; `scratch` holds it when it had escapes.
  std::string_view string(std::string& scratch) const;
  void read_string(std::string& out) const;
  // "null", "boolean `true`", "integer `5`", "string \"x\"", "sequence", "map" ...
  std::string found() const;
  // The whole value as a tree.
  Value tree() const;

  // Each element in order.
  template <class F>
  void elements(F&& each) const;
  std::size_t count() const;
  // Each member in text order, repeats included; the key is valid during the call.
  template <class F>
  void members_in_text_order(F&& each) const;
};

// An object's members in its document's order, for the readers that need them all (maps, plain
// enums in object form, the flattened extras of a view filter).
struct MemberList {
  struct Item {
    std::string_view key;
    ValueSource value;
  };
  std::vector<Item> items;
  std::deque<std::string> decoded;  // keys that held escapes
};
MemberList members(const ValueSource& s);

template <class F>
void ValueSource::elements(F&& each) const {
  TextSource t(doc->text(), at);
  t.eat();
  bool first = true;
  while (t.next_element(first)) {
    std::size_t e = t.index();
    each(with(e));
    t.seek(doc->end_of(e));
  }
}

template <class F>
void ValueSource::members_in_text_order(F&& each) const {
  TextSource t(doc->text(), at);
  t.eat();
  bool first = true;
  while (auto key = t.next_key(first)) {
    std::string_view k = *key;
    t.colon();
    t.peek();
    std::size_t v = t.index();
    each(k, with(v));
    t.seek(doc->end_of(v));
  }
}

// Parses a whole text into a document whose root is handed out as a value.
Value document_value(std::string text, Order order);

}  // namespace sorvik::json
