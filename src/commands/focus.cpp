// The focus timer's commands.
#include <cstdint>
#include <string>

#include "commands/bodies.hpp"
#include "host/time_cells.hpp"
#include "records/json.hpp"

namespace sorvik::commands::bodies {

void focus_sync(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto phase = a.required<std::uint8_t>("phase");
  [[maybe_unused]] auto snapshot = a.required<json::Value>("snapshot");
  out.unavailable();
}

void focus_sleep(Args& a, Answer& out) { out.number(a.states().get<host::TimeCells>().last_suspend_at.load()); }

void watch_focus(Args& a, Answer& out) {
  Window window = a.window();
  auto deadline = a.required<std::uint64_t>("deadline");
  // Only the main window runs the focus timer; a deadline of 0 cancels the watch.
  if (window.label == "main") a.states().get<host::TimeCells>().focus_deadline.store(deadline);
  out.null();
}

void focus_control(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  [[maybe_unused]] auto action = a.required<std::string>("action");
  out.unavailable();
}

void focus_snapshot(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  out.unavailable();
}

}  // namespace sorvik::commands::bodies
