// The managed states of a run, registered once at start-up in their fixed order.
#pragma once

#include <filesystem>
#include <optional>

#include "host/states.hpp"

namespace sorvik::commands {

// Registers the store slot, Snapshot, Ready and Studio in that order, then the time cells.
// Studio keeps a copy of the web-view data folder.
void register_states(host::ManagedStates& states, std::optional<std::filesystem::path> data_folder);

}  // namespace sorvik::commands
