// Showing a folder in the user's file manager.
#pragma once

#include <filesystem>

#include "base/result.hpp"

namespace sorvik::platform {

// Starts the desktop's default handler of the folder's file address; does not wait for it.
// The folder is handed over as a URI, never through a shell.
Result<void> open_folder(const std::filesystem::path& folder);

}  // namespace sorvik::platform
