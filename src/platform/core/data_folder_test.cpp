/*
 * Runs the pure path function on given values, so the results don't depend on the environment of
 * the test run.
 */
#include "platform/core/data_folder.hpp"

#include <gtest/gtest.h>

namespace sorvik::platform {
namespace {

TEST(DataFolder, FollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* want;  // null: refused
  };
  // An unset, empty or relative XDG value falls back to the home folder; without a usable home
  // there is nothing left, and the call is refused.
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/local.sorvik.desktop/data"},
      {nullptr, "/home/u", "/home/u/.local/share/local.sorvik.desktop/data"},
      {"", "/home/u", "/home/u/.local/share/local.sorvik.desktop/data"},
      {"relative/data", "/home/u", "/home/u/.local/share/local.sorvik.desktop/data"},
      {nullptr, nullptr, nullptr},
      {nullptr, "relative", nullptr},
  };
  for (const Case& c : cases) {
    auto got = default_data_folder_from(c.xdg, c.home);
    if (c.want == nullptr) {
      EXPECT_FALSE(got.has_value()) << (c.home ? c.home : "(null)");
    } else {
      ASSERT_TRUE(got.has_value()) << got.error();
      EXPECT_EQ(got->string(), c.want);
    }
  }
}

}  // namespace
}  // namespace sorvik::platform
