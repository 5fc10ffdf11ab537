/*
 * Looks at the raw memory behind a buffer to see that a wipe reaches the full capacity and keeps
 * the allocation, then checks that a copy survives the wiping of its source and that a wiped list
 * ends up empty.
 */
#include "base/wiping_buffer.hpp"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

bool all_zero(const char* p, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != 0) return false;
  return true;
}

TEST(WipingBuffer, WipeZeroesTheWholeCapacity) {
  for (auto [len, cap] : {std::pair<std::size_t, std::size_t>{5, 16}, {0, 8}, {32, 32}, {1, 100}}) {
    WipingBuffer b;
    b.reserve(cap);
    // Requests below 32 are raised to 32, so the later checks compare with the capacity obtained
    // and not with cap.
    std::size_t real_cap = b.capacity();
    // Fill the spare room too, as an earlier longer secret would have.
    b.append(std::string(real_cap, 'x'));
    b.wipe();
    b.append(std::string(len, 's'));
    ASSERT_EQ(b.capacity(), real_cap);
    // Taken before the wipe; since the allocation stays, p still points at the same block
    // afterwards.
    const char* p = b.data();
    b.wipe();
    EXPECT_EQ(b.size(), 0u);
    EXPECT_EQ(b.capacity(), real_cap);
    EXPECT_EQ(b.data(), p);
    EXPECT_TRUE(all_zero(p, real_cap)) << len << "/" << cap;
  }
}

TEST(WipingBuffer, CopiesLiveTheirOwnLife) {
  WipingBuffer a("pass");
  WipingBuffer b = a;
  a.wipe();
  EXPECT_EQ(b.view(), "pass");
  EXPECT_TRUE(a.empty());
  std::vector<WipingBuffer> list;
  list.emplace_back("one");
  list.emplace_back("two");
  wipe_all(list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace sorvik
