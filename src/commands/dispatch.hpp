// The one function the shell hands each call.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/shell.hpp"

namespace sorvik::commands {

// Gives the call to its command, which answers it exactly once, and returns true; returns false
// for a name no command has, leaving the call unanswered. Synchronous commands run on the
// calling thread (the event loop); `storage`, `calendars` and `shot_start` move the call to a
// worker thread and return at once. Whatever a body throws becomes the call's refusal.
bool dispatch_command(host::Invocation& call);

struct Command;
// Runs one row for the call as `dispatch_command` does once it found the row.
void dispatch_row(host::Invocation& call, const Command& row);

// The refusal of a name that no command has: "Command <name> not found".
std::string command_not_found(std::string_view name);
// The refusals of a body that ran out of memory, or that threw anything else.
std::string out_of_memory(std::string_view name);
std::string command_failed(std::string_view name);

// Every command name, in table order.
std::vector<std::string_view> command_names();
bool is_async_command(std::string_view name);

}  // namespace sorvik::commands
