// Desktop notices through the session's notification service.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace sorvik::platform {

// The text as it fits a field of `field_units` UTF-16 units with its terminator: U+0000 left
// out, cut before the first character that would not fit together with the terminator, never
// inside a surrogate pair. So a field of 64 units keeps 63 units of text.
std::string fit_utf16_field(std::string_view utf8, std::size_t field_units);

// The body as notification markup: "&" and "<" as entities, so a text is shown as written.
std::string escape_notice_markup(std::string_view text);

inline constexpr std::size_t kNoticeTitleUnits = 64;
inline constexpr std::size_t kNoticeBodyUnits = 256;

struct DesktopNotice {
  std::string title;   // plain text
  std::string body;    // plain text; escaped here
  bool silent = true;  // asks the service not to play its own sound
};

// Hands the notice to the notification service and returns at once; the service is called
// from a thread of its own. False when no notification service is on the session bus.
bool send_desktop_notice(const DesktopNotice& notice);

}  // namespace sorvik::platform
