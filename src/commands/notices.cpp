// Notices, sounds and the tray.
#include <string>

#include "commands/bodies.hpp"
#include "records/json.hpp"
#include "records/sounds.hpp"

namespace sorvik::commands::bodies {

void listen_sound(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto sounds = a.required<Sounds>("sounds");
  [[maybe_unused]] auto tone = a.required<Tone>("tone");
  out.unavailable();
}

void hide_to_tray(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  out.unavailable();
}

void care_available(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto inside = a.required<bool>("inside");
  out.unavailable();
}

void focus_finished(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto banner = a.optional<json::Value>("banner");
  [[maybe_unused]] auto body = a.required<std::string>("body");
  [[maybe_unused]] auto sound = a.required<bool>("sound");
  [[maybe_unused]] auto sounds = a.optional<Sounds>("sounds");
  out.unavailable();
}

void calendar_notice(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto banner = a.optional<json::Value>("banner");
  [[maybe_unused]] auto body = a.required<std::string>("body");
  [[maybe_unused]] auto sound = a.required<bool>("sound");
  [[maybe_unused]] auto sounds = a.optional<Sounds>("sounds");
  [[maybe_unused]] auto tone = a.optional<Tone>("tone");
  out.unavailable();
}

void test_notification(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto sound = a.optional<bool>("sound");
  [[maybe_unused]] auto sounds = a.optional<Sounds>("sounds");
  out.unavailable();
}

}  // namespace sorvik::commands::bodies
