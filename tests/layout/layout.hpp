// Which folder may use which: the include lines of the native code and the imports of the web
// pages, checked against one table of allowed arrows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvik::layout {

// The folder a repository path belongs to ("src/storage/validate/x.cpp" is "storage",
// "src/helper_windows/api.hpp" is "helper_windows/api"); none for a path outside the table.
std::optional<std::string> native_unit(std::string_view path);
std::optional<std::string> web_unit(std::string_view path);

// Why `from` may not include `target` (both repository paths); none when it may.
std::optional<std::string> native_arrow(std::string_view from, std::string_view target);
// Why `from` may not include the system header written between angle brackets; none when it may.
std::optional<std::string> system_header(std::string_view from, std::string_view header);
// Why the web file `from` may not import the web file `target`; none when it may.
std::optional<std::string> web_arrow(std::string_view from, std::string_view target);

struct Finding {
  std::string file;  // repository path
  int line = 0;
  std::string what;  // the include or import as written
  std::string why;
};

// Every include line of src/ and tools/ under `root`, and every import of web/.
std::vector<Finding> scan_native(const std::filesystem::path& root);
std::vector<Finding> scan_web(const std::filesystem::path& root);

}  // namespace sorvik::layout
