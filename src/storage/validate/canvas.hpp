// The canvases' rules: names, the view, every item's box and content, the connectors' ends.
#pragma once

#include <vector>

#include "base/result.hpp"
#include "records/canvas.hpp"

namespace sorvik::storage {

Result<void> validate_canvases(const std::vector<Sheet>& canvases);

}  // namespace sorvik::storage
