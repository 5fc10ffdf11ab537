#include "records/recurrence.hpp"

#include "records/record.hpp"

namespace sorvik::json {

template struct Compiled<Recurrence>;

}  // namespace sorvik::json
