// Early returns on a failed step: the step's error is answered as it is.
#pragma once

#include <utility>

#include "base/result.hpp"

// Declares `var` from `expr`, returning its error when it failed.
#define SORVIK_TRY(var, expr) \
  auto var = (expr);          \
  if (!var) return sorvik::unexpected(std::move(var).error())

// Returns the error of `expr` when it failed.
#define SORVIK_CHECK(expr)                                                       \
  do {                                                                           \
    if (auto r_ = (expr); !r_) return sorvik::unexpected(std::move(r_).error()); \
  } while (0)
