// The event-loop thread and the worker threads: blocking work runs on the pool, and results come
// back to the event loop through one function.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvik::app {

class WorkerPool {
 public:
  explicit WorkerPool(unsigned threads);
  ~WorkerPool();  // finishes the queued work, then joins
  void spawn(std::function<void()> work);

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Runs work on the GLib default main context: at once when the caller owns it, else queued.
// False once the event loop is gone.
bool post_to_main(std::function<void()> work);
// Marks the event loop as gone; later posts fail.
void close_main_loop();

}  // namespace sorvik::app
