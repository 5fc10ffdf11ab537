// The store slot: one mutex around the open storage of the process, empty until the first
// storage request. A request that ends by an unexpected fault while holding the mutex marks the
// slot poisoned for the rest of the run.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "storage/store.hpp"

namespace sorvik::storage {

struct StoreSlot {
  std::mutex lock;
  std::optional<Store> store;  // under `lock`
  bool poisoned = false;       // under `lock`
  // Answers worked out at process start for the page's first requests, with the index of their
  // request kind; any other request drops them. Under `lock`.
  std::vector<std::pair<std::size_t, Result<std::string>>> early;
  bool asked = false;  // a request came; under `lock`
};

}  // namespace sorvik::storage
