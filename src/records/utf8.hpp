// UTF-8 validation of string contents read from stored text.
#pragma once

#include <cstddef>

namespace sorvik::json {

bool valid_utf8(const char* data, std::size_t size);
// The plain byte-by-byte check; the reference for the vector one.
bool valid_utf8_scalar(const char* data, std::size_t size);

}  // namespace sorvik::json
