/*
 * Changes names with one system call and then flushes the folders concerned, since a rename or
 * unlink is durable only once its folder is. sync_file is separate: a caller flushes the content
 * before renaming it into place.
 */
#include "platform/core/file_place.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "platform/core/files.hpp"
#include "platform/core/os_error.hpp"

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
#endif

namespace sorvik::platform {

namespace fs = std::filesystem;

namespace {

// A bare "a.txt" has an empty parent, which cannot be opened, so the current folder is named
// instead.
fs::path folder_of(const fs::path& p) {
  fs::path parent = p.parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

Result<void> fsync_fd(int fd) {
  while (::fsync(fd) != 0) {
    if (errno != EINTR) return sorvik::unexpected(last_os_error());
  }
  return {};
}

Result<void> sync_both(const fs::path& from, const fs::path& to) {
  // The target's folder goes first, so the new name is on disk before the loss of the old one is
  // flushed.
  fs::path a = folder_of(to), b = folder_of(from);
  if (auto s = sync_folder(a); !s) return s;
  if (a != b) return sync_folder(b);
  return {};
}

}  // namespace

Result<void> sync_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return sorvik::unexpected(last_os_error());
  FileHandle h(fd);
  return fsync_fd(fd);
}

Result<void> sync_folder(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return sorvik::unexpected(last_os_error());
  FileHandle h(fd);
  return fsync_fd(fd);
}

Result<void> rename_replacing(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return sorvik::unexpected(last_os_error());
  // An error from here on means that the rename was done but may not survive a crash.
  return sync_both(from, to);
}

Result<void> rename_no_replace(const fs::path& from, const fs::path& to, bool* taken) {
  if (taken != nullptr) *taken = false;
  if (::syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
    // Stays false for other failures, so a caller can tell a taken name from a real error.
    if (errno == EEXIST && taken != nullptr) *taken = true;
    return sorvik::unexpected(last_os_error());
  }
  return sync_both(from, to);
}

Result<void> remove_synced(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return sorvik::unexpected(last_os_error());
  return sync_folder(folder_of(path));
}

}  // namespace sorvik::platform
