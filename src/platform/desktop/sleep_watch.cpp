/*
 * Holds a logind delay lock while the computer is awake and gives it back a short time after sleep
 * is announced. The constructor subscribes to PrepareForSleep and asks for the lock; the answer
 * comes later on the event loop and fills lock_fd_. on_signal runs the caller's callbacks, starts
 * the release timer before sleep and sees to the lock again after waking.
 */
#include "platform/desktop/sleep_watch.hpp"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <unistd.h>

namespace sorvik::platform {

namespace {

// Travels with the Inhibit call, which may be answered after the watch is gone: watch may be used
// only while alive has not expired.
struct Pending {
  std::weak_ptr<bool> alive;
  SleepWatch* watch;
};

}  // namespace

SleepWatch::SleepWatch(GDBusConnection* bus, std::function<void()> before_sleep, std::function<void()> after_wake,
                       unsigned release_ms)
    : bus_(bus),
      before_sleep_(std::move(before_sleep)),
      after_wake_(std::move(after_wake)),
      release_ms_(release_ms),
      alive_(std::make_shared<bool>(true)) {
  if (!bus_) return;
  g_object_ref(bus_);
  subscription_ = g_dbus_connection_signal_subscribe(
      bus_, "org.freedesktop.login1", "org.freedesktop.login1.Manager", "PrepareForSleep", "/org/freedesktop/login1",
      nullptr, G_DBUS_SIGNAL_FLAGS_NONE, reinterpret_cast<GDBusSignalCallback>(&SleepWatch::on_signal), this, nullptr);
  take_lock();
}

SleepWatch::~SleepWatch() {
  alive_.reset();
  if (release_source_) g_source_remove(release_source_);
  if (bus_ && subscription_) g_dbus_connection_signal_unsubscribe(bus_, subscription_);
  release_lock();
  if (bus_) g_object_unref(bus_);
}

void SleepWatch::take_lock() {
  if (!bus_ || lock_fd_ >= 0) return;
  auto* pending = new Pending{alive_, this};
  g_dbus_connection_call_with_unix_fd_list(
      bus_, "org.freedesktop.login1", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "Inhibit",
      g_variant_new("(ssss)", "sleep", "Sorvik", "Дневник запирается перед сном", "delay"), G_VARIANT_TYPE("(h)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* res, gpointer data) {
        auto* p = static_cast<Pending*>(data);
        GUnixFDList* fds = nullptr;
        GVariant* r = g_dbus_connection_call_with_unix_fd_list_finish(G_DBUS_CONNECTION(source), &fds, res, nullptr);
        int fd = -1;
        if (r && fds) {
          gint32 index = 0;
          g_variant_get(r, "(h)", &index);
          // The list gives out a duplicate, so fd stays open after the list is freed and must be
          // kept or closed below.
          fd = g_unix_fd_list_get(fds, index, nullptr);
        }
        if (r) g_variant_unref(r);
        if (fds) g_object_unref(fds);
        // A lock that arrives for a watch already gone, or already holding one, is closed; left
        // open it would go on delaying sleep.
        if (!p->alive.expired() && p->watch->lock_fd_ < 0) p->watch->lock_fd_ = fd;
        else if (fd >= 0) close(fd);
        delete p;
      },
      pending);
}

void SleepWatch::release_lock() {
  if (lock_fd_ >= 0) close(lock_fd_);
  lock_fd_ = -1;
}

void SleepWatch::on_signal(GDBusConnection*, const char*, const char*, const char*, const char*, void* params,
                           void* self) {
  auto* w = static_cast<SleepWatch*>(self);
  gboolean sleeping = FALSE;
  g_variant_get(static_cast<GVariant*>(params), "(b)", &sleeping);
  if (sleeping) {
    // w is used again after the callback, so the callback must not destroy the watch.
    if (w->before_sleep_) w->before_sleep_();
    // One timer at a time: a repeated announcement starts the wait anew.
    if (w->release_source_) g_source_remove(w->release_source_);
    w->release_source_ = g_timeout_add(
        w->release_ms_,
        +[](gpointer s) {
          auto* watch = static_cast<SleepWatch*>(s);
          // The source ends with this call, so its id must not be removed again later.
          watch->release_source_ = 0;
          watch->release_lock();
          return G_SOURCE_REMOVE;
        },
        w);
  } else {
    if (w->after_wake_) w->after_wake_();
    // Woken before the lock was let go: it is still good.
    if (w->release_source_) {
      g_source_remove(w->release_source_);
      w->release_source_ = 0;
    }
    // Asks for a new lock only when the timer has already closed the old one.
    w->take_lock();
  }
}

std::unique_ptr<SleepWatch> watch_system_sleep(std::function<void()> before_sleep, std::function<void()> after_wake) {
  GDBusConnection* system = g_bus_get_sync(G_BUS_TYPE_SYSTEM, nullptr, nullptr);
  if (!system) return nullptr;
  auto watch = std::make_unique<SleepWatch>(system, std::move(before_sleep), std::move(after_wake));
  g_object_unref(system);
  return watch;
}

}  // namespace sorvik::platform
