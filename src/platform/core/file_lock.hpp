// An exclusive lock between processes on one file, taken without waiting and held while the
// object lives. The file is made when missing (mode 0600), never truncated, never deleted.
#pragma once

#include <filesystem>

#include "base/result.hpp"
#include "platform/core/files.hpp"

namespace sorvik::platform {

class FileLock {
 public:
  // Fails with the system's text when the file cannot be opened (a link at its place included)
  // or another open handle, of this process or another, holds the lock.
  static Result<FileLock> acquire(const std::filesystem::path& path);

  FileLock(FileLock&&) noexcept = default;
  FileLock& operator=(FileLock&&) noexcept = default;
  bool held() const { return static_cast<bool>(fd_); }

 private:
  explicit FileLock(FileHandle fd) : fd_(std::move(fd)) {}
  FileHandle fd_;
};

}  // namespace sorvik::platform
