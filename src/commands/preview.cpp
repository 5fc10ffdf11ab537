// The reminder preview window's commands.
#include <string>

#include "commands/bodies.hpp"
#include "records/json.hpp"
#include "records/sounds.hpp"

namespace sorvik::commands::bodies {

void preview_send(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto sample = a.required<json::Value>("sample");
  [[maybe_unused]] auto tray = a.required<bool>("tray");
  out.unavailable();
}

void preview_open(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto action = a.required<json::Value>("action");
  out.unavailable();
}

void preview_ready(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  out.unavailable();
}

void preview_visible(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto visible = a.required<bool>("visible");
  [[maybe_unused]] auto sound = a.optional<bool>("sound");
  [[maybe_unused]] auto sounds = a.optional<Sounds>("sounds");
  [[maybe_unused]] auto kind = a.optional<std::string>("kind");
  [[maybe_unused]] auto tone = a.optional<Tone>("tone");
  [[maybe_unused]] auto fallback = a.optional<std::string>("fallback");
  out.unavailable();
}

}  // namespace sorvik::commands::bodies
