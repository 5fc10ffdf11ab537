// The screenshot commands.
#include <string>

#include "commands/bodies.hpp"
#include "records/json.hpp"

namespace sorvik::commands::bodies {

void shot_copy(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] const host::Payload& body = a.body();
  out.unavailable();
}

void shot_save(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] const host::Payload& body = a.body();
  out.unavailable();
}

void shot_start(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto mode = a.required<std::string>("mode");
  out.unavailable();
}

void shot_frame(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  out.unavailable();
}

void shot_config(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto shortcut = a.required<std::string>("shortcut");
  out.unavailable();
}

void shot_present(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto pin = a.optional<Quad>("pin");
  out.unavailable();
}

void shot_message(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto target = a.required<std::string>("target");
  [[maybe_unused]] auto payload = a.required<json::Value>("payload");
  out.unavailable();
}

}  // namespace sorvik::commands::bodies
