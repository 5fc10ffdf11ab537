// The reminder work of each tick, run on the event loop: it only tries the store slot's lock, so
// a storage request in progress makes it skip the tick.
#pragma once

#include <string_view>

#include "host/shell.hpp"
#include "reminders/due.hpp"

namespace sorvik::commands {

// The services of the real program for the firing: the notices of the desktop.
reminders::DueServices due_services(host::ManagedStates& states);

// The tick's step at `minute`: skips when the main window is not there, when the lock is busy
// or poisoned, or when no store is open; otherwise the store fires what is due on its own
// connection, skipping the database until its next-due time. A failure is told to every window
// as "reminder-error".
// `soon` (the local minute a little ahead, same form) has the popup prepared when a reminder is
// due by then; empty for none.
void reminder_step(host::Shell& shell, std::string_view minute, std::string_view soon = {});
// The same at the current local minute.
void reminder_step(host::Shell& shell);

}  // namespace sorvik::commands
