/*
 * Fills one ManagedStates with default-built state objects, while the studio is registered by its
 * own function, which also receives the data folder.
 */
#include "commands/states.hpp"

#include <memory>
#include <utility>

#include "helper_windows/api.hpp"
#include "host/desktop.hpp"
#include "host/time_cells.hpp"
#include "host/window_states.hpp"
#include "shot/api.hpp"
#include "storage/slot.hpp"

namespace sorvik::commands {

void register_states(host::ManagedStates& states, std::optional<std::filesystem::path> data_folder) {
  states.manage(std::make_unique<storage::StoreSlot>());
  states.manage(std::make_unique<host::Snapshot>());
  states.manage(std::make_unique<host::Ready>());
  shot::register_studio(states, std::move(data_folder));
  states.manage(std::make_unique<host::TimeCells>());
  // Its services are filled in by the program that has a desktop.
  states.manage(std::make_unique<host::Desktop>());
  // The test compares the whole order of registration, so a state added here must be added there
  // too.
  states.manage(std::make_unique<windows::Helpers>());
}

}  // namespace sorvik::commands
