/*
 * Instantiates the two codecs that kest.hpp declares extern, for linking.
 */
#include "records/kest.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Kest>;
template struct Compiled<DayLayout>;

}  // namespace sorvik::json
