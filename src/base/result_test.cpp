/*
 * Checks both states of Result, value and error, through small helpers that fail on demand, then
 * with a payload that can be moved but not copied.
 */
#include "base/result.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace sorvik {
namespace {

Result<int> half(int n) {
  // Comparing with 0 also catches negative odd numbers, for which n % 2 is -1.
  if (n % 2 != 0) return unexpected(std::string("нечётное"));
  return n / 2;
}

Result<void> check(bool good) {
  if (!good) return unexpected(std::string("плохо"));
  return {};
}

TEST(Result, ValueOrError) {
  auto a = half(8);
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(*a, 4);
  auto b = half(3);
  ASSERT_FALSE(b);
  EXPECT_EQ(b.error(), "нечётное");
  EXPECT_EQ(b.value_or(-1), -1);
}

TEST(Result, VoidAndMoveOnly) {
  EXPECT_TRUE(check(true).has_value());
  EXPECT_EQ(check(false).error(), "плохо");
  Result<std::unique_ptr<int>> p = std::make_unique<int>(7);
  Result<std::unique_ptr<int>> q = std::move(p);
  EXPECT_EQ(**q, 7);
  // Assigning an error over a held pointer switches q from value to error after construction.
  q = unexpected(std::string("нет"));
  EXPECT_EQ(q.error(), "нет");
}

}  // namespace
}  // namespace sorvik
