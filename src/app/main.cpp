#include "app/startup.hpp"

#ifdef SORVIK_HAVE_COMMANDS
#include "commands/dispatch.hpp"
#else
#include "app/unavailable.hpp"
#endif

int main(int argc, char** argv) {
#ifdef SORVIK_HAVE_COMMANDS
  return sorvik::app::start_app(argc, argv, [](sorvik::app::Invocation& call) {
    return sorvik::commands::dispatch_command(call);
  });
#else
  return sorvik::app::start_app(argc, argv, sorvik::app::dispatch_unavailable);
#endif
}
