#include "records/board.hpp"

#include "records/record.hpp"

namespace sorvik::json {

template struct Compiled<Board>;

}  // namespace sorvik::json
