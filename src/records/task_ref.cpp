/*
 * Holds the single instantiation of the `TaskRef` codec that its header declares `extern`.
 */
#include "records/task_ref.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<TaskRef>;

}  // namespace sorvik::json
