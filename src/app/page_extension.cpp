#include "app/page_extension.hpp"

#include <system_error>

namespace sorvik::app {

namespace fs = std::filesystem;

std::optional<fs::path> find_page_extension(const fs::path& program_folder, std::string_view installed) {
  for (const fs::path& folder : {program_folder / "web-extensions", program_folder / fs::path(installed)}) {
    std::error_code ec;
    // WebKit loads every module of the folder it is given, so only a folder holding ours counts.
    if (fs::is_regular_file(folder / kPageExtensionFile, ec)) return folder.lexically_normal();
  }
  return std::nullopt;
}

std::optional<fs::path> page_extension_folder(const fs::path& program_folder) {
  return find_page_extension(program_folder, SORVIK_PAGES_FROM_PROGRAM);
}

}  // namespace sorvik::app
