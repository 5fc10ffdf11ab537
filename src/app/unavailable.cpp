/*
 * Takes the responder out of the call, refuses through it and returns true.
 */
#include "app/unavailable.hpp"

namespace sorvik::app {

bool dispatch_unavailable(Invocation& call) {
  auto responder = std::move(call.responder);
  responder->refuse("Команда пока недоступна");
  return true;
}

}  // namespace sorvik::app
