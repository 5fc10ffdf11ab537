/*
 * Starts the application and gives it the command dispatcher for incoming calls.
 */
#include "app/startup.hpp"
#include "commands/dispatch.hpp"

int main(int argc, char** argv) {
  return sorvik::app::start_app(
      argc, argv, [](sorvik::host::Invocation& call) { return sorvik::commands::dispatch_command(call); });
}
