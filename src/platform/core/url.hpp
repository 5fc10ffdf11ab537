// Web addresses parsed as browsers do (the WHATWG URL rules for the special schemes http, https,
// ws, wss, ftp and file), so that what we check is what a browser would open.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace sorvik::platform {

struct Url {
  std::string scheme;    // lower case, without ":" ("https")
  std::string username;  // percent-encoded as serialised
  std::string password;
  std::string host;                   // serialised host: ASCII domain (IDNA), IPv4 dotted, or "[v6]"
  bool has_host = false;              // "mailto:x" has none; "file:///x" has the empty one
  std::optional<std::uint16_t> port;  // none when absent or the scheme's default
  std::string path;  // serialised path, begins with "/" for special schemes; opaque ("x" of "mailto:x") else
  std::optional<std::string> query;     // without "?"
  std::optional<std::string> fragment;  // without "#"
  std::string href;                     // the whole serialised form
};

// None when the input does not parse as an absolute address (no base URL is used). Other
// schemes parse too, by the same rules, so a caller can tell "not a web address" from "no address".
std::optional<Url> parse_url(std::string_view input);

}  // namespace sorvik::platform
