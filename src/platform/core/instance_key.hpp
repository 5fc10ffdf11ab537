// The instance key: which installed copy of the program this is, derived from its folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sorvik::platform {

// Bytes as UTF-8, each ill-formed sequence replaced by U+FFFD (the maximal-subpart rule).
std::string lossy_utf8(std::string_view bytes);

// Full Unicode lower-casing, the same in every locale.
std::string lower_case(std::string_view utf8);

// The key of a program folder: SipHash-1-3 under (0, 0) of the lower-cased UTF-8 path followed by
// one byte 0xFF; never 0.
std::uint64_t instance_key_for(std::string_view folder);

// The key of the running program: from the folder of its canonical path.
Result<std::uint64_t> instance_key();

// The key in lower-case hexadecimal without leading zeros (255 gives "ff").
std::string key_suffix(std::uint64_t key);

}  // namespace sorvik::platform
