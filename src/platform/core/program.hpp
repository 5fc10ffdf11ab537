// Where the running program file lives.
#pragma once

#include <expected>
#include <filesystem>
#include <string>

namespace sorvik::platform {

// The canonical absolute path of the running program file (links resolved), or the system's text.
std::expected<std::filesystem::path, std::string> program_path();

// The folder of a program path; none when the path has no parent.
std::expected<std::filesystem::path, std::string> program_folder(const std::filesystem::path& program,
                                                                 std::string_view missing_text);

}  // namespace sorvik::platform
