// The dispatcher used until the command table is linked in: every command is refused.
#pragma once

#include "app/invoke.hpp"

namespace sorvik::app {

bool dispatch_unavailable(Invocation& call);

}  // namespace sorvik::app
