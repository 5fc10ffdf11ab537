/*
 * Follows one deadline of 1000 from unset through not yet due to taken exactly at its time, then
 * gone.
 */
#include "host/time_cells.hpp"

#include <gtest/gtest.h>

namespace sorvik::host {
namespace {

TEST(TimeCells, TickerTakesAPassedDeadlineOnce) {
  TimeCells cells;
  EXPECT_EQ(cells.take_passed_deadline(100), std::nullopt);  // nothing watched
  cells.focus_deadline.store(1000);
  // One millisecond early gives nothing and leaves the cell unchanged.
  EXPECT_EQ(cells.take_passed_deadline(999), std::nullopt);
  EXPECT_EQ(cells.focus_deadline.load(), 1000u);
  EXPECT_EQ(cells.take_passed_deadline(1000), std::optional<std::uint64_t>(1000));
  EXPECT_EQ(cells.focus_deadline.load(), 0u);
  EXPECT_EQ(cells.take_passed_deadline(5000), std::nullopt);
}

}  // namespace
}  // namespace sorvik::host
