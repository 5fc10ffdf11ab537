// Records declared once as a table and read from stored text or from a checked document, and
// written back, by one generic reader and writer: the declarations (tables.hpp), the text reader
// (text_reader.hpp), the value reader (value_reader.hpp) and the writer (record_writer.hpp), with
// the entry points below.
#pragma once

#include <string>
#include <string_view>

#include "json/record_writer.hpp"
#include "json/tables.hpp"
#include "json/text_reader.hpp"
#include "json/value_reader.hpp"

namespace sorvik::json {

// Reads one stored document: the value, then only white space. Failures carry their position.
template <class T>
Result<T> read_text(std::string_view text, Rules rules = Rules::workspace) {
  TextSource s(text, rules);
  try {
    T out{};
    Codec<T>::read(s, out);
    s.finish();
    return out;
  } catch (Failure& f) {
    // An error raised after the root value was read (a buffered tagged record) stands just after it.
    s.place(f);
    return sorvik::unexpected(describe(f, text));
  }
}

// The same, read into a record in its place (a large one held inside another saves its moves).
// After a failure `out` holds whatever was read; the caller drops it.
template <class T>
Result<void> read_text_into(std::string_view text, T& out, Rules rules = Rules::workspace) {
  TextSource s(text, rules);
  try {
    Codec<T>::read(s, out);
    s.finish();
    return {};
  } catch (Failure& f) {
    s.place(f);
    return sorvik::unexpected(describe(f, text));
  }
}

// Reads a value: a parsed one where it stands in its text; one built in memory from its text.
template <class T>
Result<T> read_value(const Value& v, Mode mode = Mode::buffered) {
  try {
    T out{};
    if (const Value::Raw* raw = v.raw()) {
      Codec<T>::read(ValueSource{raw->doc.get(), raw->at, mode}, out);
    } else {
      const Document copy(to_text(v, Keys::declared), Order::text);
      Codec<T>::read(ValueSource{&copy, copy.root(), mode}, out);
    }
    return out;
  } catch (const Failure& f) {
    return sorvik::unexpected(f.message);
  }
}

// Stored text: keys in declaration order.
template <class T>
std::string write_text(const T& v) {
  Writer w(Keys::declared);
  Codec<T>::write(w, v);
  return w.take();
}

// Answers to the front-end: keys in ascending byte order.
template <class T>
std::string write_sorted(const T& v) {
  Writer w(Keys::sorted);
  Codec<T>::write(w, v);
  return w.take();
}

}  // namespace sorvik::json
