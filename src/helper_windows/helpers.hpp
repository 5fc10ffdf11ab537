// What the helper windows share inside this folder.
#pragma once

#include <string>
#include <string_view>

#include "helper_windows/api.hpp"
#include "host/shell.hpp"
#include "host/states.hpp"

namespace sorvik::windows {

inline Helpers& helpers(host::Shell& shell) { return shell.states().get<Helpers>(); }

// An event to a window; a loop that has gone is the one failure the shell reports.
inline Result<void> send(host::Shell& shell, std::string_view label, std::string_view event, std::string json) {
  if (!shell.emit(label, event, std::move(json)))
    return unexpected(std::string("Не удалось отправить событие ") + std::string(event));
  return {};
}

inline bool window_exists(host::Shell& shell, std::string_view label) {
  host::Windows* w = shell.windows();
  return w != nullptr && w->exists(label);
}

// The windows without their start-up handlers: also made again after their page process ended.
bool make_focus_mini_window(host::Shell& shell);
bool make_quick_window(host::Shell& shell);
bool make_preview_window(host::Shell& shell);

}  // namespace sorvik::windows
