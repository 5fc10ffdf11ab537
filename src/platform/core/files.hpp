// Files and folders of the storage: made private to the user whatever the umask, examined
// without following links, listed, removed. Every failure is the system's text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.hpp"

namespace sorvik::platform {

// An open file descriptor, closed when dropped.
class FileHandle {
 public:
  FileHandle() = default;
  explicit FileHandle(int fd) : fd_(fd) {}
  FileHandle(FileHandle&& o) noexcept : fd_(o.release()) {}
  FileHandle& operator=(FileHandle&& o) noexcept;
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  ~FileHandle();
  int get() const { return fd_; }
  int release() {
    int f = fd_;
    fd_ = -1;
    return f;
  }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

enum class FileKind : std::uint8_t { missing, file, folder, link, other };

struct FileInfo {
  FileKind kind = FileKind::missing;
  std::uint64_t size = 0;
  std::int64_t modified_ns = 0;  // last write, nanoseconds since 1970
  bool operator==(const FileInfo&) const = default;
};

// lstat: a missing path is kind `missing`, not an error.
Result<FileInfo> examine(const std::filesystem::path& path);
// Whether something (of any kind, links not followed) is at the path.
Result<bool> path_exists(const std::filesystem::path& path);
// Whether the path leads to a regular file, links followed; any failure is false.
bool is_file_following_links(const std::filesystem::path& path);

// Makes the folder and every missing parent; each folder made here gets mode 0700.
Result<void> make_folders(const std::filesystem::path& path);
// Makes one folder (its parent must exist; an existing one is an error), mode 0700.
Result<void> make_folder(const std::filesystem::path& path);
// Gives an existing folder (not a link) mode 0700 when it has another.
Result<void> close_folder(const std::filesystem::path& path);
// Gives an existing regular file (not a link) mode 0600 when it has another.
Result<void> close_file(const std::filesystem::path& path);

// Creates a new empty file, mode 0600, refusing any existing name (links included).
Result<FileHandle> create_new_file(const std::filesystem::path& path);
// Opens an existing file without following a link at its last component.
Result<FileHandle> open_file(const std::filesystem::path& path, bool writable);

// Reads a whole file (links not followed).
Result<std::string> read_file(const std::filesystem::path& path);
// Reads up to `count` bytes from the start.
Result<std::string> read_head(const std::filesystem::path& path, std::size_t count);
// Writes all bytes to an open file.
Result<void> write_all(int fd, std::string_view bytes);

Result<void> remove_file(const std::filesystem::path& path);
Result<void> remove_folder(const std::filesystem::path& path);  // an empty one

struct FolderEntry {
  std::string name;
  FileInfo info;  // lstat of the entry
};
// The entries of a folder in the order the system gives them, "." and ".." left out.
Result<std::vector<FolderEntry>> list_folder(const std::filesystem::path& path);

}  // namespace sorvik::platform
