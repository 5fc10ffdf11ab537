/*
 * Supplies the `Compiled<Sounds>` code that the header's `extern template` leaves to linking.
 */
#include "records/sounds.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Sounds>;

}  // namespace sorvik::json
