#include "records/finance.hpp"

#include "records/record.hpp"

namespace sorvik::json {

template struct Compiled<Finance>;

}  // namespace sorvik::json
