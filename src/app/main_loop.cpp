/*
 * Hands work to the main thread's GLib loop for as long as a shared atomic flag says that the loop
 * is open.
 */
#include "app/main_loop.hpp"

#include <glib.h>

#include <atomic>
#include <cstdio>
#include <exception>

namespace sorvik::app {

namespace {
// Starts open, so work can be posted before the loop runs; once closed it is not opened again.
std::atomic<bool> main_loop_open{true};
}

bool post_to_main(std::function<void()> work) {
  // Refused work is destroyed without being run.
  if (!main_loop_open.load()) return false;
  auto* box = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer d) -> gboolean {
        // An exception must not unwind through GLib's C frames.
        try {
          (*static_cast<std::function<void()>*>(d))();
        } catch (const std::exception& e) {
          std::fprintf(stderr, "Sorvik: work on the event loop failed: %s\n", e.what());
        } catch (...) {
          std::fputs("Sorvik: work on the event loop failed\n", stderr);
        }
        return G_SOURCE_REMOVE;
      },
      box, +[](gpointer d) { delete static_cast<std::function<void()>*>(d); });
  // True means the work was accepted, not that it has run or succeeded.
  return true;
}

void close_main_loop() { main_loop_open.store(false); }

}  // namespace sorvik::app
