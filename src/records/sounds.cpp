#include "records/sounds.hpp"

#include "records/record.hpp"

namespace sorvik::json {

template struct Compiled<Sounds>;

}  // namespace sorvik::json
