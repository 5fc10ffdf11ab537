// The habits' rules: schedule plans, pauses and the day log.
#pragma once

#include <vector>

#include "base/result.hpp"
#include "records/habits.hpp"

namespace sorvik::storage {

Result<void> validate_habits(const std::vector<Habit>& habits);

}  // namespace sorvik::storage
