/*
 * Decides from a marker file whether the program is portable, and if so makes its data folders
 * beside it. The marker is read, checked as UTF-8, trimmed and compared with one fixed text;
 * folders are touched only after that succeeds. A missing marker is a normal "no", while one that
 * is present but wrong is an error.
 */
#include "app/portable.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/core/instance_key.hpp"

namespace sorvik::app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kBadMarker = "Неизвестный формат файла Sorvik.portable. Проверьте папку приложения.";

// The code point starting at `i`, or none; well-formed UTF-8 assumed.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return len = 1, c;
  // The bytes C2 A0 give (2 << 6) | 0x20 = 0xA0, the no-break space.
  if ((c >> 5) == 6 && i + 1 < s.size()) return len = 2, ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
  if ((c >> 4) == 14 && i + 2 < s.size())
    return len = 3, ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
  if (i + 3 < s.size())
    return len = 4, ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
  return len = 1, 0xFFFD;
}

bool unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The failure names the first service folder that could not be made, as creating them all at
// once would.
sorvik::unexpected<std::string> cannot_make(const PortableFolders& folders, const fs::path& failed, int err) {
  // A failure on the parent folder is reported under the WebView2 path, since that is the first
  // service folder it prevents.
  const fs::path& named = failed == folders.temp ? folders.temp : folders.webview;
  return sorvik::unexpected("Не удалось создать папку " + named.string() + ". Проверьте права на запись. " +
                            std::error_code(err, std::generic_category()).message());
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t len = 1;
    if (!unicode_space(decode_at(text, start, len))) break;
    start += len;
  }
  // Scans forward, as code points have varying lengths, and remembers the end of the last one that
  // isn't white space. For "Sorvik portable v1\n" the scan ends at 19 and last_end stays at 18.
  // Text of white space alone gives an empty view.
  std::size_t end = start, last_end = start;
  while (end < text.size()) {
    std::size_t len = 1;
    char32_t c = decode_at(text, end, len);
    end += len;
    if (!unicode_space(c)) last_end = end;
  }
  return text.substr(start, last_end - start);
}

Result<bool> read_portable_marker(const fs::path& program_folder) {
  fs::path marker = program_folder / "Sorvik.portable";
  struct stat st{};
  // The link itself is examined, not its target, so a symbolic link fails the regular-file check
  // below even when it points to a good marker.
  if (::lstat(marker.c_str(), &st) != 0) {
    if (errno == ENOENT) return false;
    return sorvik::unexpected(std::string(std::strerror(errno)));
  }
  if (!S_ISREG(st.st_mode)) return sorvik::unexpected(std::string(kBadMarker));
  std::ifstream in(marker, std::ios::binary);
  if (!in) return sorvik::unexpected(std::string(std::strerror(errno)));
  std::ostringstream buf;
  buf << in.rdbuf();
  std::string text = buf.str();
  // Text that the conversion changes wasn't valid UTF-8. This must precede the trimming, whose
  // decoder relies on well-formed input.
  if (platform::lossy_utf8(text) != text) return sorvik::unexpected(std::string("stream did not contain valid UTF-8"));
  if (trim_unicode_space(text) != "Sorvik portable v1") return sorvik::unexpected(std::string(kBadMarker));
  return true;
}

Result<std::optional<PortableFolders>> prepare_portable_folders(const fs::path& program_folder) {
  auto portable = read_portable_marker(program_folder);
  if (!portable) return sorvik::unexpected(portable.error());
  if (!*portable) return std::optional<PortableFolders>{};
  fs::path data = program_folder / "SorvikData";
  PortableFolders folders{data / "WebView2", data / "Temp"};
  // Like every data folder: for this user only from the moment they exist, and closed again when
  // an earlier run left them open.
  for (const fs::path& folder : {data, folders.webview, folders.temp}) {
    // The parent comes first in the list because mkdir makes one level only. An existing entry is
    // accepted here and its type is checked next.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return cannot_make(folders, folder, errno);
    struct stat st{};
    if (::lstat(folder.c_str(), &st) != 0) return cannot_make(folders, folder, errno);
    if (!S_ISDIR(st.st_mode)) return cannot_make(folders, folder, ENOTDIR);
    // Applies to folders from an earlier run, and also to new ones, whose mode the process umask
    // may have reduced.
    if ((st.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) return cannot_make(folders, folder, errno);
  }
  return std::optional<PortableFolders>(folders);
}

}  // namespace sorvik::app
