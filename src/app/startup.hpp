// The program's main routine: single instance, portable mode, the application context, the
// managed states, the windows and the event loop.
#pragma once

#include "host/shell.hpp"

namespace sorvik::app {

// Returns the process exit code: 0 normally and after handing over to the running copy, 1 after
// the failure message, 101 when the application context can't be built.
int start_app(int argc, char** argv, host::Dispatcher dispatcher);

}  // namespace sorvik::app
