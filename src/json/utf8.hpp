// UTF-8 validation of string contents read from stored text.
#pragma once

#include <cstddef>

namespace sorvik::json {

// Finds the end of a plain run of string text (a quote, a backslash, a control character or the
// end) and checks the UTF-8 of the run on the way; `valid` turns false when it is broken.
const char* scan_checked(const char* p, const char* end, bool& valid);
// The 16-byte and the byte-by-byte forms, for tests to hold against each other.
const char* scan_checked_narrow(const char* p, const char* end, bool& valid);
const char* scan_checked_plain(const char* p, const char* end, bool& valid);
// The plain byte-by-byte check; the reference for the vector one.
bool valid_utf8_scalar(const char* data, std::size_t size);

}  // namespace sorvik::json
