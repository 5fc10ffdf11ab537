/*
 * Queues three throwing tasks ahead of a hundred counting ones on two workers, and reads the
 * counter only after the pool's destructor has joined them.
 */
#include "host/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>

namespace sorvik::host {
namespace {

TEST(WorkerPool, WorkThatThrowsLeavesThePoolServing) {
  std::atomic<int> ran{0};
  {
    WorkerPool pool(2);
    pool.spawn([] { throw std::runtime_error("broken"); });
    pool.spawn([] { throw std::bad_alloc(); });
    pool.spawn([] { throw 3; });
    for (int i = 0; i < 100; ++i) pool.spawn([&] { ++ran; });
  }  // the end finishes what was queued
  EXPECT_EQ(ran.load(), 100);
}

}  // namespace
}  // namespace sorvik::host
