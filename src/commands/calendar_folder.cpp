#include "commands/calendar_folder.hpp"

#include <mutex>

// The store's own header comes with the store; until then no store can be in the slot.
#if __has_include("storage/store.hpp")
#include "storage/store.hpp"
#define SORVIK_HAVE_STORE 1
#endif

namespace sorvik::commands {

std::optional<std::filesystem::path> calendar_folder(storage::StoreSlot& slot, bool portable) {
  std::lock_guard guard(slot.lock);
  if (slot.poisoned || !slot.store) return std::nullopt;
#ifdef SORVIK_HAVE_STORE
  if (slot.store->portable != portable) return std::nullopt;
  return slot.store->active_folder;
#else
  (void)portable;
  return std::nullopt;
#endif
}

}  // namespace sorvik::commands
