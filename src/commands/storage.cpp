// The data commands: the store and the calendars, for the main window only.
#include <string>

#include "commands/bodies.hpp"
#include "commands/calendar_folder.hpp"
#include "records/json.hpp"
#include "reminders/calendar/checks.hpp"
#include "reminders/calendar/request.hpp"
#include "reminders/calendar/store.hpp"
#include "storage/slot.hpp"

namespace sorvik::commands::bodies {
namespace {

constexpr std::string_view kNoDataAccess = "Нет доступа к данным";

}  // namespace

void storage(Args& a, Answer& out) {
  Window window = a.window();
  [[maybe_unused]] auto& slot = a.states().get<sorvik::storage::StoreSlot>();
  [[maybe_unused]] auto request = a.required<json::Value>("request");
  if (window.label != "main") return out.refuse(std::string(kNoDataAccess));
  out.unavailable();
}

void calendars(Args& a, Answer& out) {
  Window window = a.window();
  auto& slot = a.states().get<sorvik::storage::StoreSlot>();
  auto portable = a.required<bool>("portable");
  auto request = a.required<calendar::Request>("request");
  if (window.label != "main") return out.refuse(std::string(kNoDataAccess));
  // The slot's lock is held only while the folder is copied; the request runs without it, so
  // several may run at once (this body is already on a worker thread).
  auto folder = calendar_folder(slot, portable);
  if (!folder) return out.refuse(std::string(calendar::kUnavailable));
  auto answer = calendar::run_calendar_request(*folder, std::move(request));
  if (!answer) return out.refuse(std::move(answer.error()));
  out.value(*answer);
}

}  // namespace sorvik::commands::bodies
