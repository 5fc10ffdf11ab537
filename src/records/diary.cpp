#include "records/diary.hpp"

namespace sorvik::json {
namespace {

// Both attempts read a buffered copy, as any untagged value is read; their own errors are dropped.
void read_either(const Value& v, Diary& out) {
  const ValueSource copy{&v, Mode::buffered};
  try {
    Vault vault;
    read_record(copy, vault);
    out = std::move(vault);
    return;
  } catch (const Failure&) {
  }
  try {
    Shelf shelf;
    read_record(copy, shelf);
    out = std::move(shelf);
    return;
  } catch (const Failure&) {
  }
  fail("data did not match any variant of untagged enum Diary");
}

}  // namespace

void Codec<Diary>::read(TextSource& s, Diary& out) {
  // Syntax errors and the nesting limit come from the buffering itself, with their own positions.
  Value v = s.buffer_value(Order::text);
  read_either(v, out);
}

void Codec<Diary>::read(const ValueSource& s, Diary& out) { read_either(*s, out); }

void Codec<Diary>::write(Writer& w, const Diary& v) {
  std::visit([&](const auto& record) { write_record(w, record); }, v);
}

}  // namespace sorvik::json
