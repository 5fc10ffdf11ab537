// What a calendars request needs of the store slot: the active data folder, copied under the
// slot's lock.
#pragma once

#include <filesystem>
#include <optional>

#include "storage/slot.hpp"

namespace sorvik::commands {

// The open store's active data folder when the store is open in the `portable` mode the page
// expects; none when the slot is poisoned, empty or in the other mode.
std::optional<std::filesystem::path> calendar_folder(storage::StoreSlot& slot, bool portable);

}  // namespace sorvik::commands
