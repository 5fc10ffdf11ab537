// The quick input window's commands.
#include <string>

#include "commands/bodies.hpp"
#include "helper_windows/api.hpp"
#include "host/desktop.hpp"
#include "json/json.hpp"

namespace sorvik::commands::bodies {

void quick_show(Args& a, Answer& out) {
  // The window in front at this moment, before anything else happens: the quick window gives
  // the focus back to it when it hides.
  const std::uint64_t previous = windows::foreground_window(*a.shell());
  windows::show_quick_window(*a.shell(), previous);
  out.null();
}

void quick_hide(Args& a, Answer& out) {
  windows::hide_quick_window(*a.shell());
  out.null();
}

void quick_config(Args& a, Answer& out) {
  Window window = a.window();
  auto shortcut = a.required<std::string>("shortcut");
  out.done(windows::quick_config(*a.shell(), window.label, shortcut));
}

void quick_message(Args& a, Answer& out) {
  Window window = a.window();
  auto payload = a.required<json::Value>("payload");
  out.done(windows::quick_message(*a.shell(), window.label, payload));
}

}  // namespace sorvik::commands::bodies
