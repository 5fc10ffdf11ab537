// The data commands: the store and the calendars, for the main window only.
#include <string>

#include "commands/bodies.hpp"
#include "records/json.hpp"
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
  [[maybe_unused]] auto& slot = a.states().get<sorvik::storage::StoreSlot>();
  [[maybe_unused]] auto portable = a.required<bool>("portable");
  [[maybe_unused]] auto request = a.required<json::Value>("request");
  if (window.label != "main") return out.refuse(std::string(kNoDataAccess));
  out.unavailable();
}

}  // namespace sorvik::commands::bodies
