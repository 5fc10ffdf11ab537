/*
 * Opens or makes the file, checks its kind and mode, then takes flock on it; the descriptor moves
 * into the FileLock, and closing it releases the lock.
 */
#include "platform/core/file_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/core/os_error.hpp"

namespace sorvik::platform {

Result<FileLock> FileLock::acquire(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return sorvik::unexpected(last_os_error());
  FileHandle handle(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return sorvik::unexpected(last_os_error());
  if (!S_ISREG(st.st_mode)) return sorvik::unexpected(os_error_text(EINVAL));
  if ((st.st_mode & 0077) != 0 && ::fchmod(fd, 0600) != 0) return sorvik::unexpected(last_os_error());
  // flock belongs to the open file, not the process, so a second open conflicts even here.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EINTR) return sorvik::unexpected(last_os_error());
  }
  return FileLock(std::move(handle));
}

}  // namespace sorvik::platform
