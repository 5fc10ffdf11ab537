// SipHash with a chosen number of compression and finalisation rounds.
#pragma once

#include <cstdint>
#include <span>

namespace sorvik::platform {

std::uint64_t siphash(std::span<const std::uint8_t> data, std::uint64_t k0, std::uint64_t k1, int compression_rounds,
                      int finalisation_rounds);

// SipHash-1-3, the variant the instance key uses.
inline std::uint64_t siphash13(std::span<const std::uint8_t> data, std::uint64_t k0 = 0, std::uint64_t k1 = 0) {
  return siphash(data, k0, k1, 1, 3);
}

}  // namespace sorvik::platform
