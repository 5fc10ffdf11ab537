/*
 * Moves passwords from a request's JSON into wiping buffers and erases them where they came from.
 * The codecs fill the buffers and wipe their temporary strings. read_storage_request then wipes
 * the whole value once more, which covers fields that the decoding never reached.
 */
#include "commands/storage_request.hpp"

namespace sorvik::json {

void Codec<WipingBuffer>::read(TextSource& s, WipingBuffer& out) {
  std::string text;
  Codec<std::string>::read(s, text);
  out = WipingBuffer(text);
  // The whole capacity is wiped, not just the length, since the string may have used more of its
  // memory while it was filled.
  wipe_bytes(text.data(), text.capacity());
}

namespace {

// The request's own text is the body as it came: a password in it is blanked in place, with
// spaces, so the text stays valid JSON for anything that reads it later.
void blank_string(const ValueSource& s) {
  if (!s.is_string()) return;
  const std::size_t end = s.doc->end_of(s.at);
  char* text = const_cast<char*>(s.doc->text().data());
  // Both quotes stay: for "abc" starting at 10 and ending before 15, positions 11 to 13 become
  // spaces.
  for (std::size_t i = s.at + 1; i + 1 < end; ++i) text[i] = ' ';
}

}  // namespace

void Codec<WipingBuffer>::read(const ValueSource& s, WipingBuffer& out) {
  if (!s.is_string()) fail(invalid_type(s.found(), "a string"));
  std::string scratch;
  // The copy has to be made before the text is blanked, or the buffer could receive spaces.
  out = WipingBuffer(s.string(scratch));
  wipe_bytes(scratch.data(), scratch.capacity());
  blank_string(s);
}

void blank_request_passwords(const ValueSource& request) {
  if (!request.is_object()) return;
  request.members_in_text_order([](std::string_view key, const ValueSource& v) {
    if (key != "password" && key != "current" && key != "copies") return;
    if (v.is_array()) v.elements([](const ValueSource& e) { blank_string(e); });
    else blank_string(v);
  });
}

}  // namespace sorvik::json

namespace sorvik::commands {

namespace {

void wipe_string(std::string& s) {
  wipe_bytes(s.data(), s.capacity());
  s.clear();
}

}  // namespace

void wipe_request_passwords(json::Value& value) {
  // A parsed value refers to the document's text, so the text is blanked; a built one owns its
  // strings.
  if (const json::Value::Raw* raw = value.raw()) {
    json::blank_request_passwords(json::ValueSource{raw->doc.get(), raw->at});
    return;
  }
  if (!value.is_object()) return;
  for (auto& [key, v] : value.as_object()) {
    if (key != "password" && key != "current" && key != "copies") continue;
    if (v.is_string()) wipe_string(v.as_string());
    if (v.is_array())
      for (json::Value& e : v.as_array())
        if (e.is_string()) wipe_string(e.as_string());
  }
}

Result<StorageRequest> read_storage_request(json::Value& value) {
  auto r = json::read_value<StorageRequest>(value, json::Mode::buffered);
  wipe_request_passwords(value);
  if (!r) return sorvik::unexpected(std::string(r.error()));
  return std::move(*r);
}

}  // namespace sorvik::commands
