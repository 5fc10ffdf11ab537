/*
 * Turns JSON text into values that stay places in a shared, checked document until someone looks
 * into them. Parsing checks the text first, then wraps it in a Document and returns a value
 * pointing at its root. Looking inside unfolds one level into a cached plain value whose array and
 * object children are again places in the same document. Changing a value first replaces the place
 * with a plain copy, so other copies keep what they had.
 */
#include "json/json.hpp"

#include <algorithm>
#include <charconv>
#include <memory>

#include "json/document.hpp"
#include "json/text_source.hpp"

namespace sorvik::json {

void fail(std::string message) { throw Failure{std::move(message)}; }

std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t offset) {
  if (offset > text.size()) offset = text.size();
  std::size_t line = 1, start = 0;
  for (std::size_t i = 0; i < offset; ++i) {
    if (text[i] == '\n') {
      ++line;
      start = i + 1;
    }
  }
  return {line, offset - start};
}

std::string describe(const Failure& failure, std::string_view text) {
  if (!failure.placed()) return failure.message;
  auto [line, column] = line_column(text, failure.offset);
  char buf[64];
  std::string s = failure.message + " at line ";
  auto r = std::to_chars(buf, buf + sizeof buf, line);
  s.append(buf, r.ptr).append(" column ");
  r = std::to_chars(buf, buf + sizeof buf, column);
  return s.append(buf, r.ptr);
}

// A place in the text tells its kind by its first byte alone, which is enough because the text was
// checked. Only numbers are unfolded, since unsigned, negative and floating ones can start with
// similar bytes.
Value::Kind Value::kind() const {
  if (const Raw* r = raw()) {
    if (r->unfolded) return r->unfolded->kind();
    switch (r->doc->text()[r->at]) {
      case 'n': return Kind::null;
      case 't':
      case 'f': return Kind::boolean;
      case '"': return Kind::string;
      case '[': return Kind::array;
      case '{': return Kind::object;
      default: return self().kind();  // a number: its kind needs reading
    }
  }
  // Relies on Kind listing its kinds in the order of the variant's alternatives, null at 0 to
  // object at 7. Raw, at 8, has no kind and was handled above.
  return static_cast<Kind>(data_.index());
}

// The result is kept in the mutable `unfolded`, so later calls return the same object and
// references into it last as long as something holds that cache.
const Value& Value::self() const {
  const Raw* r = raw();
  if (!r) return *this;
  if (!r->unfolded) {
    const Document& doc = *r->doc;
    TextSource t(doc.text(), r->at);
    Value v;
    switch (doc.text()[r->at]) {
      case '[': {
        Array items;
        ValueSource{&doc, r->at}.elements([&](const ValueSource& e) { items.emplace_back(Raw{r->doc, e.at, {}}); });
        v = Value(std::move(items));
        break;
      }
      case '{': {
        Object members;
        ValueSource{&doc, r->at}.members_in_text_order([&](std::string_view key, const ValueSource& m) {
          members.emplace_back(std::string(key), Value(Raw{r->doc, m.at, {}}));
        });
        // Only this level is sorted; nested objects are still places and get sorted when they are
        // unfolded themselves.
        if (doc.order() == Order::sorted) sort_members(members);
        v = Value(std::move(members));
        break;
      }
      default: v = t.buffer_value(doc.order());
    }
    r->unfolded = std::make_shared<const Value>(std::move(v));
  }
  return *r->unfolded;
}

Value& Value::own() {
  if (raw()) {
    // A copy is needed because self() refers into the cache held by the Raw that the assignment
    // destroys.
    Value v = self();
    *this = std::move(v);
  }
  return *this;
}

// Integers beyond 2^53 may be rounded; a value that is no number gives 0 instead of throwing.
double Value::as_double() const {
  switch (kind()) {
    case Kind::unsigned_integer: return static_cast<double>(as_unsigned());
    case Kind::negative_integer: return static_cast<double>(as_negative());
    case Kind::floating: return std::get<double>(self().data_);
    default: return 0;
  }
}

const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  if (raw()) return self().find(key);
  const Object& members = as_object();
  // Searching from the back finds the last repeat in text order and works equally on sorted
  // members.
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (it->first == key) return &it->second;
  return nullptr;
}

// Both sides are unfolded, so a parsed value equals a built one with the same content. Kinds must
// match, so 1 and 1.0 differ, and members are compared in their stored order.
bool Value::operator==(const Value& other) const {
  const Value& a = self();
  const Value& b = other.self();
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Kind::array: {
      const Array& x = a.as_array();
      const Array& y = b.as_array();
      return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
    }
    case Kind::object: {
      const Object& x = a.as_object();
      const Object& y = b.as_object();
      return x.size() == y.size() && std::equal(x.begin(), x.end(), y.begin());
    }
    default: return a.data_ == b.data_;
  }
}

// Stability keeps repeats in text order, so the last of a run is the last one written: b:1, a:2,
// b:3 sorts to a:2, b:1, b:3 and ends as a:2, b:3.
void sort_members(Object& members) {
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.first < b.first; });
  // Of each run of equal keys keep the last, as a map filled in text order would.
  auto out = members.begin();
  for (auto it = members.begin(); it != members.end();) {
    auto next = it + 1;
    while (next != members.end() && next->first == it->first) ++next;
    // Skips moving an element onto itself, which could lose its content.
    if (out != next - 1) *out = std::move(*(next - 1));
    ++out;
    it = next;
  }
  members.erase(out, members.end());
}

Value parse_or_throw(std::string text, Order order) { return document_value(std::move(text), order); }

namespace {

// Checked first, so that a failure can still be described from the text; then the text is
// moved into the document when the caller handed it over, copied otherwise.
template <class Buffer>
Result<Value> checked(std::string_view view, Buffer* owned, Order order) {
  Document::Spans big;
  std::size_t root = 0;
  try {
    root = Document::check(view, big);
  } catch (const Failure& f) {
    return sorvik::unexpected(describe(f, view));
  }
  std::shared_ptr<const Document> doc;
  if (owned) doc = std::make_shared<const Document>(std::move(*owned), order, std::move(big), root);
  else doc = std::make_shared<const Document>(std::string(view), order, std::move(big), root);
  return Value(Value::Raw{std::move(doc), root, {}});
}

}  // namespace

Result<Value> parse(std::string&& text, Order order) { return checked(text, &text, order); }

Result<Value> parse(std::vector<std::uint8_t>&& bytes, Order order) {
  std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return checked(view, &bytes, order);
}

Result<Value> parse(std::string_view text, Order order) {
  // The cast names the Buffer type, which a bare nullptr would leave undeducible.
  return checked(text, static_cast<std::string*>(nullptr), order);
}

// Without this overload a string literal would be ambiguous between the string_view and
// std::string&& ones.
Result<Value> parse(const char* text, Order order) { return parse(std::string_view(text), order); }

}  // namespace sorvik::json
