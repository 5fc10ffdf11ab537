// The focus timer's commands.
#include <cstdint>
#include <string>

#include "commands/bodies.hpp"
#include "helper_windows/api.hpp"
#include "host/time_cells.hpp"
#include "json/json.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::commands::bodies {

// The order of the takes shows in the refusals: window, then `phase`, then `snapshot`. A failed
// take throws, so nothing reaches the helper windows unless all three are valid.
void focus_sync(Args& a, Answer& out) {
  Window window = a.window();
  auto phase = a.required<std::uint8_t>("phase");
  auto snapshot = a.required<json::Value>("snapshot");
  out.done(windows::focus_sync(*a.shell(), window.label, phase, snapshot));
}

void focus_sleep(Args& a, Answer& out) { out.number(a.states().get<host::TimeCells>().last_suspend_at.load()); }

// A call from another window leaves the stored deadline as it was and still gets `null`.
void watch_focus(Args& a, Answer& out) {
  Window window = a.window();
  auto deadline = a.required<std::uint64_t>("deadline");
  // Only the main window runs the focus timer; a deadline of 0 cancels the watch.
  if (window.label == identity::kMainLabel) a.states().get<host::TimeCells>().focus_deadline.store(deadline);
  out.null();
}

void focus_control(Args& a, Answer& out) {
  Window window = a.window();
  auto action = a.required<std::string>("action");
  out.done(windows::focus_control(*a.shell(), window.label, action));
}

// While nothing has been synced the answer is a JSON `null`, not a refusal; `error()` is read only
// when the result holds no value.
void focus_snapshot(Args& a, Answer& out) {
  Window window = a.window();
  auto snapshot = windows::focus_snapshot(*a.shell(), window.label);
  if (snapshot) out.value(*snapshot);
  else out.refuse(snapshot.error());
}

}  // namespace sorvik::commands::bodies
