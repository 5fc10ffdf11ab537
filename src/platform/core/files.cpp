/*
 * Wraps the POSIX file calls so that failures come back as a Result with the system's text.
 * Descriptors go into a FileHandle as soon as they are open, so early returns close them. Checks
 * of kind and mode are made on the open descriptor, so the object checked is the one then changed.
 * Files are made with mode 0600 and folders with 0700, whatever the umask.
 */
#include "platform/core/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/try.hpp"
#include "platform/core/os_error.hpp"

namespace sorvik::platform {

namespace fs = std::filesystem;

namespace {

// The default argument is evaluated at each call, so it must be called before anything else can
// change errno.
sorvik::unexpected<std::string> os_failure(int code = errno) { return sorvik::unexpected(os_error_text(code)); }

FileInfo info_of(const struct stat& st) {
  FileInfo info;
  if (S_ISREG(st.st_mode)) info.kind = FileKind::file;
  else if (S_ISDIR(st.st_mode)) info.kind = FileKind::folder;
  else if (S_ISLNK(st.st_mode)) info.kind = FileKind::link;
  else info.kind = FileKind::other;
  info.size = static_cast<std::uint64_t>(st.st_size);
  // Widened before the multiplication: 2 s and 5 ns give 2000000005.
  info.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return info;
}

// mkdir under any umask: the mode is set again on the made folder, through a handle so that a
// link put in its place is not followed.
Result<void> mkdir_private(const fs::path& path) {
  if (::mkdir(path.c_str(), 0700) != 0) return os_failure();
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return os_failure();
  FileHandle h(fd);
  if (::fchmod(fd, 0700) != 0) return os_failure();
  return {};
}

}  // namespace

FileHandle& FileHandle::operator=(FileHandle&& o) noexcept {
  if (this != &o) {
    // The descriptor held so far is closed first, or it would leak; the self-move check keeps it
    // from closing its own.
    if (fd_ >= 0) ::close(fd_);
    fd_ = o.release();
  }
  return *this;
}

FileHandle::~FileHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// A missing path is an answer, not an error: the default FileInfo, whose kind path_exists compares
// with `missing`. Other failures, such as a file used as a folder in the path, stay errors. A
// dangling link counts as present.
Result<FileInfo> examine(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return FileInfo{};
    return os_failure();
  }
  return info_of(st);
}

Result<bool> path_exists(const fs::path& path) {
  SORVIK_TRY(info, examine(path));
  return info->kind != FileKind::missing;
}

bool is_file_following_links(const fs::path& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Works from the innermost folder outwards. With only /a present, /a/b/c calls itself for /a/b and
// then /a, which returns at once; b and c are made on the way back. Folders that exist keep their
// mode, and a link to a folder is accepted.
Result<void> make_folders(const fs::path& path) {
  if (path.empty()) return {};
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return {};
    return os_failure(EEXIST);
  }
  if (errno != ENOENT) return os_failure();
  fs::path parent = path.parent_path();
  // The root is its own parent, so this comparison ends the recursion there.
  if (!parent.empty() && parent != path) {
    if (auto made = make_folders(parent); !made) return made;
  }
  auto made = mkdir_private(path);
  // Another thread or process may have made it meanwhile.
  if (!made && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return {};
  return made;
}

// Unlike make_folders, fails when the name exists or the parent is missing.
Result<void> make_folder(const fs::path& path) { return mkdir_private(path); }

Result<void> close_folder(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return os_failure();
  FileHandle h(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_failure();
  // 07777 takes in the setuid, setgid and sticky bits, so 02700 is also set back to 0700.
  if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) return os_failure();
  return {};
}

Result<void> close_file(const fs::path& path) {
  // Non-blocking, so that a pipe put in the file's place does not hold the open up.
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return os_failure();
  FileHandle h(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0) return os_failure();
  if (!S_ISREG(st.st_mode)) return os_failure(EINVAL);
  if ((st.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) return os_failure();
  return {};
}

Result<FileHandle> create_new_file(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return os_failure();
  FileHandle h(fd);
  // The umask can only take bits away from the mode given to open; this puts them back.
  if (::fchmod(fd, 0600) != 0) return os_failure();
  return h;
}

// O_NOFOLLOW refuses a link only as the last part of the path; links among the folders before it
// are followed.
Result<FileHandle> open_file(const fs::path& path, bool writable) {
  int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return os_failure();
  return FileHandle(fd);
}

Result<std::string> read_head(const fs::path& path, std::size_t count) {
  SORVIK_TRY(f, open_file(path, false));
  std::string out;
  char buf[65536];
  while (out.size() < count) {
    // Never asks for more than is still missing: for a count of 70000, at most 65536 bytes and
    // then the remaining 4464. A shorter file gives a shorter result without an error.
    std::size_t want = std::min(sizeof buf, count - out.size());
    ssize_t n = ::read(f->get(), buf, want);
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure();
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return out;
}

// The largest size_t serves as no limit, so the read goes on to the end of the file.
Result<std::string> read_file(const fs::path& path) { return read_head(path, static_cast<std::size_t>(-1)); }

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return os_failure();
    }
    // A write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

Result<void> remove_file(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return os_failure();
  return {};
}

Result<void> remove_folder(const fs::path& path) {
  if (::rmdir(path.c_str()) != 0) return os_failure();
  return {};
}

// Entries come in the order readdir gives them, unsorted, and describe links themselves, not their
// targets.
Result<std::vector<FolderEntry>> list_folder(const fs::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return os_failure();
  // On success the stream owns the descriptor and closedir closes it; only a failure leaves it to
  // be closed by hand.
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    int code = errno;
    ::close(fd);
    return os_failure(code);
  }
  std::vector<FolderEntry> out;
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    dirent* e = ::readdir(dir);
    if (e == nullptr) {
      int code = errno;
      if (code != 0) {
        ::closedir(dir);
        return os_failure(code);
      }
      break;
    }
    std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    // Looked up relative to the open folder, so a rename of its path meanwhile does no harm. An
    // entry removed since readdir fails the whole listing.
    if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      int code = errno;
      ::closedir(dir);
      return os_failure(code);
    }
    out.push_back({std::string(name), info_of(st)});
  }
  ::closedir(dir);
  return out;
}

}  // namespace sorvik::platform
