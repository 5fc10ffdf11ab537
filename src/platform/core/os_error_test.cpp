/*
 * Pins the exact wording for known codes, passed directly or taken from errno, and so expects the
 * system's untranslated English messages.
 */
#include "platform/core/os_error.hpp"

#include <gtest/gtest.h>

#include <cerrno>

namespace sorvik::platform {
namespace {

TEST(OsError, SystemTextThenTheNumber) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
  errno = EEXIST;
  EXPECT_EQ(last_os_error(), "File exists (os error 17)");
}

}  // namespace
}  // namespace sorvik::platform
