/*
 * Instantiates the habit codec that habits.hpp declares extern, for linking.
 */
#include "records/habits.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Habit>;

}  // namespace sorvik::json
