// Base64 (RFC 4648, standard alphabet, "=" padding). Decoding is canonical: the padding must be
// there and the bits under it zero, so each text has one meaning.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"

namespace sorvik {

std::string base64_encode(std::span<const std::uint8_t> bytes);
inline std::string base64_encode(const std::vector<std::uint8_t>& bytes) {
  return base64_encode(std::span<const std::uint8_t>(bytes));
}
// The length of the encoding of n bytes.
constexpr std::size_t base64_length(std::size_t n) { return (n + 2) / 3 * 4; }

// The value of a digit of the standard alphabet; -1 for any other character.
constexpr int base64_digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

namespace base64_detail {
std::string length_error(std::size_t size);
std::string digit_error(std::size_t at);
std::string last_digit_error(std::size_t at);
}  // namespace base64_detail

// Decodes canonically, handing each byte to `put(std::uint8_t)` as it comes, for checks that
// look at the bytes without keeping them; the message says where the text went wrong.
template <class Put>
Result<void> base64_decode_each(std::string_view text, Put&& put) {
  if (text.size() % 4 != 0) return sorvik::unexpected(base64_detail::length_error(text.size()));
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    if (last && text[i + 3] == '=') pad = text[i + 2] == '=' ? 2 : 1;
    std::uint32_t n = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = k >= 4 - pad ? 0 : base64_digit(text[i + k]);
      if (d < 0) return sorvik::unexpected(base64_detail::digit_error(i + k));
      n = (n << 6) | static_cast<std::uint32_t>(d);
    }
    // The bits under the padding must be zero, so that each text has one meaning.
    if ((pad == 1 && (n & 0xFF) != 0) || (pad == 2 && (n & 0xFFFF) != 0))
      return sorvik::unexpected(base64_detail::last_digit_error(i + 3 - pad));
    put(static_cast<std::uint8_t>(n >> 16));
    if (pad < 2) put(static_cast<std::uint8_t>(n >> 8));
    if (pad < 1) put(static_cast<std::uint8_t>(n));
  }
  return {};
}

// The bytes, or a message that says where the text went wrong.
Result<std::vector<std::uint8_t>> base64_decode_checked(std::string_view text);
// None unless the text is whole padded Base64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace sorvik
