/*
 * Registers the states into a fresh ManagedStates, then checks their order and their starting
 * values, so a state that is moved, added or dropped fails here.
 */
#include "commands/states.hpp"

#include <gtest/gtest.h>

#include "helper_windows/api.hpp"
#include "host/desktop.hpp"
#include "host/time_cells.hpp"
#include "host/window_states.hpp"
#include "shot/api.hpp"
#include "storage/slot.hpp"

namespace sorvik::commands {
namespace {

TEST(RegisteredStates, FixedOrderAndTheStudioKeepsTheDataFolder) {
  host::ManagedStates states;
  register_states(states, std::filesystem::path("/portable/SorvikData/WebView2"));
  // The vectors are compared in length as well as in sequence, so one more state at the end fails
  // too.
  EXPECT_EQ(states.order(),
            (std::vector<std::type_index>{typeid(storage::StoreSlot), typeid(host::Snapshot), typeid(host::Ready),
                                          shot::studio_type(), typeid(host::TimeCells), typeid(host::Desktop),
                                          typeid(windows::Helpers)}));
  EXPECT_FALSE(states.get<storage::StoreSlot>().store);
  EXPECT_FALSE(states.get<storage::StoreSlot>().poisoned);
  EXPECT_TRUE(states.get<host::Snapshot>().value.is_null());
  EXPECT_FALSE(states.get<host::Ready>().value.load());
  // The folder passed in above must come back unchanged, which shows that it reached the studio.
  EXPECT_EQ(shot::studio_data_folder(states), std::filesystem::path("/portable/SorvikData/WebView2"));
  EXPECT_EQ(states.get<host::TimeCells>().focus_deadline.load(), 0u);
  // No desktop service until the program fills them in.
  EXPECT_FALSE(states.get<host::Desktop>().notify);
  EXPECT_EQ(states.get<windows::Helpers>().focus_phase.load(), 0u);
}

}  // namespace
}  // namespace sorvik::commands
