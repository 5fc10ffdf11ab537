// Stands in for the workspace rules until they arrive; every workspace passes.
#include "storage/validate/workspace.hpp"

namespace sorvik::storage {

Result<void> validate_workspace(const Workspace&) { return {}; }

}  // namespace sorvik::storage
