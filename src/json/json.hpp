// The JSON core shared by every record: the value tree, read failures and their texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.hpp"

namespace sorvik::json {

// A read failure travelling up through the readers. `offset` is the byte count that the
// position suffix is computed from; npos means the enclosing reader still has to place it.
struct Failure {
  std::string message;
  std::size_t offset = npos;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);
  bool placed() const { return offset != npos; }
};

[[noreturn]] void fail(std::string message);

// Line and column of a byte offset: lines counted from 1, the column as bytes since the last line feed.
std::pair<std::size_t, std::size_t> line_column(std::string_view text, std::size_t offset);
// The message with " at line L column C" when it has a position.
std::string describe(const Failure& failure, std::string_view text);

class Value;
class Document;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
// Object members: sorted by key bytes with unique keys after a request parse; in text order,
// repeats kept, when buffered from stored text.
using Object = std::vector<Member>;

// A JSON value. A parsed one starts as a place in its checked text and is unfolded one level at
// a time as it is looked into; the record readers read it from the text without unfolding it.
// Unfolding is not safe to share between threads: a parsed value belongs to one thread at a time.
class Value {
 public:
  enum class Kind : std::uint8_t { null, boolean, unsigned_integer, negative_integer, floating, string, array, object };

  // A value still in its text.
  struct Raw {
    std::shared_ptr<const Document> doc;
    std::size_t at = 0;
    mutable std::shared_ptr<const Value> unfolded;
    bool operator==(const Raw& o) const { return doc == o.doc && at == o.at; }
  };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : data_(b) {}
  Value(std::uint64_t u) : data_(u) {}
  Value(std::int64_t i) {
    if (i < 0) data_ = Negative{i};
    else data_ = static_cast<std::uint64_t>(i);
  }
  Value(int i) : Value(static_cast<std::int64_t>(i)) {}
  Value(unsigned u) : Value(static_cast<std::uint64_t>(u)) {}
  Value(double d) : data_(d) {}
  Value(std::string s) : data_(std::move(s)) {}
  Value(std::string_view s) : data_(std::string(s)) {}
  Value(const char* s) : data_(std::string(s)) {}
  Value(Array a) : data_(std::move(a)) {}
  Value(Object o) : data_(std::move(o)) {}
  explicit Value(Raw r) : data_(std::move(r)) {}

  Kind kind() const;
  bool is_null() const { return kind() == Kind::null; }
  bool is_bool() const { return kind() == Kind::boolean; }
  bool is_string() const { return kind() == Kind::string; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_object() const { return kind() == Kind::object; }
  bool is_number() const {
    auto k = kind();
    return k == Kind::unsigned_integer || k == Kind::negative_integer || k == Kind::floating;
  }

  bool as_bool() const { return std::get<bool>(self().data_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(self().data_); }
  std::int64_t as_negative() const { return std::get<Negative>(self().data_).value; }
  double as_double() const;  // any number
  const std::string& as_string() const { return std::get<std::string>(self().data_); }
  std::string& as_string() { return std::get<std::string>(own().data_); }
  const Array& as_array() const { return std::get<Array>(self().data_); }
  Array& as_array() { return std::get<Array>(own().data_); }
  const Object& as_object() const { return std::get<Object>(self().data_); }
  Object& as_object() { return std::get<Object>(own().data_); }

  // Looks a key up in an object (the last occurrence when keys repeat); null when absent.
  const Value* find(std::string_view key) const;

  // The place in its text of a value that is still there, for the readers.
  const Raw* raw() const { return std::get_if<Raw>(&data_); }

  bool operator==(const Value& other) const;

 private:
  struct Negative {
    std::int64_t value;
    bool operator==(const Negative&) const = default;
  };
  // The value itself, unfolded one level if it is still in its text.
  const Value& self() const;
  // Made a plain value, for changing it.
  Value& own();
  std::variant<std::monostate, bool, std::uint64_t, Negative, double, std::string, Array, Object, Raw> data_;
};

// How a request text is parsed: keys sorted and the last repeat kept, or text order with repeats.
enum class Order : std::uint8_t { sorted, text };

// Parses one whole JSON text into a value (at most 127 levels of nesting; only white space after
// it). The value keeps the text; handing the text over saves its copy.
Result<Value> parse(std::string_view text, Order order = Order::sorted);
Result<Value> parse(std::string&& text, Order order = Order::sorted);
Result<Value> parse(std::vector<std::uint8_t>&& bytes, Order order = Order::sorted);
Result<Value> parse(const char* text, Order order = Order::sorted);
// The same, throwing a placed Failure; for callers that report it themselves.
Value parse_or_throw(std::string text, Order order);

// Sorts an object's members by key bytes, keeping the last of repeated keys.
void sort_members(Object& members);

}  // namespace sorvik::json
