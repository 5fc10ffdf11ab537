#include "records/diary.hpp"

#include "json/record.hpp"

namespace sorvik::json {
namespace {

// Both attempts read a buffered copy, as any untagged value is read; their own errors are dropped.
void read_either(const ValueSource& s, Diary& out) {
  const ValueSource copy{s.doc, s.at, Mode::buffered};
  try {
    Vault vault;
    read_record(copy, vault);
    out = std::move(vault);
    return;
  } catch (const Failure&) {}
  try {
    Shelf shelf;
    read_record(copy, shelf);
    out = std::move(shelf);
    return;
  } catch (const Failure&) {}
  fail("data did not match any variant of untagged enum Diary");
}

}  // namespace

void Codec<Diary>::read(TextSource& s, Diary& out) {
  // Syntax errors and the nesting limit come from checking the value, with their own positions.
  s.peek();
  std::size_t start = s.index();
  s.check_value();
  const Document copy(s.text(), Order::text, start);
  read_either(ValueSource{&copy, start, Mode::buffered}, out);
}

void Codec<Diary>::read(const ValueSource& s, Diary& out) { read_either(s, out); }

void Codec<Diary>::write(Writer& w, const Diary& v) {
  std::visit([&](const auto& record) { write_record(w, record); }, v);
}

}  // namespace sorvik::json
