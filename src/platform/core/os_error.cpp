#include "platform/core/os_error.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>

namespace sorvik::platform {

std::string os_error_text(int code) {
  char buf[256];
  // The GNU form answers a pointer that may or may not be `buf`.
  const char* text = ::strerror_r(code, buf, sizeof buf);
  char digits[16];
  auto end = std::to_chars(digits, digits + sizeof digits, code).ptr;
  std::string out = text;
  out += " (os error ";
  out.append(digits, end);
  out += ')';
  return out;
}

std::string last_os_error() { return os_error_text(errno); }

}  // namespace sorvik::platform
