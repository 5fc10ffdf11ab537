/*
 * Checks registration order, lookup by type and the two misuses that abort the process.
 */
#include "host/states.hpp"

#include <gtest/gtest.h>

namespace sorvik::host {
namespace {

struct First {
  int value = 1;
};
struct Second {
  int value = 2;
};

TEST(ManagedStates, OneValuePerTypeInTheOrderOfRegistration) {
  ManagedStates states;
  EXPECT_EQ(states.try_get<First>(), nullptr);
  // Second is registered before First, so order() must follow registration and not declaration.
  Second& second = states.manage(std::make_unique<Second>());
  First& first = states.manage(std::make_unique<First>());
  EXPECT_EQ(&states.get<First>(), &first);
  EXPECT_EQ(&states.get<Second>(), &second);
  EXPECT_EQ(states.order(), (std::vector<std::type_index>{typeid(Second), typeid(First)}));
}

TEST(ManagedStatesDeathTest, RegisteringATypeTwiceOrAskingForAMissingOneStops) {
  // The block runs in a child process, so the abort does not end the test run; the pattern is
  // matched against what stop() prints to stderr.
  EXPECT_DEATH(
      {
        ManagedStates states;
        states.manage(std::make_unique<First>());
        states.manage(std::make_unique<First>());
      },
      "registered twice");
  EXPECT_DEATH(
      {
        ManagedStates states;
        states.get<Second>();
      },
      "missing");
}

}  // namespace
}  // namespace sorvik::host
