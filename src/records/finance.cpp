/*
 * Holds the one explicit instantiation of the JSON code for `Finance`.
 */
#include "records/finance.hpp"

#include "json/record.hpp"

namespace sorvik::json {

template struct Compiled<Finance>;

}  // namespace sorvik::json
