// The fake desktop services of the end-to-end tests, started for one test on the session bus
// that the test run provides (dbus-run-session). Tests skip themselves when it is not there.
#pragma once

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

extern char** environ;

namespace sorvik::platform::testing {

inline const char* fake_desktop_program() { return std::getenv("SORVIK_FAKE_DESKTOP"); }

// Runs the main loop of this thread until `done` or the time is up.
inline bool pump_until(const std::function<bool()>& done, int ms = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (g_main_context_iteration(nullptr, FALSE)) {}
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class FakeDesktop {
 public:
  // Only the bus when `start` is false.
  explicit FakeDesktop(bool start = true) {
    bus_ = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    const char* program = fake_desktop_program();
    if (!program || !bus_ || !start) return;
    char* argv[] = {const_cast<char*>(program), nullptr};
    if (posix_spawn(&pid_, program, nullptr, nullptr, argv, environ) != 0) pid_ = 0;
    ready_ = pump_until([this] { return has_owner("local.sorvik.FakeDesktop"); });
  }
  ~FakeDesktop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
      // Its names are gone before the next test starts.
      pump_until([this] { return !has_owner("org.freedesktop.Notifications"); }, 3000);
    }
    if (bus_) g_object_unref(bus_);
  }
  FakeDesktop(const FakeDesktop&) = delete;
  FakeDesktop& operator=(const FakeDesktop&) = delete;

  bool ready() const { return ready_; }

  bool has_owner(const char* name) {
    GVariant* r = g_dbus_connection_call_sync(bus_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                              "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name),
                                              G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000, nullptr, nullptr);
    if (!r) return false;
    gboolean owned = FALSE;
    g_variant_get(r, "(b)", &owned);
    g_variant_unref(r);
    return owned;
  }

  // A control method's text answer ("" for none, "error: ..." on failure). Asked from another
  // thread, so that this thread's main loop keeps serving what the fake calls back.
  std::string control(const char* method, GVariant* args = nullptr) {
    GError* error = nullptr;
    GVariant* r = nullptr;
    if (args) g_variant_ref_sink(args);
    std::thread asker([&] {
      r = g_dbus_connection_call_sync(bus_, "local.sorvik.FakeDesktop", "/", "local.sorvik.FakeDesktop", method, args,
                                      nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    });
    pump_until([&] { return r != nullptr || error != nullptr; }, 6000);
    asker.join();
    if (args) g_variant_unref(args);
    if (!r) {
      std::string text = std::string("error: ") + (error ? error->message : "?");
      if (error) g_error_free(error);
      return text;
    }
    std::string out;
    if (g_variant_is_of_type(r, G_VARIANT_TYPE("(s)"))) {
      const gchar* text = nullptr;
      g_variant_get(r, "(&s)", &text);
      out = text;
    } else if (g_variant_is_of_type(r, G_VARIANT_TYPE("(as)"))) {
      GVariantIter* it = nullptr;
      const gchar* text = nullptr;
      g_variant_get(r, "(as)", &it);
      while (g_variant_iter_next(it, "&s", &text)) out += std::string(out.empty() ? "" : "\n") + text;
      g_variant_iter_free(it);
    }
    g_variant_unref(r);
    return out;
  }

 private:
  GDBusConnection* bus_ = nullptr;
  pid_t pid_ = 0;
  bool ready_ = false;
};

}  // namespace sorvik::platform::testing

// Skips a test that needs the fake desktop when the run does not provide it.
#define SORVIK_NEEDS_FAKE_DESKTOP(fake)                                                      \
  if (!sorvik::platform::testing::fake_desktop_program()) GTEST_SKIP() << "no fake desktop"; \
  ASSERT_TRUE((fake).ready())
