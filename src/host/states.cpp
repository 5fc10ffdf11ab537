/*
 * Holds the untemplated half of the registry: a linear search by type that gives null for no
 * match, and the abort behind a double registration or a failed get().
 */
#include "host/states.hpp"

#include <cstdio>
#include <cstdlib>

namespace sorvik::host {

std::vector<std::type_index> ManagedStates::order() const {
  std::vector<std::type_index> out;
  for (const auto& e : entries_) out.push_back(e.type);
  return out;
}

void ManagedStates::stop(const char* why) {
  std::fprintf(stderr, "Sorvik: %s\n", why);
  std::abort();
}

void* ManagedStates::find(std::type_index type) const {
  for (const auto& e : entries_)
    if (e.type == type) return e.value.get();
  return nullptr;
}

}  // namespace sorvik::host
