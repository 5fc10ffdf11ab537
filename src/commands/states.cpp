#include "commands/states.hpp"

#include <memory>
#include <utility>

#include "host/time_cells.hpp"
#include "host/window_states.hpp"
#include "storage/slot.hpp"

namespace sorvik::commands {

void register_states(host::ManagedStates& states, std::optional<std::filesystem::path> data_folder) {
  states.manage(std::make_unique<storage::StoreSlot>());
  states.manage(std::make_unique<host::Snapshot>());
  states.manage(std::make_unique<host::Ready>());
  auto studio = std::make_unique<host::Studio>();
  studio->data_folder = std::move(data_folder);
  states.manage(std::move(studio));
  states.manage(std::make_unique<host::TimeCells>());
}

}  // namespace sorvik::commands
