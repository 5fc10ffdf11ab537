#include "records/counters.hpp"

#include "records/record.hpp"

namespace sorvik::json {

template struct Compiled<Counter>;

}  // namespace sorvik::json
