// The reminder work of each tick, run on the event loop: it only tries the store slot's lock, so
// a storage request in progress makes it skip the tick.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include "base/result.hpp"
#include "host/shell.hpp"
#include "reminders/check.hpp"

namespace sorvik::storage {
struct Store;
}

namespace sorvik::commands {

// A managed state: the check's cache and connection, kept from tick to tick.
struct ReminderWork {
  ReminderWork();
  reminders::ReminderChecker checker;
  // What the open store tells of itself for the check; the step does nothing while this is
  // empty or gives none.
  std::function<std::optional<reminders::StoreView>(storage::Store&)> view;
};

// The services of the real program for the check: the repeat rules, the quiet hours and the
// notices of the desktop.
reminders::DueServices due_services(host::ManagedStates& states);

// One check with the store's view; a failure is told to every window as "reminder-error".
void check_store_reminders(host::Shell& shell, reminders::ReminderChecker& checker, const reminders::StoreView& view,
                           std::string_view minute);

// The tick's step: skips when the main window is not there, when the lock is busy or poisoned,
// or when no store is open.
void reminder_step(host::Shell& shell);

}  // namespace sorvik::commands
