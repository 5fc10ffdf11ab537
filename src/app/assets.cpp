/*
 * Turns a request path into the bytes, MIME type and policy header of a response. serve_asset
 * decodes the path, probes the hash table under up to four keys and has the found stream unpacked
 * by brotli_decompress. mime_type then looks at the plain bytes, so decompression has to come
 * first. Nothing is cached: each call unpacks its entry again and returns bytes the caller owns.
 */
#include "app/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <cstring>

#include "platform/core/instance_key.hpp"

namespace sorvik::app {

const AssetEntry* AssetTable::find(std::string_view key) const {
  if (slots.empty()) return nullptr;
  const std::size_t mask = slots.size() - 1;
  // The mask replaces a modulo only because the slot count is a power of two: with 8 slots, a hash
  // ending in binary 111 starts at slot 7 and the next probe wraps to 0. Counting with n ends the
  // walk even when no slot is empty.
  for (std::size_t i = asset_hash(key) & mask, n = 0; n < slots.size(); i = (i + 1) & mask, ++n) {
    std::int32_t at = slots[i];
    // Insertion would have used this empty slot for the key, so no later slot can hold it.
    if (at < 0) return nullptr;
    if (entries[static_cast<std::size_t>(at)].key == key) return &entries[static_cast<std::size_t>(at)];
  }
  return nullptr;
}

std::string percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must be present: "%41" passes with 2 < 3 and gives 4 * 16 + 1 = 65, "A", while
    // "%4" is copied as it stands.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  // Repair has to wait for the whole text, since one character may be spread over several escapes.
  return platform::lossy_utf8(out);
}

Result<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream, std::size_t size) {
  // The buffer has exactly the recorded size. A stream that holds more fails to decode into it,
  // and one that holds less fails the comparison with got.
  std::vector<std::uint8_t> out(size);
  std::size_t got = size;
  if (BrotliDecoderDecompress(stream.size(), stream.data(), &got, out.data()) != BROTLI_DECODER_RESULT_SUCCESS ||
      got != size)
    return sorvik::unexpected(std::string("the stored asset is damaged"));
  return out;
}

namespace {

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

bool starts_with_bytes(std::span<const std::uint8_t> bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// An HTML document by its first tag, as browsers sniff one: leading white space skipped, the tag
// name in any case, followed by a space or ">" (or "<!--" by anything).
bool looks_like_html(std::span<const std::uint8_t> bytes) {
  std::size_t i = 0;
  while (i < bytes.size() &&
         (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r' || bytes[i] == '\f'))
    ++i;
  static constexpr std::string_view tags[] = {
      "<!doctype html", "<html", "<head",  "<script", "<iframe", "<h1",   "<div", "<font",
      "<table",         "<a",    "<style", "<title",  "<b",      "<body", "<br",  "<p"};
  auto lower = [](std::uint8_t c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); };
  for (std::string_view tag : tags) {
    // One byte more than the tag is needed, because the byte after it is read as next.
    if (bytes.size() - i <= tag.size()) continue;
    bool same = true;
    for (std::size_t k = 0; k < tag.size() && same; ++k) same = lower(bytes[i + k]) == tag[k];
    const std::uint8_t next = bytes[i + tag.size()];
    if (same && (next == ' ' || next == '>')) return true;
  }
  static constexpr std::string_view comment = "<!--";
  return bytes.size() - i >= comment.size() && std::memcmp(bytes.data() + i, comment.data(), comment.size()) == 0;
}

}  // namespace

std::string mime_type(std::string_view key, std::span<const std::uint8_t> bytes) {
  struct Known {
    std::string_view ext, mime;
  };
  static constexpr Known known[] = {
      {".html", "text/html"},        {".js", "text/javascript"}, {".mjs", "text/javascript"},
      {".css", "text/css"},          {".svg", "image/svg+xml"},  {".json", "application/json"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},     {".jpeg", "image/jpeg"},
      {".webp", "image/webp"},       {".ico", "image/x-icon"},   {".woff2", "font/woff2"},
      {".wasm", "application/wasm"}, {".wav", "audio/wav"},      {".mp3", "audio/mpeg"},
      {".txt", "text/plain"},
  };
  auto slash = key.rfind('/');
  std::string_view base = slash == std::string_view::npos ? key : key.substr(slash + 1);
  // The comparison is case-sensitive, so "a.PNG" falls through to the byte checks below.
  for (const auto& k : known)
    if (ends_with(base, k.ext)) return std::string(k.mime);
  if (starts_with_bytes(bytes, "\x89PNG\r\n\x1a\n")) return "image/png";
  if (starts_with_bytes(bytes, "\xFF\xD8\xFF")) return "image/jpeg";
  if (starts_with_bytes(bytes, "GIF87a") || starts_with_bytes(bytes, "GIF89a")) return "image/gif";
  // RIFF is a container for several formats; bytes 8 to 11 name the one inside, hence the minimum
  // of 12.
  if (starts_with_bytes(bytes, "RIFF") && bytes.size() >= 12 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
    return "image/webp";
  if (starts_with_bytes(bytes, "wOF2")) return "font/woff2";
  if (looks_like_html(bytes)) return "text/html";
  return "application/octet-stream";
}

Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view path, std::string_view csp) {
  if (!path.empty() && path.back() == '/') path.remove_suffix(1);
  std::string name = percent_decode(path);
  if (name.empty()) name = "index.html";
  else if (name.front() == '/') name.erase(0, 1);

  std::string key = "/" + name;
  const AssetEntry* entry = table.find(key);
  if (entry == nullptr) entry = table.find(key + ".html");
  if (entry == nullptr) entry = table.find(key + "/index.html");
  if (entry == nullptr) entry = table.find("/index.html");
  if (entry == nullptr) return sorvik::unexpected("asset not found: " + name);

  auto bytes = brotli_decompress(entry->brotli, entry->size);
  if (!bytes) return sorvik::unexpected(bytes.error() + ": " + std::string(entry->key));
  ServedAsset out;
  out.key = std::string(entry->key);
  out.mime = mime_type(name, *bytes);
  // The policy follows the entry that answered, not the MIME type, so a missing script answered by
  // the entry page carries it too.
  if (ends_with(entry->key, ".html")) out.csp = std::string(csp);
  out.bytes = std::move(*bytes);
  return out;
}

}  // namespace sorvik::app
