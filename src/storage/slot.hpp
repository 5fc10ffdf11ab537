// The store slot: the open storage of the process, or none until the first storage request.
// A request that fails while holding the lock marks the slot poisoned for the rest of the run.
#pragma once

#include <memory>
#include <mutex>

namespace sorvik::storage {

struct Store;

struct StoreSlot {
  std::mutex lock;
  std::shared_ptr<Store> store;
  bool poisoned = false;
};

}  // namespace sorvik::storage
