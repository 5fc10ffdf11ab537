#include "records/habits.hpp"

#include "records/record.hpp"

namespace sorvik::json {

template struct Compiled<Habit>;

}  // namespace sorvik::json
