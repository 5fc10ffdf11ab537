// Carrying out one storage request under the store slot's mutex: the main window only, the
// store opened on the first request, one store operation per variant, the answer as JSON text.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "base/result.hpp"
#include "commands/storage_request.hpp"
#include "storage/slot.hpp"

namespace sorvik::commands {

inline constexpr std::string_view kNoDataAccess = "Нет доступа к данным";
inline constexpr std::string_view kRestartSorvik = "Перезапустите Sorvik";

// Whether closing the main window hides it to the tray: the `closeToTray` of the workspace last
// loaded, restored, switched to, created or saved. Read by the main window's close handling.
std::atomic<bool>& close_to_tray_switch();

// What the dispatcher needs from around it; each has a working default for the real program.
struct StorageServices {
  std::function<Result<std::filesystem::path>()> default_folder;
  std::function<Result<std::filesystem::path>()> program_folder;
  std::function<Result<void>(const std::filesystem::path&)> open_folder;
  // [done, total] of a password change; delivered to the main window as "backup-progress".
  std::function<void(std::uint64_t, std::uint64_t)> progress;
  // Brings the main window into view after a failed start-up request.
  std::function<void()> show_main;
};

// The services of the real program: XDG data folder, the running program's folder, the desktop's
// file manager. `progress` and `show_main` stay empty.
StorageServices system_storage_services();

// JSON text of the answer, or the message. An unexpected fault inside marks the slot poisoned
// and is passed on.
Result<std::string> handle_storage_request(std::string_view label, storage::StoreSlot& slot, StorageRequest request,
                                           const StorageServices& services);

// Works out, before the page asks, what the page's first two requests (Info, then Load) will
// answer: run at process start on a thread of its own, so the page's first request finds the
// store open and read. Does nothing once a request has come.
void preload_storage(storage::StoreSlot& slot, const StorageServices& services);

}  // namespace sorvik::commands
