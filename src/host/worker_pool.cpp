/*
 * Workers share one locked queue; each takes the oldest task and runs it outside the lock, so
 * tasks can overlap and may call spawn() themselves.
 */
#include "host/worker_pool.hpp"

#include <cstdio>
#include <exception>

namespace sorvik::host {

WorkerPool::WorkerPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { serve(); });
}

WorkerPool::~WorkerPool() {
  {
    // Setting the flag under the lock keeps a worker that has just tested the condition from
    // missing the wake-up.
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

void WorkerPool::serve() {
  for (;;) {
    std::function<void()> work;
    {
      std::unique_lock l(lock_);
      wake_.wait(l, [this] { return stopping_ || !queue_.empty(); });
      // Empty here implies stopping, so workers leave only once the queue is drained.
      if (queue_.empty()) return;
      work = std::move(queue_.front());
      queue_.pop_front();
    }
    try {
      work();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "Sorvik: a background task failed: %s\n", e.what());
    } catch (...) {
      std::fputs("Sorvik: a background task failed\n", stderr);
    }
  }
}

}  // namespace sorvik::host
