#include "base/fd.hpp"

#include <unistd.h>

namespace sorvik {

void Fd::reset(int fd) {
  int old = std::exchange(fd_, fd);
  // Not retried on EINTR: on Linux the descriptor is released even then.
  if (old >= 0 && old != fd) ::close(old);
}

}  // namespace sorvik
