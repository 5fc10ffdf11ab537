/*
 * Checks who owns a descriptor by asking the kernel whether its number is still open. Each test
 * keeps the raw number aside, so it can look after the owner has closed, moved or released it.
 */
#include "base/fd.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <utility>

namespace sorvik {
namespace {

// F_GETFD changes nothing and fails on a closed number. The answer holds only while no later open
// has reused that number.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

int open_null() { return ::open("/dev/null", O_RDONLY | O_CLOEXEC); }

TEST(Fd, ClosesOnceWhenTheOwnerGoes) {
  int raw = open_null();
  ASSERT_GE(raw, 0);
  {
    Fd fd(raw);
    EXPECT_TRUE(fd);
    EXPECT_EQ(fd.get(), raw);
  }
  EXPECT_FALSE(is_open(raw));
}

TEST(Fd, MovingHandsTheDescriptorOn) {
  int raw = open_null();
  Fd a(raw);
  Fd b(std::move(a));
  // Reading the moved-from owner is intended: moving must leave it empty, or two owners would
  // close one descriptor.
  EXPECT_FALSE(a);
  EXPECT_EQ(b.get(), raw);
  Fd c;
  int other = open_null();
  c.reset(other);
  c = std::move(b);  // closes `other`, takes `raw`
  EXPECT_FALSE(is_open(other));
  EXPECT_TRUE(is_open(raw));
  EXPECT_EQ(c.get(), raw);
}

TEST(Fd, ReleaseKeepsItOpenAndResetClosesTheOld) {
  int raw = open_null();
  Fd fd(raw);
  EXPECT_EQ(fd.release(), raw);
  EXPECT_FALSE(fd);
  EXPECT_TRUE(is_open(raw));
  fd.reset(raw);
  fd.reset(raw);  // the same descriptor again is kept, not closed
  EXPECT_TRUE(is_open(raw));
  fd.reset();
  EXPECT_FALSE(is_open(raw));
}

}  // namespace
}  // namespace sorvik
