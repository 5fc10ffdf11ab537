// The per-user folder that holds the workspace when the program is not portable.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace sorvik::platform {

inline constexpr std::string_view kApplicationId = "local.sorvik.desktop";

// $XDG_DATA_HOME/local.sorvik.desktop/data; $XDG_DATA_HOME falls back to ~/.local/share when it
// is unset, empty or relative. Nothing is created here.
Result<std::filesystem::path> default_data_folder();

// The same from given values of XDG_DATA_HOME and HOME (null when unset).
Result<std::filesystem::path> default_data_folder_from(const char* xdg_data_home, const char* home);

}  // namespace sorvik::platform
