#include "commands/storage_request.hpp"

namespace sorvik::json {

void Codec<WipingBuffer>::read(TextSource& s, WipingBuffer& out) {
  std::string text;
  Codec<std::string>::read(s, text);
  out = WipingBuffer(text);
  wipe_bytes(text.data(), text.capacity());
}

void Codec<WipingBuffer>::read(const ValueSource& s, WipingBuffer& out) {
  const Value& v = *s;
  if (!v.is_string()) fail(invalid_type(found(v), "a string"));
  out = WipingBuffer(v.as_string());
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
