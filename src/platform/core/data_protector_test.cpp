/*
 * Checks sealing, opening and the two sources of the key against real files, a private bus and,
 * where one is provided, a real Secret Service. Most tests turn the service off through file_only
 * and work in a TempFolder, so the key file is the only state that two protectors share. A second
 * DataProtector on the same path stands for a later process, because each object looks up and
 * keeps its own key. Several tests change environment variables, which belong to the whole
 * process, before they build the protector that depends on them.
 */
#include "platform/core/data_protector.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// Handed to posix_spawnp below, so that dbus-daemon gets the environment of the test.
extern char** environ;

namespace sorvik::platform {
namespace {

namespace fs = std::filesystem;

// Declared first in each test, so it is destroyed last, after the protectors that use its files.
// The destructor also runs when a failed ASSERT returns early.
class TempFolder {
 public:
  TempFolder() {
    std::string t = (fs::temp_directory_path() / "sorvik-protector-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so it needs the mutable buffer of `t`;
    // path_ then keeps its own copy.
    path_ = ::mkdtemp(t.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Without the service a test gives the same result whether or not the session has a keyring.
DataProtector::Options file_only(const fs::path& key) { return {.secret_service = false, .key_file = key}; }

std::string as_text(const WipingBuffer& b) { return std::string(b.view()); }

TEST(DataProtector, SealsAndOpensValuesOfAnySize) {
  TempFolder dir;
  DataProtector p(file_only(dir.path() / "k" / "user.key"));
  std::string big(1 << 20, '\0');
  // 131 is odd, so each run of 256 bytes holds every byte value once: 7, 138, then 269 cut to 13,
  // and so on.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 + 7);
  // The length 17 is given because the text has a zero inside: 14 bytes of Cyrillic letters, the
  // zero, 0xff and the literal's own closing zero.
  for (const std::string& plain :
       {std::string(), std::string("https://calendar.google.com/x.ics"), std::string("Встреча\0\xff", 17), big}) {
    auto sealed = p.protect(plain);
    ASSERT_TRUE(sealed.has_value()) << sealed.error();
    // The ciphertext is as long as the text, so the overhead is a fixed 32 bytes: the empty value
    // seals to 32, the 17-byte one to 49.
    ASSERT_EQ(sealed->size(), 4 + 12 + plain.size() + 16);
    EXPECT_EQ(std::string(sealed->begin(), sealed->begin() + 4), "SVK1");
    // Short values are left out: the empty string would be found at position 0 of anything.
    if (plain.size() > 8) {
      EXPECT_EQ(std::string(sealed->begin(), sealed->end()).find(plain.substr(0, 8)), std::string::npos);
    }
    auto opened = p.unprotect(*sealed);
    ASSERT_TRUE(opened.has_value()) << opened.error();
    EXPECT_EQ(as_text(*opened), plain);
  }
  // A fresh nonce each time.
  EXPECT_NE(*p.protect("same"), *p.protect("same"));
  EXPECT_EQ(p.key_origin(), "key file");
}

TEST(DataProtector, KeyFileIsPrivateAndServesTheNextProcess) {
  TempFolder dir;
  fs::path key = dir.path() / "deeper" / "local.sorvik.desktop" / "user.key";
  Sealed sealed;
  {
    DataProtector first(file_only(key));
    sealed = *first.protect("секрет");
  }
  // lstat does not follow links, so a link at the key's place would fail the regular-file check.
  struct stat st {};
  ASSERT_EQ(::lstat(key.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);
  // The folder was missing at the start, so this mode is the one the key lookup gave it.
  ASSERT_EQ(::lstat(key.parent_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // Nothing else is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(key.parent_path()), fs::directory_iterator()), 1);

  // Shares nothing with `first` but the path, so it can open the value only with the key read from
  // the file.
  DataProtector second(file_only(key));
  auto opened = second.unprotect(sealed);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  EXPECT_EQ(as_text(*opened), "секрет");
}

TEST(DataProtector, AnotherKeyOrAChangedValueDoesNotOpen) {
  TempFolder dir;
  DataProtector mine(file_only(dir.path() / "a.key"));
  DataProtector theirs(file_only(dir.path() / "b.key"));
  Sealed sealed = *mine.protect("https://calendar.yandex.ru/export/ics.xml?private_token=1");
  EXPECT_FALSE(theirs.unprotect(sealed).has_value());

  struct Case {
    const char* what;
    Sealed value;
  };
  Sealed flipped = sealed;
  // The ciphertext starts at 4 + 12 = 16, so index 20 is its fifth byte.
  flipped[20] ^= 1;
  Sealed tag = sealed;
  // The last 16 bytes are the tag, so this changes nothing else.
  tag[tag.size() - 1] ^= 0x80;
  Sealed magic = sealed;
  magic[3] = '2';
  // The shortest possible value is 4 + 12 + 16 = 32 bytes. The 31-byte case therefore cannot hold
  // a nonce and a whole tag, and the empty one not even the magic.
  std::vector<Case> cases = {
      {"a changed ciphertext byte", flipped},
      {"a changed tag", tag},
      {"another format", magic},
      {"cut short", Sealed(sealed.begin(), sealed.end() - 1)},
      {"only a header", Sealed(sealed.begin(), sealed.begin() + 31)},
      {"empty", Sealed()},
  };
  for (const Case& c : cases) EXPECT_FALSE(mine.unprotect(c.value).has_value()) << c.what;
  // The untouched value still opens, which shows that the refusals came from the changes and that
  // they leave the protector usable.
  EXPECT_TRUE(mine.unprotect(sealed).has_value());
}

TEST(DataProtector, RefusesKeyFilesThatAreNotPrivateFiles) {
  TempFolder dir;
  fs::path real = dir.path() / "real.key";
  // A valid key, so that the copy and the link made from it can be refused only for their mode or
  // kind, not for their content.
  ASSERT_TRUE(key_from_file(real).has_value());

  fs::path open_mode = dir.path() / "open.key";
  fs::copy_file(real, open_mode);
  // Mode 0640: one read bit for the group is enough for a refusal.
  fs::permissions(open_mode, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::path link = dir.path() / "link.key";
  fs::create_symlink(real, link);
  fs::path dangling = dir.path() / "dangling.key";
  fs::create_symlink(dir.path() / "nowhere", dangling);
  fs::path short_file = dir.path() / "short.key";
  { std::ofstream(short_file) << "0123456789"; }
  // Private mode, which leaves the length of 10 bytes instead of 32 as the only reason to refuse.
  fs::permissions(short_file, fs::perms::owner_read | fs::perms::owner_write);
  fs::path folder = dir.path() / "folder.key";
  fs::create_directory(folder);

  for (const fs::path& p : {open_mode, link, dangling, short_file, folder}) {
    EXPECT_FALSE(key_from_file(p).has_value()) << p;
    // The same refusal seen from above: protect must fail rather than go on with some other key.
    DataProtector protector(file_only(p));
    EXPECT_FALSE(protector.protect("x").has_value()) << p;
  }
  // A dangling link is not followed to make a file at its target.
  EXPECT_FALSE(fs::exists(dir.path() / "nowhere"));
}

TEST(DataProtector, ProcessesStartingTogetherAgreeOnOneKey) {
  TempFolder dir;
  fs::path key = dir.path() / "user.key";
  constexpr int kCount = 8;
  // Sized before the threads start, so each one writes its own element and no lock is needed.
  std::vector<Sealed> sealed(kCount);
  std::vector<std::thread> threads;
  for (int i = 0; i < kCount; ++i) {
    threads.emplace_back([&, i] {
      // One protector per thread: a shared one would serialise the lookups on its mutex, while
      // these race on the file itself as separate processes do.
      DataProtector p(file_only(key));
      sealed[i] = *p.protect("same key");
    });
  }
  for (auto& t : threads) t.join();
  // Holds the key that ended up in the file. A thread that had sealed under a key of its own that
  // lost the race would fail to open here.
  DataProtector check(file_only(key));
  for (int i = 0; i < kCount; ++i) EXPECT_TRUE(check.unprotect(sealed[i]).has_value()) << i;
  // Only the key file remains, with no temporary files of the threads that lost.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A session bus on which no Secret Service runs: the lookup gives up at once and the key file
// serves. (No Secret Service is installed on the build machines, so the service path itself is
// not exercised here.)
TEST(DataProtector, FallsBackToTheKeyFileWhenTheBusHasNoSecretService) {
  TempFolder dir;
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The daemon's descriptor 1 becomes the write end of the pipe, which matches --print-address=1
  // below.
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string config = "--config-file=" + (dir.path() / "bus.conf").string();
  {
    // The temporary stream is closed at the end of the statement, so the whole configuration is on
    // disk before the daemon starts.
    std::ofstream(dir.path() / "bus.conf")
        << "<busconfig><type>session</type><listen>unix:dir=" << dir.path().string()
        << "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
  }
  char* argv[] = {const_cast<char*>("dbus-daemon"), config.data(), const_cast<char*>("--nofork"),
                  const_cast<char*>("--print-address=1"), nullptr};
  pid_t bus = 0;
  // posix_spawnp returns an error number, not -1, so any nonzero value means that no daemon was
  // started.
  int spawned = posix_spawnp(&bus, "dbus-daemon", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    GTEST_SKIP() << "no dbus-daemon";
  }
  // The parent has closed its write end, so the read loop also ends, with an empty address, if the
  // daemon exits without printing one.
  std::string address;
  char c;
  while (::read(out[0], &c, 1) == 1 && c != '\n') address += c;
  ::close(out[0]);
  ASSERT_FALSE(address.empty());
  ::setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);

  DataProtector p({.secret_service = true, .key_file = dir.path() / "user.key"});
  auto sealed = p.protect("через запасной ключ");
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::kill(bus, SIGTERM);
  ::waitpid(bus, nullptr, 0);
  // Checked only after the variable is cleared and the daemon reaped, because a failed ASSERT
  // leaves the test at once.
  ASSERT_TRUE(sealed.has_value()) << sealed.error();
  EXPECT_EQ(p.key_origin(), "key file");
  EXPECT_TRUE(fs::exists(dir.path() / "user.key"));
}

// These run beside a Secret Service of their own (with_keyring.sh), in this order, and skip
// elsewhere. A key file made while no service ran keeps serving what it sealed once a service
// without our key appears.
TEST(DataProtectorSecretService, AnEarlierKeyFileStaysInUse) {
  // Any other value skips the test, which could otherwise leave a key in whatever service the
  // session offers.
  const char* flag = std::getenv("SORVIK_TEST_KEYRING");
  if (flag == nullptr || std::string_view(flag) != "1") GTEST_SKIP() << "no Secret Service of the test's own";
  TempFolder dir;
  fs::path key = dir.path() / "user.key";
  // The service is turned off here, so the file exists before `later` makes its first lookup.
  Sealed sealed = *DataProtector(file_only(key)).protect("раньше");
  DataProtector later({.secret_service = true, .key_file = key});
  auto opened = later.unprotect(sealed);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  // A fresh key from the service could not have opened `sealed`, so the existing file has to win
  // over making one there.
  EXPECT_EQ(later.key_origin(), "key file");
}

TEST(DataProtectorSecretService, KeepsTheKeyInTheServiceAndFindsItAgain) {
  const char* flag = std::getenv("SORVIK_TEST_KEYRING");
  if (flag == nullptr || std::string_view(flag) != "1") GTEST_SKIP() << "no Secret Service of the test's own";
  TempFolder dir;
  fs::path key = dir.path() / "user.key";
  Sealed sealed;
  {
    DataProtector first({.secret_service = true, .key_file = key});
    auto s = first.protect("в связке ключей");
    ASSERT_TRUE(s.has_value()) << s.error();
    sealed = *s;
    EXPECT_EQ(first.key_origin(), "secret service");
  }
  EXPECT_FALSE(fs::exists(key));
  // No key file was made, so the service is the only place where this object can find the key.
  DataProtector again({.secret_service = true, .key_file = key});
  auto opened = again.unprotect(sealed);
  ASSERT_TRUE(opened.has_value()) << opened.error();
  EXPECT_EQ(as_text(*opened), "в связке ключей");
  EXPECT_EQ(again.key_origin(), "secret service");
  // Without the service the same value does not open: the key lives only there.
  DataProtector file_only_one(file_only(key));
  EXPECT_FALSE(file_only_one.unprotect(sealed).has_value());
}

// A locked key is not asked for (that would bring up a prompt): the protection fails at once
// and no key file stands in for it.
TEST(DataProtectorSecretService, ALockedKeyFailsWithoutAPrompt) {
  const char* flag = std::getenv("SORVIK_TEST_KEYRING");
  if (flag == nullptr || std::string_view(flag) != "1") GTEST_SKIP() << "no Secret Service of the test's own";
  TempFolder dir;
  fs::path key = dir.path() / "user.key";
  {
    // Shows that the key is in the service and can be read, so the failure further down comes from
    // the lock alone.
    DataProtector before({.secret_service = true, .key_file = key});
    ASSERT_TRUE(before.protect("x").has_value());
    ASSERT_EQ(before.key_origin(), "secret service");
  }
  ASSERT_EQ(
      std::system("gdbus call --session --dest org.freedesktop.secrets --object-path /org/freedesktop/secrets "
                  "--method org.freedesktop.Secret.Service.Lock \"['/org/freedesktop/secrets/collection/login']\" "
                  ">/dev/null"),
      0);
  // A new object is needed, since `before` had already looked up its key and would not ask the
  // service again.
  DataProtector locked({.secret_service = true, .key_file = key});
  EXPECT_FALSE(locked.protect("x").has_value());
  EXPECT_FALSE(fs::exists(key));
}

TEST(DataProtector, CurrentUserKeepsItsKeyUnderTheDataHome) {
  TempFolder dir;
  ::setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  ::setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
  EXPECT_EQ(*default_key_file(), dir.path() / "local.sorvik.desktop" / "user.key");
  // First used after the variables are set, because the shared object looks its key up once. With
  // no bus address and an empty runtime folder there is no session bus to ask, so the key file
  // serves.
  DataProtector& p = DataProtector::current_user();
  EXPECT_EQ(&p, &DataProtector::current_user());
  Sealed sealed = *p.protect("x");
  EXPECT_TRUE(fs::exists(dir.path() / "local.sorvik.desktop" / "user.key"));
  // The key is looked up once: it stays in use after the file is gone.
  fs::remove(dir.path() / "local.sorvik.desktop" / "user.key");
  EXPECT_EQ(as_text(*p.unprotect(sealed)), "x");
  EXPECT_FALSE(fs::exists(dir.path() / "local.sorvik.desktop" / "user.key"));
}

}  // namespace
}  // namespace sorvik::platform
