/*
 * Holds the one instantiation of the `Design` codec that the header declares `extern`; without it,
 * code using the codec would not link.
 */
#include "records/design.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Design>;

}  // namespace sorvik::json
