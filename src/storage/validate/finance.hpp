// The finance rules: accounts, categories, budgets, plans and entries, their references, the
// balance of every plan and a bound on all sums together.
#pragma once

#include "base/result.hpp"
#include "records/finance.hpp"

namespace sorvik::storage {

Result<void> validate_finance(const Finance& finance);

}  // namespace sorvik::storage
