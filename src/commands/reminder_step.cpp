#include "commands/reminder_step.hpp"

#include <chrono>
#include <mutex>

#include "commands/notify.hpp"
#include "host/desktop.hpp"
#include "records/writer.hpp"
#include "storage/occurrence/occurrence.hpp"
#include "storage/open.hpp"
#include "storage/queries.hpp"
#include "storage/slot.hpp"

namespace sorvik::commands {

ReminderWork::ReminderWork()
    : checker([](const std::string& path, const WipingBuffer* password) {
        return storage::open_workspace_db(path, true, password);
      }) {}

reminders::DueServices due_services(host::ManagedStates& states) {
  reminders::DueServices s;
  s.next_occurrence = [](const Recurrence& rule, std::string_view at,
                         std::string_view minute) -> Result<std::optional<std::string>> {
    auto o = storage::next_occurrence(rule, at, minute);
    if (!o) return unexpected(o.error());
    return o->next;
  };
  s.in_quiet_hours = [](std::string_view minute, const Alerts& alerts) {
    return storage::in_quiet_hours(minute, alerts);
  };
  s.show_notice = [&states](const reminders::Notice& n) { return show_notice(states, n); };
  return s;
}

void check_store_reminders(host::Shell& shell, reminders::ReminderChecker& checker, const reminders::StoreView& view,
                           std::string_view minute) {
  auto r = checker.check(view, minute, due_services(shell.states()));
  if (r) return;
  std::string text;
  json::append_escaped(text, r.error());
  shell.emit_all("reminder-error", std::move(text));
}

void reminder_step(host::Shell& shell) {
  host::ManagedStates& states = shell.states();
  host::Desktop* desktop = states.try_get<host::Desktop>();
  if (!desktop || !desktop->has_window || !desktop->has_window("main")) return;
  auto* slot = states.try_get<storage::StoreSlot>();
  auto* work = states.try_get<ReminderWork>();
  if (!slot || !work) return;
  std::unique_lock lock(slot->lock, std::try_to_lock);
  if (!lock.owns_lock() || slot->poisoned || !slot->store || !work->view) return;
  try {
    auto view = work->view(*slot->store);
    if (!view) return;
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    check_store_reminders(shell, work->checker, *view, reminders::local_minute(seconds.count()));
  } catch (...) {
    // Whatever the store was in the middle of is not to be trusted any more.
    slot->poisoned = true;
  }
}

}  // namespace sorvik::commands
