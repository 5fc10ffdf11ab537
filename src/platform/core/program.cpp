/*
 * Finds the running executable through /proc/self/exe and splits off its folder, reporting
 * failures as text.
 */
#include "platform/core/program.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace sorvik::platform {

Result<std::filesystem::path> program_path() {
  std::error_code ec;
  auto path = std::filesystem::canonical("/proc/self/exe", ec);
  if (ec) return sorvik::unexpected(ec.message());
  return path;
}

Result<std::filesystem::path> program_folder(const std::filesystem::path& program, std::string_view missing_text) {
  // "/" is its own parent, so it counts as having no folder, as does a bare file name.
  if (!program.has_parent_path() || program.parent_path() == program)
    return sorvik::unexpected(std::string(missing_text));
  return program.parent_path();
}

}  // namespace sorvik::platform
