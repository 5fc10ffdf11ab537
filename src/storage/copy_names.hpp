// The names of copies in "backups" and their listing for the front-end.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "records/status.hpp"

namespace sorvik::storage {

struct CopyName {
  std::string_view kind;
  std::uint64_t at = 0;  // milliseconds since 1970
};

// "sorvik-" kind "-" 13 digits ".sqlite3", with a kind the listing knows; none otherwise.
std::optional<CopyName> parse_copy_name(std::string_view name);

// "sorvik-<kind>-<13 digits>.sqlite3".
std::string copy_file_name(std::string_view kind, std::uint64_t at);

// The copies of the active folder's "backups", newest first; an empty list when it is missing.
Result<std::vector<BackupEntry>> list_copies(const std::filesystem::path& active_folder);

}  // namespace sorvik::storage
