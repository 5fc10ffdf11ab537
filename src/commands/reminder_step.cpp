#include "commands/reminder_step.hpp"

#include <chrono>
#include <mutex>

#include "base/try.hpp"
#include "commands/notify.hpp"
#include "helper_windows/api.hpp"
#include "host/desktop.hpp"
#include "json/writer.hpp"
#include "schedule/local_time.hpp"
#include "sorvik/identity.hpp"
#include "storage/slot.hpp"

namespace sorvik::commands {

reminders::DueServices due_services(host::ManagedStates& states) {
  reminders::DueServices s;
  s.show_notice = [&states](const reminders::Notice& n) { return show_notice(states, n); };
  return s;
}

namespace {

// The popup's page is made when first needed: a reminder due within this many seconds has it
// loading now, so that it is ready to show the reminder.
constexpr std::time_t kPopupLead = 120;

}  // namespace

void reminder_step(host::Shell& shell, std::string_view minute, std::string_view soon) {
  host::ManagedStates& states = shell.states();
  host::Desktop* desktop = states.try_get<host::Desktop>();
  if (!desktop || !desktop->has_window || !desktop->has_window(identity::kMainLabel)) return;
  auto* slot = states.try_get<storage::StoreSlot>();
  if (!slot) return;
  std::unique_lock lock(slot->lock, std::try_to_lock);
  if (!lock.owns_lock() || slot->poisoned || !slot->store) return;
  Result<void> r;
  bool due_soon = false;
  try {
    reminders::DueServices services = due_services(states);
    r = storage::take_due_reminders(
        *slot->store, minute, [&](sqlite::Connection& c, std::string_view now) -> Result<std::optional<std::string>> {
          SORVIK_TRY(fired, reminders::fire_due_reminders(c, now, services));
          return fired->next_due;
        });
    const auto& next = slot->store->next_reminder;
    due_soon = !soon.empty() && next.kind == storage::NextReminder::Kind::at && next.at <= soon;
  } catch (...) {
    // Whatever the store was in the middle of is not to be trusted any more.
    slot->poisoned = true;
    return;
  }
  lock.unlock();
  if (due_soon) windows::prepare_popup(shell);
  if (r) return;
  std::string text;
  json::append_escaped(text, r.error());
  shell.emit_all("reminder-error", std::move(text));
}

void reminder_step(host::Shell& shell) {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  reminder_step(shell, schedule::local_moment(now), schedule::local_moment(now + kPopupLead));
}

}  // namespace sorvik::commands
