// Starting at log-on: the desktop's autostart entry $XDG_CONFIG_HOME/autostart/sorvik.desktop,
// whose Exec= line starts this program file, with its window shown or hidden in the tray.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.hpp"

namespace sorvik::platform {

// Where the entry lives and which program it should start.
struct AutostartPlace {
  std::filesystem::path entry;    // the .desktop file
  std::filesystem::path program;  // the running program file
};

// $XDG_CONFIG_HOME/autostart/sorvik.desktop (~/.config when unset), and this process's file.
Result<AutostartPlace> default_autostart_place();

// One argument of an Exec= value: in double quotes, with the characters the Desktop Entry rules
// reserve escaped, "%" doubled and backslashes doubled again for the string level. None for
// text that no Exec= value can hold (control characters).
std::optional<std::string> quote_exec_argument(std::string_view argument);

// The Exec= value that starts `program` with its window shown; "Не удалось прочитать путь к
// Sorvik." for a path that is not UTF-8, a refusal for one no entry can name.
Result<std::string> startup_command_line(const std::filesystem::path& program);

// The entry's Exec= value as written; none when there is no entry or it is switched off
// (Hidden=true). An entry without Exec= reads as an empty value. Other failures: the system's
// text.
Result<std::optional<std::string>> read_startup_value(const std::filesystem::path& entry);

// "off", "on", "tray" or "other", comparing the value with `command` and with `command` +
// " --tray", the ASCII letters without regard to case.
std::string startup_status_of(const std::optional<std::string>& value, std::string_view command);

// The commands of the settings page. Only the window "main" may use them.
Result<std::string> startup_status(std::string_view window, const AutostartPlace& place);
// Changes the entry to `mode` ("off", "on", "tray") only while its status is still `expected`,
// then reads it back.
Result<void> set_startup(std::string_view window, std::string_view mode, std::string_view expected,
                         const AutostartPlace& place);

}  // namespace sorvik::platform
