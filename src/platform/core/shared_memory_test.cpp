/*
 * Checks a sealed copy from both sides: its size, flags and contents must match what was asked
 * for, and each attempt to alter it must fail.
 */
#include "platform/core/shared_memory.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace sorvik::platform {
namespace {

TEST(SealedCopy, HoldsTheBytesAndCannotBeChanged) {
  // Past one page and not a multiple of it.
  std::vector<std::uint8_t> bytes(3 * 4096 + 7);
  // The cast keeps the low byte: i = 9 gives 279, stored as 23.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
  auto fd = sealed_copy(bytes, "test");
  // Stops the test here on failure, since the lines below use the descriptor.
  ASSERT_TRUE(fd) << fd.error();
  struct stat st {};
  ASSERT_EQ(fstat(fd->get(), &st), 0);
  EXPECT_EQ(static_cast<std::size_t>(st.st_size), bytes.size());
  EXPECT_EQ(fcntl(fd->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_EQ(fcntl(fd->get(), F_GET_SEALS), F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL);

  void* seen = mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, fd->get(), 0);
  ASSERT_NE(seen, MAP_FAILED);
  EXPECT_EQ(
      std::vector<std::uint8_t>(static_cast<std::uint8_t*>(seen), static_cast<std::uint8_t*>(seen) + bytes.size()),
      bytes);
  munmap(seen, bytes.size());

  // No writing, no shared writable mapping, no shrinking or growing, no seal taken off.
  std::uint8_t one = 1;
  EXPECT_EQ(pwrite(fd->get(), &one, 1, 0), -1);
  EXPECT_EQ(mmap(nullptr, bytes.size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd->get(), 0), MAP_FAILED);
  // The file holds 12295 bytes, so 10 tries the shrink seal and the doubled size below tries the
  // grow seal.
  EXPECT_NE(ftruncate(fd->get(), 10), 0);
  EXPECT_NE(ftruncate(fd->get(), static_cast<off_t>(bytes.size()) * 2), 0);
  // F_SEAL_WRITE is already set; the call is still refused because F_SEAL_SEAL bars any further
  // F_ADD_SEALS.
  EXPECT_NE(fcntl(fd->get(), F_ADD_SEALS, F_SEAL_WRITE), 0);
}

}  // namespace
}  // namespace sorvik::platform
