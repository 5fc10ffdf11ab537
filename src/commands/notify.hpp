// Telling the user: desktop notices with their sounds, and the banner path shared by the focus,
// calendar and reminder notices.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "host/states.hpp"
#include "json/json.hpp"
#include "reminders/due.hpp"
#include "reminders/tones.hpp"

namespace sorvik::commands {

inline constexpr std::string_view kNoticeRefused = "Linux не принял уведомление Sorvik";
inline constexpr std::string_view kNoNoticeAccess = "Нет доступа к уведомлениям";

// Starts the sound and returns at once; nothing where the desktop has no sound.
void play_choice(host::ManagedStates& states, const reminders::SoundChoice& choice);

// A desktop notice, then its sound. With the tone `system` the desktop's own notice sound plays
// instead of ours. Refused: kNoticeRefused, and nothing is played.
Result<void> show_tray_notice(host::ManagedStates& states, const std::string& title, const std::string& body,
                              const reminders::SoundChoice& choice);

// The main window's notices: a banner goes to the reminder popup when it takes it, everything
// else becomes a desktop notice.
Result<void> show_banner_or_tray_notice(host::ManagedStates& states, std::string_view window,
                                        const std::optional<json::Value>& banner, const std::string& title,
                                        const std::string& body, const reminders::SoundChoice& choice);

// A due reminder's notice: its mascot payload to the popup when it takes it, else the desktop
// notice.
Result<void> show_notice(host::ManagedStates& states, const reminders::Notice& notice);

}  // namespace sorvik::commands
