// Start with the system, and links opened outside the program.
#include <string>

#include "commands/bodies.hpp"

namespace sorvik::commands::bodies {

void set_startup(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto mode = a.required<std::string>("mode");
  [[maybe_unused]] auto expected = a.required<std::string>("expected");
  out.unavailable();
}

void open_note_link(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto url = a.required<std::string>("url");
  out.unavailable();
}

void startup_status(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  out.unavailable();
}

}  // namespace sorvik::commands::bodies
