#include "records/design.hpp"

#include "records/record.hpp"

namespace sorvik::json {

template struct Compiled<Design>;

}  // namespace sorvik::json
