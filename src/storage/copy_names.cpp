/*
 * Builds and reads the file names of copies, and lists those in a backups folder by them. The name
 * alone carries a copy's kind and time, so copy_file_name and parse_copy_name must agree on the
 * format. Files whose names don't parse are left out of the listing, and thereby out of the lookup
 * and thinning that work from it.
 */
#include "storage/copy_names.hpp"

#include <algorithm>
#include <array>
#include <charconv>

#include "base/try.hpp"
#include "json/utf8.hpp"
#include "platform/core/files.hpp"
#include "storage/folder.hpp"

namespace sorvik::storage {

namespace fs = std::filesystem;

namespace {

// A kind used for making copies has to be here as well, or its copies exist on disk but are not
// listed. No kind may contain a dash, since the first dash ends it.
constexpr std::array<std::string_view, 26> kKinds = {
    "v05",    "v06",    "v08",     "v09",     "v11",     "auto",    "care",    "diary",   "manual",
    "switch", "import", "habits",  "canvas",  "alpha2",  "alpha3",  "alpha4",  "alpha5",  "alpha6",
    "alpha7", "repeat", "restore", "upgrade", "finance", "journal", "alpha14", "counters"};

constexpr std::string_view kPrefix = "sorvik-";
constexpr std::string_view kSuffix = ".sqlite3";

}  // namespace

// The returned kind points into the given name, so it is valid only as long as that text;
// list_copies makes its own string of it.
std::optional<CopyName> parse_copy_name(std::string_view name) {
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
  // The lengths are unsigned, so at least 7 + 8 = 15 characters are required before the
  // subtraction.
  if (name.size() < kPrefix.size() + kSuffix.size()) return std::nullopt;
  std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  std::size_t dash = middle.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  std::string_view kind = middle.substr(0, dash), digits = middle.substr(dash + 1);
  if (std::find(kKinds.begin(), kKinds.end(), kind) == kKinds.end()) return std::nullopt;
  if (digits.size() != 13) return std::nullopt;
  if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  CopyName out{kind, 0};
  // Thirteen checked digits fit easily into 64 bits, so the conversion can't overflow.
  std::from_chars(digits.data(), digits.data() + digits.size(), out.at);
  return out;
}

std::string copy_file_name(std::string_view kind, std::uint64_t at) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, at).ptr;
  std::string out(kPrefix);
  out += kind;
  out += '-';
  // Thirteen digits hold every time from 2001 to 2286; pad the rest the same way.
  for (auto n = end - digits; n < 13; ++n) out += '0';
  out.append(digits, end);
  out += kSuffix;
  return out;
}

Result<std::vector<BackupEntry>> list_copies(const fs::path& active_folder) {
  fs::path folder = active_folder / names::backups;
  SORVIK_TRY(info, platform::examine(folder));
  if (info->kind == platform::FileKind::missing) return std::vector<BackupEntry>{};
  SORVIK_TRY(entries, platform::list_folder(folder));
  std::vector<BackupEntry> out;
  for (const auto& e : *entries) {
    if (e.info.kind != platform::FileKind::file) continue;
    if (!json::valid_utf8_scalar(e.name.data(), e.name.size())) continue;
    auto parsed = parse_copy_name(e.name);
    if (!parsed) continue;
    auto encrypted = probe_database_file(folder / e.name);
    // A file that can't be probed is listed as encrypted and doesn't fail the whole listing.
    out.push_back({e.name, std::string(parsed->kind), parsed->at, e.info.size, !encrypted || *encrypted});
  }
  // Thinning relies on this order to take the first copy of a day as its newest.
  std::stable_sort(out.begin(), out.end(), [](const BackupEntry& a, const BackupEntry& b) { return a.at > b.at; });
  return out;
}

}  // namespace sorvik::storage
