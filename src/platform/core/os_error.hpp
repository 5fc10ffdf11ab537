// Operating-system failures as the user sees them: the system's message and its number.
#pragma once

#include <string>

namespace sorvik::platform {

// "No such file or directory (os error 2)".
std::string os_error_text(int code);

// The same for the current errno.
std::string last_os_error();

}  // namespace sorvik::platform
