/*
 * Supplies the `Compiled<Recurrence>` code that the header's `extern template` leaves to linking.
 */
#include "records/recurrence.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Recurrence>;

}  // namespace sorvik::json
