/*
 * Compiles the JSON codec of Board once, for the files that include its header.
 */
#include "records/board.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Board>;

}  // namespace sorvik::json
