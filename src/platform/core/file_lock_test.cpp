/*
 * Checks that the lock is exclusive within and between processes, ends with its holder and does
 * not follow a link.
 */
#include "platform/core/file_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/testing_folder.hpp"

namespace sorvik::platform {
namespace {

TEST(FileLock, OneHolderAtATime) {
  TempFolder t;
  auto path = t / "sorvik.lock";
  {
    auto first = FileLock::acquire(path);
    ASSERT_TRUE(first.has_value()) << first.error();
    // A second handle in the same process is refused like another process would be.
    auto second = FileLock::acquire(path);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), "Resource temporarily unavailable (os error 11)");
    pid_t child = ::fork();
    // The child opens the file anew, so it competes with `first` instead of sharing its lock.
    // _exit skips the destructors and test cleanup inherited from the parent; 0 means refused.
    if (child == 0) ::_exit(FileLock::acquire(path).has_value() ? 1 : 0);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "another process is refused";
  }
  EXPECT_TRUE(FileLock::acquire(path).has_value()) << "dropping the holder releases the lock";
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 0);
}

TEST(FileLock, ALinkInPlaceOfTheFileIsRefused) {
  TempFolder t;
  // The target does not exist, so an open that followed the link would create it.
  ASSERT_EQ(::symlink("target", (t / "sorvik.lock").c_str()), 0);
  EXPECT_FALSE(FileLock::acquire(t / "sorvik.lock").has_value());
  EXPECT_FALSE(std::filesystem::exists(t / "target"));
}

}  // namespace
}  // namespace sorvik::platform
