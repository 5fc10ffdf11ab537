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

// The bytes, or a message that says where the text went wrong.
Result<std::vector<std::uint8_t>> base64_decode_checked(std::string_view text);
// None unless the text is whole padded Base64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace sorvik
