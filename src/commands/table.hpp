// The command table: every name a page may call, with whether it runs on a worker thread, which
// windows may call it, and its body.
#pragma once

#include <span>
#include <string_view>

#include "host/labels.hpp"

namespace sorvik::commands {

class Args;
class Answer;

using Body = void (*)(Args&, Answer&);

struct Command {
  std::string_view name;
  bool async;
  host::WindowKinds rights;  // the kinds of window that may call it
  Body body;
};

// Every row, in table order.
std::span<const Command> commands();

// Exact, case-sensitive; none for a name no row has.
const Command* find_command(std::string_view name);

// Whether the window with this label may call the command; false for unknown names.
bool command_allowed(std::string_view name, std::string_view label);

}  // namespace sorvik::commands
