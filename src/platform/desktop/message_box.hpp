// The system message box of start-up failures.
#pragma once

#include <string_view>

namespace sorvik::platform {

// An error box with no owner window, waiting until it is closed. The text also goes to the
// standard error stream, which is all there is when no display can be opened.
void show_error_box(std::string_view title, std::string_view text);

}  // namespace sorvik::platform
