// The managed states: one value per type, registered once at start-up in a fixed order and looked
// up by type for the rest of the run. Each state type lives with the folder that owns it.
#pragma once

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace sorvik::host {

class ManagedStates {
 public:
  // Registering a type twice is a programming error and stops the process.
  template <class T>
  T& manage(std::unique_ptr<T> value) {
    if (find(typeid(T)) != nullptr) stop("a managed state was registered twice");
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
    if (p == nullptr) stop("a managed state is missing");
    return *p;
  }
  std::vector<std::type_index> order() const;

 private:
  struct Entry {
    std::type_index type;
    std::shared_ptr<void> value;
  };
  [[noreturn]] static void stop(const char* why);
  void* find(std::type_index type) const;
  std::vector<Entry> entries_;
};

}  // namespace sorvik::host
