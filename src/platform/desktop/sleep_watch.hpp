// The computer going to sleep and waking, as logind announces it. A delay lock held while awake
// gives the program a moment to act before the sleep goes on.
#pragma once

#include <functional>
#include <memory>

typedef struct _GDBusConnection GDBusConnection;

namespace sorvik::platform {

class SleepWatch {
 public:
  // Watches logind on `bus` (the system bus; none: nothing to watch). `before_sleep` runs on the
  // event loop when sleep is near; the lock is let go `release_ms` later. `after_wake` runs when
  // the computer is back, and the lock is taken again.
  SleepWatch(GDBusConnection* bus, std::function<void()> before_sleep, std::function<void()> after_wake,
             unsigned release_ms = 500);
  ~SleepWatch();
  SleepWatch(const SleepWatch&) = delete;
  SleepWatch& operator=(const SleepWatch&) = delete;

  bool holds_lock() const { return lock_fd_ >= 0; }

 private:
  static void on_signal(GDBusConnection*, const char*, const char*, const char*, const char*, void* params, void* self);
  void take_lock();
  void release_lock();

  GDBusConnection* bus_ = nullptr;
  std::function<void()> before_sleep_, after_wake_;
  unsigned release_ms_;
  unsigned subscription_ = 0;
  unsigned release_source_ = 0;
  int lock_fd_ = -1;
  std::shared_ptr<bool> alive_;
};

// The watch on the system bus; none when there is no system bus.
std::unique_ptr<SleepWatch> watch_system_sleep(std::function<void()> before_sleep, std::function<void()> after_wake);

}  // namespace sorvik::platform
