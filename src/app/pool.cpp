/*
 * Worker threads take work from one locked queue in the order it was queued, and a separate pair
 * of functions hands work to the GLib main loop, until an atomic flag closes that way.
 */
#include "app/pool.hpp"

#include <glib.h>

#include <memory>

namespace sorvik::app {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i)
    threads_.emplace_back([this] {
      for (;;) {
        std::function<void()> work;
        {
          std::unique_lock l(lock_);
          wake_.wait(l, [this] { return stopping_ || !queue_.empty(); });
          // The wait also ends on stopping, but a worker leaves only when the queue is empty, so
          // queued work still runs.
          if (queue_.empty()) return;
          work = std::move(queue_.front());
          queue_.pop_front();
        }
        // Runs with the lock released, so work may itself call spawn.
        work();
      }
    });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard l(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void WorkerPool::spawn(std::function<void()> work) {
  {
    std::lock_guard l(lock_);
    queue_.push_back(std::move(work));
  }
  wake_.notify_one();
}

namespace {
std::atomic<bool> main_loop_open{true};
}

bool post_to_main(std::function<void()> work) {
  if (!main_loop_open.load()) return false;
  auto* box = new std::function<void()>(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      +[](gpointer d) -> gboolean {
        (*static_cast<std::function<void()>*>(d))();
        return G_SOURCE_REMOVE;
      },
      box, +[](gpointer d) { delete static_cast<std::function<void()>*>(d); });
  return true;
}

void close_main_loop() { main_loop_open.store(false); }

}  // namespace sorvik::app
