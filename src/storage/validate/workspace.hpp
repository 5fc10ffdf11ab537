// The whole-workspace check run before every save and after every load.
#pragma once

#include "base/result.hpp"
#include "records/workspace.hpp"

namespace sorvik::storage {

// Nothing, or the message of the first rule the workspace breaks.
Result<void> validate_workspace(const Workspace& ws);

}  // namespace sorvik::storage
