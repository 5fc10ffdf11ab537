/*
 * Checks the system clock against direct readings of std::chrono, and the manual clock against the
 * amounts it is told to move. Both manual times follow an advance, while a set touches the wall
 * time alone.
 */
#include "base/clock.hpp"

#include <gtest/gtest.h>

#include <chrono>

namespace sorvik {
namespace {

TEST(Clock, SystemClockReadsTheWallTimeInMilliseconds) {
  using namespace std::chrono;
  auto before = static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  std::uint64_t now = SystemClock::instance().now_ms();
  auto after = static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
  // Equality is allowed at both ends, since all three readings can fall within one millisecond.
  EXPECT_LE(before, now);
  EXPECT_LE(now, after);
  EXPECT_GT(now, 1'600'000'000'000u);  // milliseconds, not seconds
}

TEST(Clock, ManualClockMovesOnlyWhenTold) {
  ManualClock clock(1'700'000'000'000);
  const Clock& c = clock;
  // The steady time has no agreed starting point, so the test compares differences from this
  // reading.
  auto start = c.steady();
  EXPECT_EQ(c.now_ms(), 1'700'000'000'000u);
  clock.advance(std::chrono::milliseconds(1500));
  EXPECT_EQ(c.now_ms(), 1'700'000'001'500u);
  EXPECT_EQ(c.steady() - start, std::chrono::milliseconds(1500));
  // Setting the wall time (a clock change) leaves the steady time alone.
  clock.set(5);
  EXPECT_EQ(c.now_ms(), 5u);
  EXPECT_EQ(c.steady() - start, std::chrono::milliseconds(1500));
}

}  // namespace
}  // namespace sorvik
