// The data commands: the store and the calendars, for the main window only.
#include <charconv>
#include <string>

#include "commands/bodies.hpp"
#include "commands/calendar_folder.hpp"
#include "commands/storage_dispatch.hpp"
#include "commands/storage_request.hpp"
#include "host/windows.hpp"
#include "json/json.hpp"
#include "reminders/calendar/checks.hpp"
#include "reminders/calendar/request.hpp"
#include "reminders/calendar/store.hpp"
#include "sorvik/identity.hpp"
#include "storage/slot.hpp"

namespace sorvik::commands::bodies {

void storage(Args& a, Answer& out) {
  Window window = a.window();
  auto& slot = a.states().get<sorvik::storage::StoreSlot>();
  // The request is decoded in place, not copied, so that its password texts can be wiped in the
  // payload itself once they are in wiping buffers.
  const auto* payload = std::get_if<json::Value>(&a.body());
  const json::Value* found = payload != nullptr && payload->is_object() ? payload->find("request") : nullptr;
  if (found == nullptr) {
    (void)a.required<json::Value>("request");  // refuses with the shell's text
    return out.refuse(invalid_args("request", a.command(), missing_key(a.command(), "request")));
  }
  auto request = read_storage_request(const_cast<json::Value&>(*found));
  if (!request) return out.refuse(invalid_args("request", a.command(), request.error()));

  StorageServices services = system_storage_services();
  host::Shell* shell = a.shell();
  services.progress = [shell](std::uint64_t done, std::uint64_t total) {
    std::string payload_text = "[" + std::to_string(done) + "," + std::to_string(total) + "]";
    shell->post_to_main([shell, payload_text] { shell->emit(identity::kMainLabel, "backup-progress", payload_text); });
  };
  services.show_main = [shell] {
    shell->post_to_main([shell] {
      if (host::Windows* windows = shell->windows()) windows->show(identity::kMainLabel);
    });
  };
  auto result = handle_storage_request(window.label, slot, std::move(*request), services);
  if (!result) return out.refuse(std::move(result).error());
  out.json_text(std::move(*result));
}

void calendars(Args& a, Answer& out) {
  Window window = a.window();
  auto& slot = a.states().get<sorvik::storage::StoreSlot>();
  auto portable = a.required<bool>("portable");
  auto request = a.required<calendar::Request>("request");
  if (window.label != identity::kMainLabel) return out.refuse(std::string(kNoDataAccess));
  // The slot's lock is held only while the folder is copied; the request runs without it, so
  // several may run at once (this body is already on a worker thread).
  auto folder = calendar_folder(slot, portable);
  if (!folder) return out.refuse(std::string(calendar::kUnavailable));
  auto answer = calendar::run_calendar_request(*folder, std::move(request));
  if (!answer) return out.refuse(std::move(answer.error()));
  out.value(*answer);
}

}  // namespace sorvik::commands::bodies
