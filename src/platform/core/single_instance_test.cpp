/*
 * Checks that a second start finds the running copy, wakes it and steps aside, and that folder
 * rights, keys and left-over sockets are handled on the way. The claiming tests play both copies
 * in one process: they claim inside a temporary folder, start a WakeListener where one is wanted,
 * then claim again under a time limit. Wakes are served by the default GLib main context, so
 * MainLoopThread turns it while the test thread waits in the second claim. Locals end in reverse
 * order of declaration, which stops that loop before the listener and the first claim go away.
 */
#include "platform/core/single_instance.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

namespace sorvik::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class TempDir {
 public:
  TempDir() {
    std::string t = (fs::temp_directory_path() / "sorvik-instance-XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX, so it needs the string's own writable
    // buffer.
    path_ = ::mkdtemp(t.data());
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the default GLib main context on a thread of its own while the test claims on its thread.
class MainLoopThread {
 public:
  MainLoopThread()
      : thread_([this] {
          // The iteration doesn't block. A blocking one could sleep through the change of stop_,
          // as the destructor sets the flag without waking the context.
          while (!stop_) {
            while (g_main_context_iteration(nullptr, FALSE)) {}
            std::this_thread::sleep_for(2ms);
          }
        }) {}
  ~MainLoopThread() {
    // The flag must be set before the join, or the thread would never leave its loop.
    stop_ = true;
    thread_.join();
  }

 private:
  // Declared before thread_ because members are built in this order and the new thread reads the
  // flag at once.
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(SingleInstance, RuntimeFolderIsPrivate) {
  TempDir base;
  auto folder = runtime_folder_in(base.path());
  ASSERT_TRUE(folder) << folder.error();
  struct stat st {};
  // lstat looks at the entry itself, so a link here would not pass for the folder behind it.
  ASSERT_EQ(::lstat(folder->c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  ::chmod(folder->c_str(), 0755);
  // A second call meets an existing folder with rights widened to 0755 and has to bring it back to
  // 0700.
  ASSERT_TRUE(runtime_folder_in(base.path()));
  ::lstat(folder->c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A link in place of the folder is refused, wherever it points.
  TempDir other;
  TempDir base2;
  fs::create_directory_symlink(other.path(), base2.path() / "local.sorvik.desktop");
  EXPECT_FALSE(runtime_folder_in(base2.path()));
}

TEST(SingleInstance, PlacesCarryTheKeySuffix) {
  // The key is written in hexadecimal: 255 becomes "ff" in both names.
  auto places = instance_places("/run/user/1000/local.sorvik.desktop", 255);
  EXPECT_EQ(places.lock, "/run/user/1000/local.sorvik.desktop/local.sorvik.desktop.ff.lock");
  EXPECT_EQ(places.socket, "/run/user/1000/local.sorvik.desktop/ff.sock");
}

// Runtime folders of any length up to what a path may hold: the socket is reached either way.
TEST(SingleInstance, LongRuntimeFolders) {
  // With a 16-digit key the socket's path is 43 bytes longer than the base. 40 gives 83, which
  // fits the 108 bytes of sun_path on Linux; 66 gives 109, which doesn't.
  for (std::size_t length : {40u, 66u, 100u, 200u}) {
    TempDir dir;
    fs::path base = dir.path();
    std::size_t n = 0;
    while (base.native().size() < length) {
      std::size_t left = length - base.native().size();  // one of it for the slash
      // A name of 30 and its slash take 31 bytes. They are used only while 42 or more are left, so
      // at least 11 remain for the last name and it can't come out empty.
      base /= std::string(left <= 41 ? left - 1 : 30, "abcdefghij"[n++ % 10]);
    }
    ASSERT_EQ(base.native().size(), length);
    fs::create_directories(base);
    auto folder = runtime_folder_in(base);
    ASSERT_TRUE(folder) << folder.error();
    auto places = instance_places(*folder, 0xfedcba9876543210u);
    auto first = claim_single_instance(places, 0xfedcba9876543210u, false);
    ASSERT_TRUE(std::holds_alternative<FirstCopy>(first)) << length;
    std::atomic<int> wakes{0};
    auto listener = WakeListener::start(places, 0xfedcba9876543210u, [&] { ++wakes; });
    ASSERT_TRUE(listener) << length << ": " << listener.error();
    struct stat st {};
    ASSERT_EQ(::stat(places.socket.c_str(), &st), 0) << length;  // bound at its real place
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    MainLoopThread loop;
    auto second = claim_single_instance(places, 0xfedcba9876543210u, false, {2000ms, 20ms});
    EXPECT_TRUE(std::holds_alternative<HandedOver>(second)) << length;
    EXPECT_EQ(wakes.load(), 1) << length;
  }
}

TEST(SingleInstance, WakeIsTakenOnlyFromTheSameUserWithTheKey) {
  auto good = wake_message(0x1234);
  auto other_key = wake_message(0x1235);
  auto bad_magic = good;
  bad_magic[0] = 'X';
  struct Case {
    uid_t self, peer;
    std::span<const std::uint8_t> message;
    bool want;
  };
  // Each refused row differs from the good one in a single point: another user, root, another key,
  // a changed first byte, or a message cut to 15 bytes.
  const Case cases[] = {
      {1000, 1000, good, true},       {1000, 1001, good, false},      {1000, 0, good, false},
      {1000, 1000, other_key, false}, {1000, 1000, bad_magic, false}, {1000, 1000, std::span(good).first(15), false},
  };
  for (const auto& c : cases) EXPECT_EQ(wake_accepted(c.self, c.peer, c.message, 0x1234), c.want);
}

TEST(SingleInstance, SecondStartWakesTheFirst) {
  TempDir dir;
  auto places = instance_places(dir.path(), 42);
  auto first = claim_single_instance(places, 42, false);
  ASSERT_TRUE(std::holds_alternative<FirstCopy>(first));

  std::atomic<int> wakes{0};
  auto listener = WakeListener::start(places, 42, [&] { ++wakes; });
  ASSERT_TRUE(listener) << listener.error();
  struct stat st {};
  ASSERT_EQ(::stat(places.socket.c_str(), &st), 0);
  // Neither the group nor others may have any right on the socket.
  EXPECT_EQ(st.st_mode & 077, 0u);
  MainLoopThread loop;

  auto second = claim_single_instance(places, 42, false, {2000ms, 20ms});
  EXPECT_TRUE(std::holds_alternative<HandedOver>(second));
  // Read without a pause, so the callback must have run by the time the second claim reports
  // HandedOver.
  EXPECT_EQ(wakes.load(), 1);

  // With "--tray" the running copy is left alone.
  auto tray = claim_single_instance(places, 42, true, {2000ms, 20ms});
  EXPECT_TRUE(std::holds_alternative<HandedOver>(tray));
  EXPECT_EQ(wakes.load(), 1);
}

TEST(SingleInstance, WrongKeyDoesNotWake) {
  TempDir dir;
  auto places = instance_places(dir.path(), 7);
  auto first = claim_single_instance(places, 7, false);
  ASSERT_TRUE(std::holds_alternative<FirstCopy>(first));
  std::atomic<int> wakes{0};
  auto listener = WakeListener::start(places, 7, [&] { ++wakes; });
  ASSERT_TRUE(listener);
  MainLoopThread loop;

  // Same socket, another key: no answer, so the claim runs out of time.
  auto second = claim_single_instance(places, 8, false, {300ms, 20ms});
  ASSERT_TRUE(std::holds_alternative<ClaimError>(second));
  EXPECT_EQ(std::get<ClaimError>(second).text, "Окно уже запущенной Sorvik пока недоступно. Повторите попытку.");
  EXPECT_EQ(wakes.load(), 0);
}

TEST(SingleInstance, WaitsForTheWindowThenGivesUp) {
  TempDir dir;
  auto places = instance_places(dir.path(), 9);
  auto first = claim_single_instance(places, 9, false);
  ASSERT_TRUE(std::holds_alternative<FirstCopy>(first));
  // The first copy holds the lock but has no window (no listener) yet.
  auto started = std::chrono::steady_clock::now();
  auto second = claim_single_instance(places, 9, false, {300ms, 20ms});
  ASSERT_TRUE(std::holds_alternative<ClaimError>(second));
  // Only the lower bound is checked; a slow machine may take longer without failing the test.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 300ms);
}

TEST(SingleInstance, BecomesTheFirstCopyWhenTheOtherEnds) {
  TempDir dir;
  auto places = instance_places(dir.path(), 11);
  // Held by pointer so that the other thread can end the claim at a chosen moment with reset().
  auto first = std::make_unique<Claim>(claim_single_instance(places, 11, false));
  ASSERT_TRUE(std::holds_alternative<FirstCopy>(*first));
  std::thread ender([&] {
    std::this_thread::sleep_for(150ms);
    first.reset();
  });
  // The first claim ends after about 150 ms, well inside the 3000 ms allowed, so this call has to
  // notice the change while it waits.
  auto second = claim_single_instance(places, 11, false, {3000ms, 20ms});
  ender.join();
  EXPECT_TRUE(std::holds_alternative<FirstCopy>(second));
}

TEST(SingleInstance, ListenerReplacesAStaleSocket) {
  TempDir dir;
  auto places = instance_places(dir.path(), 13);
  {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strcpy(addr.sun_path, places.socket.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::close(fd);  // the path stays behind, as after a crash
  }
  // A socket file with no lock held behind it must not count as a running copy.
  auto first = claim_single_instance(places, 13, false);
  ASSERT_TRUE(std::holds_alternative<FirstCopy>(first));
  auto listener = WakeListener::start(places, 13, [] {});
  EXPECT_TRUE(listener) << (listener ? "" : listener.error());
}

}  // namespace
}  // namespace sorvik::platform
