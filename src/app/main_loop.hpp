// The event loop of the main thread: results of the worker pool come back to it through one
// function.
#pragma once

#include <functional>

namespace sorvik::app {

// Runs work on the GLib default main context: at once when the caller owns it, else queued.
// False once the event loop is gone.
bool post_to_main(std::function<void()> work);
// Marks the event loop as gone; later posts fail.
void close_main_loop();

}  // namespace sorvik::app
