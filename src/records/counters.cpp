/*
 * Holds the one instantiation of the `Counter` codec that the header declares `extern`; without
 * it, code using the codec would not link.
 */
#include "records/counters.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Counter>;

}  // namespace sorvik::json
