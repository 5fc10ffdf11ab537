// The quick input window's commands.
#include <string>

#include "commands/bodies.hpp"
#include "records/json.hpp"

namespace sorvik::commands::bodies {

void quick_show(Args&, Answer& out) { out.unavailable(); }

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
