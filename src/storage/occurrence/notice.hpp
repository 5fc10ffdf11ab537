// Showing one due reminder: in the reminder popup when it takes it, else as a system notice.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/result.hpp"

namespace sorvik::storage {

struct ReminderNotice {
  std::string title;
  std::string text;
  std::string options;               // the system notice's options, as JSON text
  std::optional<std::string> popup;  // the popup's payload, as JSON text
};

using ShowPopup = std::function<Result<void>(const std::string& payload)>;
using ShowNotification =
    std::function<Result<void>(const std::string& title, const std::string& text, const std::string& options)>;

// The popup's refusal is dropped; the system notice's result is the answer.
Result<void> deliver_reminder_notice(const ReminderNotice& notice, const ShowPopup& show_popup,
                                     const ShowNotification& show_notification);

}  // namespace sorvik::storage
