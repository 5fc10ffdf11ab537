// The pages' own extension (src/app/pages): where WebKit is to load it from.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace sorvik::app {

inline constexpr std::string_view kPageExtensionFile = "libsorvik-pages.so";

// The folder holding the extension for a program in `program_folder`: "web-extensions" beside it
// (the build tree), else `installed`, relative to it (an install). None when neither holds it;
// the pages then fetch their frames over the command channel.
std::optional<std::filesystem::path> find_page_extension(const std::filesystem::path& program_folder,
                                                         std::string_view installed);
// The same with the install's own relative place.
std::optional<std::filesystem::path> page_extension_folder(const std::filesystem::path& program_folder);

}  // namespace sorvik::app
