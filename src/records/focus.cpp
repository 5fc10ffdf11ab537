/*
 * Instantiates the codecs that focus.hpp declares extern, so other units link here.
 */
#include "records/focus.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Session>;
template struct Compiled<Timer>;
template struct Compiled<Intervals>;

}  // namespace sorvik::json
