// Where the running program file lives.
#pragma once

#include <filesystem>
#include <string>

#include "base/result.hpp"

namespace sorvik::platform {

// The canonical absolute path of the running program file (links resolved), or the system's text.
Result<std::filesystem::path> program_path();

// The folder of a program path; none when the path has no parent.
Result<std::filesystem::path> program_folder(const std::filesystem::path& program, std::string_view missing_text);

}  // namespace sorvik::platform
