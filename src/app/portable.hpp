// Portable mode: the marker file next to the program and the service folders it asks for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sorvik::app {

struct PortableFolders {
  std::filesystem::path webview;  // "SorvikData/WebView2"
  std::filesystem::path temp;     // "SorvikData/Temp"
};

// White space at both ends removed (every Unicode white-space character).
std::string_view trim_unicode_space(std::string_view text);

// Whether "Sorvik.portable" in the program folder makes the program portable.
Result<bool> read_portable_marker(const std::filesystem::path& program_folder);

// Not portable: none. Portable: both folders, created with their parents.
Result<std::optional<PortableFolders>> prepare_portable_folders(
    const std::filesystem::path& program_folder);

}  // namespace sorvik::app
