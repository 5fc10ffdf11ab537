/*
 * Emits the codec code that task.hpp's `extern template` lines keep other sources from
 * instantiating.
 */
#include "records/task.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Step>;
template struct Compiled<Details>;
template struct Compiled<Task>;

}  // namespace sorvik::json
