/*
 * Copies between two descriptors: each public function opens the source, prepares the target in
 * its own way and leaves the rest to copy_fd, which returns success only after an fsync.
 */
#include "platform/core/file_copy.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/try.hpp"
#include "platform/core/files.hpp"
#include "platform/core/os_error.hpp"

namespace sorvik::platform {

namespace fs = std::filesystem;

namespace {

sorvik::unexpected<std::string> os_failure() { return sorvik::unexpected(last_os_error()); }

// copy_file_range until the end of the source; plain reads and writes where the kernel or the
// file systems refuse it.
Result<void> copy_fd(int in, int out) {
  // Once cleared it stays cleared. Both ways move the descriptors' own offsets, so the plain loop
  // goes on where the kernel stopped.
  bool kernel = true;
  std::string buf;
  for (;;) {
    if (kernel) {
      // Up to 1 GiB a call, so 2.5 GiB takes at least three calls and a last one that returns 0.
      ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t{1} << 30, 0);
      if (n > 0) continue;
      if (n == 0) break;
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP || errno == EPERM) {
        kernel = false;
        continue;
      }
      return os_failure();
    }
    if (buf.empty()) buf.resize(1 << 20);
    ssize_t n = ::read(in, buf.data(), buf.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure();
    }
    if (n == 0) break;
    if (auto w = write_all(out, std::string_view(buf.data(), static_cast<std::size_t>(n))); !w) return w;
  }
  while (::fsync(out) != 0) {
    if (errno != EINTR) return os_failure();
  }
  return {};
}

}  // namespace

Result<void> copy_to_new_file(const fs::path& from, const fs::path& to) {
  SORVIK_TRY(in, open_file(from, false));
  SORVIK_TRY(out, create_new_file(to));
  auto copied = copy_fd(in->get(), out->get());
  if (!copied) {
    // `copied` already holds the error, so closing and unlinking cannot replace it.
    out = FileHandle();
    ::unlink(to.c_str());
  }
  return copied;
}

Result<void> copy_over_file(const fs::path& from, const fs::path& to) {
  SORVIK_TRY(in, open_file(from, false));
  // Comes after the source is open, so a missing source leaves the target untouched. Without
  // O_CREAT a missing target is an error.
  int fd = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return os_failure();
  FileHandle out(fd);
  return copy_fd(in->get(), out.get());
}

}  // namespace sorvik::platform
