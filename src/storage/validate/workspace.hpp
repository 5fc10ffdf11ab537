// The one gate every whole workspace passes, on its way into the database and on its way out.
#pragma once

#include "base/result.hpp"
#include "records/workspace.hpp"

namespace sorvik::storage {

// Checks the rules of every area in a fixed order; the first that fails gives its one Russian
// sentence. Changes nothing.
Result<void> validate_workspace(const Workspace& ws);

}  // namespace sorvik::storage
