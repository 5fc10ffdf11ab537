// Base64 (RFC 4648, standard alphabet, padded) for the binary bodies and replies of the runner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::invoke {

std::string base64_encode(const std::vector<std::uint8_t>& bytes);
// None unless the text is whole padded Base64.
std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text);

}  // namespace sorvik::invoke
