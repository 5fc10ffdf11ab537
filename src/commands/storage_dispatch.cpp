/*
 * Turns a decoded request into one store operation and its result into JSON text or an error
 * message. A request passes the window check, then the slot's lock; there it takes an answer
 * worked out early or runs through Run on the slot's store, which is opened if needed. The preload
 * fills those early answers through the same Run, so they match what a request would get. The slot
 * carries the shared state: the store, the early answers, and the asked and poisoned flags, and
 * both entry points touch it under its lock. Passwords are wiped once the request is done.
 */
#include "commands/storage_dispatch.hpp"

#include <algorithm>
#include <charconv>
#include <mutex>
#include <system_error>
#include <thread>

#include "base/try.hpp"
#include "json/writer.hpp"
#include "platform/core/data_folder.hpp"
#include "platform/core/open_folder.hpp"
#include "platform/core/program.hpp"
#include "records/status.hpp"
#include "sorvik/identity.hpp"
#include "storage/backups.hpp"
#include "storage/copies.hpp"
#include "storage/folder.hpp"
#include "storage/protection.hpp"
#include "storage/rotation.hpp"
#include "storage/store.hpp"

namespace sorvik::commands {

namespace fs = std::filesystem;

namespace {

using Outcome = Result<std::string>;

std::string null_text() { return "null"; }

// An operation with no value to return answers the JSON text null on success; a failure keeps its
// message.
Outcome answer_of(const Result<void>& r) {
  if (!r) return sorvik::unexpected(r.error());
  return null_text();
}

template <class T>
Outcome sorted(const Result<T>& r) {
  if (!r) return sorvik::unexpected(r.error());
  return json::write_sorted(*r);
}

// Freeing a large workspace takes milliseconds of the answer's way back; another thread does it.
void free_later(Workspace&& ws) {
  // The workspace is moved into the thread's closure. If no thread can be started, the closure is
  // destroyed here, so the memory is freed on this thread instead.
  try {
    std::thread([gone = std::move(ws)] {}).detach();
  } catch (const std::system_error&) {}
}

// Turns an absent password into a null pointer, the form in which the store functions take an
// optional one.
const WipingBuffer* ptr(const std::optional<WipingBuffer>& p) { return p ? &*p : nullptr; }

// The store of the slot, opened when the slot is empty.
Result<storage::Store*> slot_store(storage::StoreSlot& slot, const StorageServices& services) {
  if (slot.store) return &*slot.store;
  SORVIK_TRY(default_folder, services.default_folder());
  SORVIK_TRY(program_folder, services.program_folder());
  SORVIK_TRY(opened, storage::create_store(*default_folder, *program_folder));
  // Reached only when both folders and the opening succeeded. An earlier failure leaves the slot
  // empty, so the next request tries again.
  slot.store.emplace(std::move(*opened));
  return &*slot.store;
}

// One overload for each request variant: std::visit does not compile if one is missing. It holds
// references into the slot, so it is built for a single visit while the lock is held.
struct Run {
  storage::StoreSlot& slot;
  storage::Store& s;
  const StorageServices& services;

  Outcome operator()(request::Info&) { return sorted(storage::storage_info(s)); }
  Outcome operator()(request::Load&) {
    SORVIK_TRY(ws, storage::load_store(s));
    // With no stored workspace the flag becomes false.
    slot.close_to_tray = ws->has_value() && (*ws)->design.closeToTray;
    if (!ws->has_value()) return null_text();
    // The text has to be made before the workspace is moved away to be freed.
    std::string text = json::write_sorted(**ws);
    free_later(std::move(**ws));
    return text;
  }
  Outcome operator()(request::OpenFolder&) {
    if (!services.open_folder) return null_text();
    return answer_of(services.open_folder(s.active_folder));
  }
  Outcome operator()(request::Attachment& r) {
    SORVIK_TRY(content, storage::read_store_attachment(s, r.id));
    json::Writer w;
    // The content is written as a JSON string, so quotes and control characters in it are escaped.
    w.string(*content);
    return w.take();
  }
  Outcome operator()(request::Initialize& r) {
    auto done = storage::initialize_store(s, r.workspace);
    // The flag follows the workspace only once it is stored; a failed operation leaves the old
    // value.
    if (done) slot.close_to_tray = r.workspace.design.closeToTray;
    return answer_of(done);
  }
  Outcome operator()(request::Save& r) {
    auto done = storage::save_store(s, r.workspace);
    if (done) slot.close_to_tray = r.workspace.design.closeToTray;
    return answer_of(done);
  }
  Outcome operator()(request::Backup& r) { return answer_of(storage::backup_store(s, r.kind)); }
  Outcome operator()(request::Inspect& r) { return sorted(storage::inspect_copy(s, r.name, ptr(r.password))); }
  Outcome operator()(request::Restore& r) {
    SORVIK_TRY(ws, storage::restore_copy(s, r.name, ptr(r.password)));
    slot.close_to_tray = ws->design.closeToTray;
    return json::write_sorted(*ws);
  }
  // The two pointers select the change: no current password sets protection, no new one removes
  // it, and both together replace the password.
  Outcome operator()(request::Protect& r) { return answer_of(storage::change_protection(s, nullptr, &r.password)); }
  Outcome operator()(request::Unlock& r) { return answer_of(storage::unlock_store(s, r.password)); }
  Outcome operator()(request::ChangePassword& r) {
    // Without a list of copies the answer is null. With one, even an empty one, it is the number
    // that change_password returns.
    if (!r.copies) return answer_of(storage::change_protection(s, &r.current, &r.password));
    SORVIK_TRY(n, storage::change_password(s, r.current, r.password, *r.copies, services.progress));
    // A 64-bit integer takes at most 20 characters, so to_chars has room enough.
    char buf[24];
    return std::string(buf, std::to_chars(buf, buf + sizeof buf, *n).ptr);
  }
  Outcome operator()(request::DisableEncryption& r) {
    return answer_of(storage::change_protection(s, &r.current, nullptr));
  }
  Outcome operator()(request::Switch& r) {
    // Gets slot.store itself rather than s. s refers to what the slot held before, so it is not
    // used after this call.
    SORVIK_TRY(ws, storage::switch_store(slot.store, r.existing, r.copy, ptr(r.password)));
    slot.close_to_tray = ws->design.closeToTray;
    return json::write_sorted(*ws);
  }
};

// The passwords of a request, wiped when the request ends.
void wipe_passwords(StorageRequest& request) {
  std::visit(
      [](auto& r) {
        using R = std::remove_cvref_t<decltype(r)>;
        // Variants without such a field are skipped at compile time. The field is either a plain
        // buffer or an optional one, hence the two branches.
        if constexpr (requires { r.password; }) {
          if constexpr (std::is_same_v<decltype(r.password), WipingBuffer>) r.password.wipe();
          else if (r.password) r.password->wipe();
        }
        if constexpr (requires { r.current; }) r.current.wipe();
        if constexpr (std::is_same_v<R, request::ChangePassword>) {
          if (r.copies) wipe_all(*r.copies);
        }
      },
      request);
}

}  // namespace

StorageServices system_storage_services() {
  StorageServices s;
  s.default_folder = [] { return platform::default_data_folder(); };
  s.program_folder = []() -> Result<fs::path> {
    SORVIK_TRY(program, platform::program_path());
    return platform::program_folder(*program, storage::texts::no_program_folder);
  };
  s.open_folder = [](const fs::path& folder) { return platform::open_folder(folder); };
  return s;
}

Result<std::string> handle_storage_request(std::string_view label, storage::StoreSlot& slot, StorageRequest request,
                                           const StorageServices& services) {
  if (label != identity::kMainLabel) {
    wipe_passwords(request);
    return failure(kNoDataAccess);
  }
  const std::size_t tag = request.index();
  // This message stands if nothing below replaces it, which is the case of a poisoned slot with no
  // early answer.
  Outcome outcome = failure(kRestartSorvik);
  {
    std::lock_guard hold(slot.lock);
    // Set before anything can fail, so that a preload that gets the lock later does nothing.
    slot.asked = true;
    // Early answers are matched by variant index: Info is 0 and Load is 1. Each is removed when
    // used, so a second Load reads the store again.
    auto early = std::find_if(slot.early.begin(), slot.early.end(), [&](const auto& e) { return e.first == tag; });
    if (early != slot.early.end()) {
      outcome = std::move(early->second);
      slot.early.erase(early);
    } else if (!slot.poisoned) {
      // This request may change the data, for example a Save that comes before the first Load, so
      // answers worked out earlier are dropped.
      slot.early.clear();
      try {
        auto s = slot_store(slot, services);
        if (!s) outcome = sorvik::unexpected(s.error());
        else outcome = std::visit(Run{slot, **s, services}, request);
      } catch (...) {
        slot.poisoned = true;
        wipe_passwords(request);
        throw;
      }
    }
  }
  wipe_passwords(request);
  // A failed Info, Load or Initialize: the start-up of the page went wrong, so show it.
  const bool startup = std::holds_alternative<request::Info>(request) ||
                       std::holds_alternative<request::Load>(request) ||
                       std::holds_alternative<request::Initialize>(request);
  // Runs after the lock is released, and also for a failure that was kept as an early answer.
  if (!outcome && startup && services.show_main) services.show_main();
  return outcome;
}

void preload_storage(storage::StoreSlot& slot, const StorageServices& services) {
  std::lock_guard hold(slot.lock);
  if (slot.asked || slot.poisoned || slot.store) return;
  try {
    // A store that cannot be opened is left to the first request, which tries again and says why.
    auto s = slot_store(slot, services);
    if (!s) return;
    StorageRequest info = request::Info{};
    // A failed outcome is kept as well and given to the request as its answer.
    slot.early.emplace_back(info.index(), std::visit(Run{slot, **s, services}, info));
    StorageRequest load = request::Load{};
    slot.early.emplace_back(load.index(), std::visit(Run{slot, **s, services}, load));
  } catch (...) {
    // The exception stops here: one that left the function of a std::thread would end the process.
    // Later requests get the restart message.
    slot.early.clear();
    slot.poisoned = true;
  }
}

}  // namespace sorvik::commands
