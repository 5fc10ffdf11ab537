/*
 * Runs SleepWatch against a fake logind on the session bus and follows a lock from being taken to
 * being let go. The fake keeps the read end of a pipe and hands out the write end as the lock, so
 * end of file on the read end means that no copy of the lock is open. Calls, replies and signals
 * are handled on the event loop, so the test has to pump it at each step before looking at the
 * result.
 */
#include "platform/desktop/sleep_watch.hpp"

#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include "platform/desktop/testing_desktop.hpp"

namespace sorvik::platform {
namespace {

// The argument types have to match the call in take_lock, four strings in and one file handle out:
// GDBus refuses a call that differs.
const char* kLogindXml = R"XML(<node>
  <interface name="org.freedesktop.login1.Manager">
    <method name="Inhibit">
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="h" direction="out"/>
    </method>
    <signal name="PrepareForSleep"><arg type="b"/></signal>
  </interface>
</node>)XML";

// logind on the test's session bus: it hands out the write end of a pipe for each lock, so
// the test sees when every lock is let go.
struct FakeLogind {
  GDBusConnection* conn = nullptr;
  guint owner = 0;
  int calls = 0;
  std::string last_what, last_mode;
  // Belongs to the latest lock; -1 before the first call.
  int read_end = -1;
  bool owned = false;

  FakeLogind() {
    gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    // A connection of its own, not the shared one the test gives SleepWatch, so calls and signals
    // cross the bus between two clients.
    conn = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
    static const GDBusInterfaceVTable vtable = {
        +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* params,
            GDBusMethodInvocation* invocation, gpointer self) {
          auto* f = static_cast<FakeLogind*>(self);
          const gchar *what, *who, *why, *mode;
          g_variant_get(params, "(&s&s&s&s)", &what, &who, &why, &mode);
          ++f->calls;
          f->last_what = what;
          f->last_mode = mode;
          int fds[2];
          EXPECT_EQ(pipe(fds), 0);
          // Only the newest lock is followed; lock_released says nothing of earlier ones.
          if (f->read_end >= 0) close(f->read_end);
          f->read_end = fds[0];
          GUnixFDList* list = g_unix_fd_list_new_from_array(&fds[1], 1);  // takes the write end
          // The 0 is the handle's index in the list, not a descriptor.
          g_dbus_method_invocation_return_value_with_unix_fd_list(invocation, g_variant_new("(h)", 0), list);
          g_object_unref(list);
        },
        nullptr,
        nullptr,
        {}};
    GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kLogindXml, nullptr);
    g_dbus_connection_register_object(conn, "/org/freedesktop/login1", info->interfaces[0], &vtable, this, nullptr,
                                      nullptr);
    g_dbus_node_info_unref(info);
    owner = g_bus_own_name_on_connection(
        conn, "org.freedesktop.login1", G_BUS_NAME_OWNER_FLAGS_NONE,
        +[](GDBusConnection*, const gchar*, gpointer self) { static_cast<FakeLogind*>(self)->owned = true; }, nullptr,
        this, nullptr);
  }
  ~FakeLogind() {
    g_bus_unown_name(owner);
    if (read_end >= 0) close(read_end);
    g_object_unref(conn);
  }
  void sleep(bool going) {
    g_dbus_connection_emit_signal(conn, nullptr, "/org/freedesktop/login1", "org.freedesktop.login1.Manager",
                                  "PrepareForSleep", g_variant_new("(b)", going), nullptr);
    g_dbus_connection_flush_sync(conn, nullptr, nullptr);
  }
  // Whether every copy of the last lock was let go.
  bool lock_released() const {
    // poll does not wait: with a write end open and nothing written it returns 0. Once the last
    // one is closed it reports the hang-up, and read returns 0 for end of file. A read_end of -1
    // is ignored by poll and gives false.
    pollfd p{read_end, POLLIN, 0};
    if (poll(&p, 1, 0) <= 0) return false;
    char c;
    return read(read_end, &c, 1) == 0;
  }
};

TEST(SleepWatch, LocksTheDiaryBeforeSleepAndWakesTheFocusTimerAfter) {
  if (!testing::fake_desktop_program()) GTEST_SKIP() << "no session bus of our own";
  FakeLogind logind;
  // SleepWatch asks for a lock when built and then not before a wake signal; with the name still
  // unowned that first call would fail.
  ASSERT_TRUE(testing::pump_until([&] { return logind.owned; }));
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  int slept = 0, woken = 0;
  {
    SleepWatch watch(
        bus, [&] { ++slept; }, [&] { ++woken; }, 50);
    ASSERT_TRUE(testing::pump_until([&] { return watch.holds_lock(); }));
    EXPECT_EQ(logind.calls, 1);
    EXPECT_EQ(logind.last_what, "sleep");
    EXPECT_EQ(logind.last_mode, "delay");
    EXPECT_FALSE(logind.lock_released());

    logind.sleep(true);
    ASSERT_TRUE(testing::pump_until([&] { return slept == 1; }));
    EXPECT_TRUE(watch.holds_lock());  // the page gets its moment first
    ASSERT_TRUE(testing::pump_until([&] { return !watch.holds_lock(); }));
    EXPECT_TRUE(logind.lock_released());
    EXPECT_EQ(woken, 0);

    logind.sleep(false);
    ASSERT_TRUE(testing::pump_until([&] { return woken == 1 && watch.holds_lock(); }));
    // The second call shows that a new lock was asked for, the first having been closed by the
    // timer.
    EXPECT_EQ(logind.calls, 2);
  }
  // Gone: its lock goes with it.
  EXPECT_TRUE(testing::pump_until([&] { return logind.lock_released(); }));
  g_object_unref(bus);
}

TEST(SleepWatch, NoBusNothingToWatch) {
  int calls = 0;
  SleepWatch watch(
      nullptr, [&] { ++calls; }, [&] { ++calls; });
  // With no bus the constructor returns before subscribing or asking for a lock.
  EXPECT_FALSE(watch.holds_lock());
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace sorvik::platform
