// The clock: wall time as the records keep it (milliseconds since 1970-01-01 UTC) and a steady
// time for waiting. Code that decides by time takes a `Clock&`, so tests can set it.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>

namespace sorvik {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t now_ms() const = 0;
  virtual std::chrono::steady_clock::time_point steady() const = 0;
};

class SystemClock final : public Clock {
 public:
  std::uint64_t now_ms() const override;
  std::chrono::steady_clock::time_point steady() const override { return std::chrono::steady_clock::now(); }
  // The one the program runs on.
  static SystemClock& instance();
};

// A clock that moves only when told; both times move together.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(std::uint64_t now_ms = 0) : now_(now_ms) {}
  std::uint64_t now_ms() const override {
    std::lock_guard lock(mutex_);
    return now_;
  }
  std::chrono::steady_clock::time_point steady() const override {
    std::lock_guard lock(mutex_);
    return std::chrono::steady_clock::time_point(std::chrono::milliseconds(ticks_));
  }
  void set(std::uint64_t now_ms) {
    std::lock_guard lock(mutex_);
    now_ = now_ms;
  }
  void advance(std::chrono::milliseconds by) {
    std::lock_guard lock(mutex_);
    now_ += static_cast<std::uint64_t>(by.count());
    ticks_ += by.count();
  }

 private:
  mutable std::mutex mutex_;
  std::uint64_t now_;
  std::int64_t ticks_ = 0;
};

}  // namespace sorvik
