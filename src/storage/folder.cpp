/*
 * Chooses between the per-user and the portable storage folder, judges the database file by its
 * first bytes, and puts new files in place so that the final name never shows a half-written one.
 * Paths are examined before they are read, so a link or a folder under an expected name is refused
 * or skipped. Placement and tidying belong together: the first builds a temporary name, and the
 * second recognises that same pattern after a crash. Tidying must run while the caller holds the
 * store's lock, otherwise it could delete a placement still under way.
 */
#include "storage/folder.hpp"

#include <unistd.h>

#include <charconv>
#include <chrono>

#include "base/try.hpp"
#include "json/utf8.hpp"
#include "platform/core/file_place.hpp"
#include "platform/core/files.hpp"
#include "platform/core/os_error.hpp"
#include "storage/copy_names.hpp"

namespace sorvik::storage {

namespace fs = std::filesystem;
using platform::FileKind;

namespace {

// A 64-bit value has at most 20 digits, so the buffer cannot run out; to_chars writes no
// terminator, hence the string is built from the two pointers.
std::string decimal(std::uint64_t v) {
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

// The code point at `i` of valid UTF-8, and its length.
char32_t decode_at(std::string_view s, std::size_t i, std::size_t& len) {
  auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]) & 0x3Fu; };
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) return len = 1, c;
  // The lead byte's high bits give the length. The bytes C2 A0 become (2 << 6) | 0x20 = 0xA0, the
  // no-break space.
  if ((c >> 5) == 6 && i + 1 < s.size()) return len = 2, ((c & 0x1Fu) << 6) | b(1);
  if ((c >> 4) == 14 && i + 2 < s.size()) return len = 3, ((c & 0x0Fu) << 12) | (b(1) << 6) | b(2);
  if (i + 3 < s.size()) return len = 4, ((c & 0x07u) << 18) | (b(1) << 12) | (b(2) << 6) | b(3);
  // A sequence cut short by the end of the text counts as one byte, so callers that step by the
  // length still move forward.
  return len = 1, 0xFFFD;
}

// The zero-width space U+200B lies just past the 2000 to 200A range and does not count.
bool unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

std::uint64_t now_ms() {
  using namespace std::chrono;
  return static_cast<std::uint64_t>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

std::string about_file(std::string_view name, std::string_view error) {
  std::string out(name);
  out += " — ";
  out += error;
  return out;
}

// Returns a view into the caller's text, which must outlive it.
std::string_view trim_unicode_space(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t len = 1;
    if (!unicode_space(decode_at(text, start, len))) break;
    start += len;
  }
  // The end is found by scanning forward, since characters vary in length: `last` stays behind the
  // latest character that is not a space. For "\ta b\n" start is 1 and last is 4, leaving "a b".
  // Text of spaces alone leaves last at start and gives an empty view.
  std::size_t end = start, last = start;
  while (end < text.size()) {
    std::size_t len = 1;
    char32_t c = decode_at(text, end, len);
    end += len;
    if (!unicode_space(c)) last = end;
  }
  return text.substr(start, last - start);
}

Result<bool> read_portable_marker(const fs::path& program_folder) {
  fs::path marker = program_folder / names::marker;
  SORVIK_TRY(info, platform::examine(marker));
  if (info->kind == FileKind::missing) return false;
  if (info->kind != FileKind::file) return failure(texts::bad_marker);
  SORVIK_TRY(text, platform::read_file(marker));
  // Must come before the trimming, whose decoder expects valid UTF-8.
  if (!json::valid_utf8_scalar(text->data(), text->size())) return failure("stream did not contain valid UTF-8");
  // Unknown content is an error rather than "not portable", so a damaged marker cannot silently
  // switch the program to the other storage folder.
  if (trim_unicode_space(*text) != names::marker_text) return failure(texts::bad_marker);
  return true;
}

// Three outcomes: an error, an empty optional when not portable, or both paths once the folders
// exist.
Result<std::optional<PortableFolders>> prepare_portable_folders(const fs::path& program_folder) {
  SORVIK_TRY(portable, read_portable_marker(program_folder));
  if (!*portable) return std::optional<PortableFolders>{};
  fs::path data = program_folder / names::portable_folder;
  PortableFolders folders{data / "WebView2", data / "Temp"};
  for (const fs::path& folder : {folders.webview, folders.temp}) {
    auto made = platform::make_folders(folder);
    // Like every data folder, for this user only, also when an earlier run left them open.
    if (made) made = platform::close_folder(data);
    if (made) made = platform::close_folder(folder);
    // Each step runs only if the one before it succeeded, so the message ends with the first
    // failure.
    if (!made)
      return sorvik::unexpected("Не удалось создать папку " + folder.string() + ". Проверьте права на запись. " +
                                made.error());
  }
  return std::optional<PortableFolders>(folders);
}

Result<void> set_portable_marker(const fs::path& program_folder, bool portable) {
  // Reading first means a marker with unknown content stops the change in both directions and is
  // neither overwritten nor deleted.
  SORVIK_TRY(now, read_portable_marker(program_folder));
  // Also needed because the placement below refuses an existing target.
  if (*now == portable) return {};
  fs::path marker = program_folder / names::marker;
  if (!portable) return platform::remove_synced(marker);
  return place_file_atomically(marker, [](const fs::path& temp) -> Result<void> {
    SORVIK_TRY(f, platform::open_file(temp, true));
    return platform::write_all(f->get(), names::marker_text);
  });
}

fs::path folder_for_mode(const fs::path& default_folder, const fs::path& program_folder, bool portable) {
  return portable ? program_folder / names::portable_folder : default_folder;
}

Result<bool> probe_database_file(const fs::path& path) {
  SORVIK_TRY(info, platform::examine(path));
  if (info->kind == FileKind::missing) return false;
  if (info->kind != FileKind::file) return failure(texts::odd_database);
  SORVIK_TRY(head, platform::read_head(path, 24));
  // Covers the empty file, which SQLite takes for a new database.
  if (head->size() < 16) return false;
  static constexpr char header[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  // The length of 16 includes the closing zero byte, so "SQLite format 3" followed by a byte of 1
  // does not match.
  if (head->starts_with(std::string_view(header, 16))) return false;
  // A plain file whose first bytes were damaged still has the fixed fields behind them (format
  // versions 1 or 2, then the payload fractions 64, 32, 32); in an encrypted file they are
  // ciphertext. Taking it for encrypted would ask for a password that cannot exist.
  if (head->size() < 24) return true;
  auto at = [&](std::size_t i) { return static_cast<unsigned char>((*head)[i]); };
  auto version = [](unsigned char v) { return v == 1 || v == 2; };
  // Byte 20, the reserved space per page, may vary and is left out. Random ciphertext passes these
  // five tests about once in 2^38 files: 2/256 twice, then 1/256 three times.
  return !(version(at(18)) && version(at(19)) && at(21) == 64 && at(22) == 32 && at(23) == 32);
}

Result<bool> has_side_files(const fs::path& active_folder) {
  for (std::string_view suffix : names::side_suffixes) {
    std::string name(names::database);
    name += suffix;
    SORVIK_TRY(found, platform::path_exists(active_folder / name));
    if (*found) return true;
  }
  return false;
}

Result<void> check_backups_folder(const fs::path& path) {
  SORVIK_TRY(info, platform::examine(path));
  if (info->kind == FileKind::missing) return sorvik::unexpected(platform::os_error_text(ENOENT));
  if (info->kind != FileKind::folder) return failure(texts::folder_unavailable);
  return {};
}

// Works from the end of the name: "sorvik-auto-1700000000001.42.7.tmp-wal" loses "-wal", ".tmp",
// ".7" and ".42", and what remains must be the stem of a copy.
bool is_placement_leftover(std::string_view name) {
  for (std::string_view suffix : names::side_suffixes) {
    if (name.ends_with(suffix)) {
      name.remove_suffix(suffix.size());
      break;
    }
  }
  if (!name.ends_with(".tmp")) return false;
  name.remove_suffix(4);
  // "<stem>.<pid>.<ms>": two runs of digits behind the stem of a copy name.
  for (int run = 0; run < 2; ++run) {
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot + 1 == name.size()) return false;
    for (char c : name.substr(dot + 1))
      if (c < '0' || c > '9') return false;
    name = name.substr(0, dot);
  }
  // Going through the parser keeps the kinds and the digit count the same as for finished copies.
  // "sorvik.1.2.tmp" leaves "sorvik", which is no copy, so it is not a leftover.
  return parse_copy_name(std::string(name) + ".sqlite3").has_value();
}

void tidy_storage_folder(const fs::path& active_folder) {
  // Modes are tightened where the file system allows it; a folder on a medium without modes
  // must still open.
  (void)platform::close_folder(active_folder);
  for (std::string_view suffix :
       {std::string_view(), names::side_suffixes[0], names::side_suffixes[1], names::side_suffixes[2]}) {
    fs::path file = active_folder / (std::string(names::database) + std::string(suffix));
    auto info = platform::examine(file);
    // The kind test keeps a link from having the mode of its target changed.
    if (info && info->kind == FileKind::file) (void)platform::close_file(file);
  }
  fs::path backups = active_folder / names::backups;
  auto info = platform::examine(backups);
  // If "backups" is a link, the tidying ends here and nothing behind it is touched.
  if (!info || info->kind != FileKind::folder) return;
  (void)platform::close_folder(backups);
  auto listed = platform::list_folder(backups);
  if (!listed) return;
  for (const platform::FolderEntry& e : *listed) {
    if (e.info.kind != FileKind::file) continue;
    // Placements run under the store's lock, which this store now holds: whatever matches was
    // left by one that was cut off.
    if (is_placement_leftover(e.name)) (void)platform::remove_file(backups / e.name);
    else if (parse_copy_name(e.name)) (void)platform::close_file(backups / e.name);
  }
}

// The temporary file sits in the target's folder, so the later rename stays on one file system.
// is_placement_leftover parses this layout; the two must change together.
fs::path temporary_name(const fs::path& target, std::uint64_t ms) {
  std::string name = target.stem().string();
  name += '.';
  name += decimal(static_cast<std::uint64_t>(::getpid()));
  name += '.';
  name += decimal(ms);
  name += ".tmp";
  return target.parent_path() / name;
}

Result<void> place_file_atomically(const fs::path& target, const FillStep& fill) {
  return place_file_atomically(target, fill, now_ms());
}

Result<void> place_file_atomically(const fs::path& target, const FillStep& fill, std::uint64_t ms) {
  // The creation stands outside the lambda on purpose: when the temporary name is taken, the
  // function returns before the cleanup and leaves the other file alone. The braces end the
  // handle's life before `fill` opens the file by path.
  fs::path temp = temporary_name(target, ms);
  { SORVIK_TRY(made, platform::create_new_file(temp)); }
  auto placed = [&]() -> Result<void> {
    if (auto filled = fill(temp); !filled) return filled;
    // Flushing before the rename keeps a power cut from leaving the final name on incomplete
    // content.
    if (auto synced = platform::sync_file(temp); !synced) return synced;
    bool taken = false;
    auto renamed = platform::rename_no_replace(temp, target, &taken);
    // `taken` separates an existing target, which has its own message, from other rename errors.
    if (!renamed && taken) return failure(texts::target_exists);
    return renamed;
  }();
  if (!placed) {
    ::unlink(temp.c_str());
    // What SQLite may have left beside a database being built.
    for (std::string_view suffix : names::side_suffixes) ::unlink((temp.string() + std::string(suffix)).c_str());
  }
  // Results of the cleanup are ignored, so the caller sees the error that stopped the placement.
  return placed;
}

}  // namespace sorvik::storage
