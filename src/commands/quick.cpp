// The quick input window's commands.
#include <string>

#include "commands/bodies.hpp"
#include "host/desktop.hpp"
#include "records/json.hpp"

namespace sorvik::commands::bodies {

void quick_show(Args& a, Answer& out) {
  // The window in front at this moment, before anything else happens: the quick window gives
  // the focus back to it when it hides.
  host::Desktop* desktop = a.states().try_get<host::Desktop>();
  [[maybe_unused]] std::uint64_t previous =
      desktop && desktop->foreground_window ? desktop->foreground_window() : 0;
  out.unavailable();
}

void quick_hide(Args&, Answer& out) { out.unavailable(); }

void quick_config(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto shortcut = a.required<std::string>("shortcut");
  out.unavailable();
}

void quick_message(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto payload = a.required<json::Value>("payload");
  out.unavailable();
}

}  // namespace sorvik::commands::bodies
