// Early returns for the database code: a failed step answers its error text as it is.
#pragma once

#include <string>

#include "base/result.hpp"

// Declares `var` from `expr`, returning its error when it failed.
#define SORVIK_TRY(var, expr) \
  auto var = (expr);          \
  if (!var) return sorvik::unexpected(std::string(var.error()))

// Returns the error of `expr` when it failed.
#define SORVIK_CHECK(expr)                                                         \
  do {                                                                             \
    if (auto r_ = (expr); !r_) return sorvik::unexpected(std::string(r_.error())); \
  } while (0)
