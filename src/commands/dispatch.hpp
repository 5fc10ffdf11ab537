// The command table: every name a page may call, and the one function the shell hands each call.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "app/invoke.hpp"

namespace sorvik::commands {

// Gives the call to its command, which answers it exactly once, and returns true; returns false
// for a name no command has, leaving the call unanswered. Synchronous commands run on the
// calling thread (the event loop); `storage`, `calendars` and `shot_start` move the call to a
// worker thread and return at once.
bool dispatch_command(app::Invocation& call);

// The refusal of a name that no command has: "Command <name> not found".
std::string command_not_found(std::string_view name);

// The 31 names, in table order.
std::span<const std::string_view> command_names();
bool is_async_command(std::string_view name);

}  // namespace sorvik::commands
