// Compact JSON output: keys in declaration order for stored text, or sorted by key bytes for
// answers to the front-end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::json {

class Value;

enum class Keys : std::uint8_t { declared, sorted };

void append_escaped(std::string& out, std::string_view text);  // with the quotes

class Writer {
 public:
  explicit Writer(Keys keys = Keys::declared) : keys_(keys) {}
  Keys keys() const { return keys_; }
  bool sorted() const { return keys_ == Keys::sorted; }
  std::string& out() { return out_; }
  std::string take() { return std::move(out_); }

  void null() {
    before_value();
    out_ += "null";
  }
  void boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
  }
  void number(std::uint64_t u);
  void number(std::int64_t i);
  void number(double d);  // NaN and infinities as null
  void string(std::string_view s) {
    before_value();
    append_escaped(out_, s);
  }
  // Already formed JSON text, placed as one value.
  void raw(std::string_view json) {
    before_value();
    out_ += json;
  }

  void begin_object() {
    before_value();
    out_ += '{';
    first_.push_back(true);
  }
  void key(std::string_view k);
  void end_object() {
    first_.pop_back();
    out_ += '}';
  }
  void begin_array() {
    before_value();
    out_ += '[';
    first_.push_back(true);
  }
  void end_array() {
    first_.pop_back();
    out_ += ']';
  }

  // A value tree; its objects are written sorted when this writer sorts keys.
  void value(const Value& v);

 private:
  void before_value() {
    if (after_key_) {
      after_key_ = false;
    } else if (!first_.empty()) {
      if (!first_.back()) out_ += ',';
      first_.back() = false;
    }
  }
  std::string out_;
  std::vector<bool> first_;
  bool after_key_ = false;
  Keys keys_;
};

// The value as compact JSON text.
std::string to_text(const Value& v, Keys keys = Keys::sorted);

}  // namespace sorvik::json
