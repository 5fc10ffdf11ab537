/*
 * Fills an anonymous memory file with a copy of the bytes and seals it before returning its
 * descriptor.
 */
#include "platform/core/shared_memory.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace sorvik::platform {

Result<Fd> sealed_copy(std::span<const std::uint8_t> bytes, const char* name) {
  auto failed = [](const char* what) { return unexpected(std::string(what) + ": " + std::strerror(errno)); };
  Fd fd(memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING));
  if (!fd) return failed("memfd_create");
  // Written, not mapped: a writable mapping would have to go before the write seal is accepted.
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the data, so each round continues after the bytes already
    // stored.
    ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return failed("write");
    done += static_cast<std::size_t>(n);
  }
  // Sealing comes last because the write and grow seals would refuse the writes above; F_SEAL_SEAL
  // then freezes the set of seals.
  if (fcntl(fd.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
    return failed("F_ADD_SEALS");
  return fd;
}

}  // namespace sorvik::platform
