// The managed states: one value per type, registered once at start-up in a fixed order and looked
// up by type for the rest of the run.
#pragma once

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

#include "records/json.hpp"

namespace sorvik::storage {
struct Store;
}

namespace sorvik::app {

class ManagedStates {
 public:
  // Registering a type twice is a programming error and stops the process.
  template <class T>
  T& manage(std::unique_ptr<T> value) {
    if (find(typeid(T)) != nullptr) {
      std::fputs("Sorvik: a managed state was registered twice\n", stderr);
      std::abort();
    }
    T& ref = *value;
    entries_.push_back({typeid(T), std::shared_ptr<void>(std::move(value))});
    return ref;
  }
  template <class T>
  T* try_get() {
    return static_cast<T*>(find(typeid(T)));
  }
  template <class T>
  T& get() {
    T* p = try_get<T>();
    if (p == nullptr) {
      std::fputs("Sorvik: a managed state is missing\n", stderr);
      std::abort();
    }
    return *p;
  }
  std::vector<std::type_index> order() const {
    std::vector<std::type_index> out;
    for (const auto& e : entries_) out.push_back(e.type);
    return out;
  }

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> value;
  };
  void* find(std::type_index type) const {
    for (const auto& e : entries_)
      if (e.type == type) return e.value.get();
    return nullptr;
  }
  std::vector<Entry> entries_;
};

// The store slot: the open storage of the process, or none until the first storage request.
// A request that fails while holding the lock marks the slot poisoned for the rest of the run.
struct StoreSlot {
  std::mutex lock;
  std::shared_ptr<storage::Store> store;
  bool poisoned = false;
};

// The focus timer's last snapshot, JSON null until the main window sends one.
struct Snapshot {
  std::mutex lock;
  json::Value value;
};

// Whether the reminder preview window listens.
struct Ready {
  std::atomic<bool> value{false};
};

// The screenshot studio; it keeps the web-view data folder so that shot windows made later use it.
struct Studio {
  std::mutex lock;
  std::optional<std::filesystem::path> data_folder;
};

// Registers the four states in their fixed order: store slot, Snapshot, Ready, Studio.
inline void register_states(ManagedStates& states, std::optional<std::filesystem::path> data_folder) {
  states.manage(std::make_unique<StoreSlot>());
  states.manage(std::make_unique<Snapshot>());
  states.manage(std::make_unique<Ready>());
  auto studio = std::make_unique<Studio>();
  studio->data_folder = std::move(data_folder);
  states.manage(std::move(studio));
}

}  // namespace sorvik::app
