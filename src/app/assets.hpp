// The embedded front-end: a read-only table of Brotli streams keyed by absolute path, and how a
// request path of the asset scheme becomes a response.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace sorvik::app {

struct AssetEntry {
  std::string_view key;                  // "/index.html", "/assets/main-1a2b3c4d.js"
  std::span<const std::uint8_t> brotli;  // the stored stream
  std::size_t size;                      // bytes once decompressed
};

// Shared by the build-time generator and the lookup, so both place keys in the same slots.
constexpr std::uint64_t asset_hash(std::string_view key) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (char c : key) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ULL;
  }
  return h;
}

struct AssetTable {
  std::span<const AssetEntry> entries;
  // Open addressing with linear probing: a power-of-two number of slots, -1 for empty.
  std::span<const std::int32_t> slots;
  // "'sha256-<base64>'" of every script entry, sorted as text.
  std::span<const std::string_view> script_hashes;

  const AssetEntry* find(std::string_view key) const;
};

// The table compiled into the program (generated at build time from the built front-end).
const AssetTable& embedded_assets();

struct ServedAsset {
  std::string key;  // the entry that answered
  std::vector<std::uint8_t> bytes;
  std::string mime;
  std::optional<std::string> csp;  // the Content-Security-Policy header, HTML only
};

// Resolves a request path (the path part of the address; host and query play no part): one
// trailing "/" removed, percent-decoded as UTF-8, then the name, the name with ".html", the name
// with "/index.html" and at last "index.html" looked up in the table. Names are only ever table
// keys, never joined to a folder. The MIME type follows the name that was asked for: a missing
// script answered by the entry page is still a script, while a route without an extension is
// judged by what answered it.
Result<ServedAsset> serve_asset(const AssetTable& table, std::string_view path, std::string_view csp);

std::string percent_decode(std::string_view text);
Result<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> stream, std::size_t size);
// By the name's extension; other names are judged by their first bytes (an HTML page by its
// first tag).
std::string mime_type(std::string_view key, std::span<const std::uint8_t> bytes);

}  // namespace sorvik::app
