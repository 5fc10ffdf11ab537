/*
 * Reads the stored personal text and holds the codec bodies, which forward to the generic record
 * reader and writer.
 */
#include "records/personal.hpp"

namespace sorvik {

sorvik::Result<Personal> parse_personal_document(std::string_view text) {
  return json::read_text<Personal>(text, json::Rules::personal);
}

}  // namespace sorvik

namespace sorvik::json {

// Calling the record functions directly avoids recursion, since this specialisation replaces the
// generic codec.
void Codec<Personal>::read(TextSource& s, Personal& out) { read_record(s, out); }
void Codec<Personal>::read(const ValueSource& s, Personal& out) { read_record(s, out); }
void Codec<Personal>::write(Writer& w, const Personal& v) { write_record(w, v); }

}  // namespace sorvik::json
