/*
 * Turns starting the program at login on or off by writing or deleting one desktop entry in the
 * user's autostart folder. The state is not stored anywhere else: it is worked out by reading the
 * entry's Exec value and comparing it with the command line built from the program's path. A
 * change goes through four steps: read the current state, compare it with what the caller
 * expected, write or delete, then read again to confirm. Failures come back as text, some of it
 * from the system.
 */
#include "platform/core/autostart.hpp"

#include <fcntl.h>
#include <glib.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "base/try.hpp"
#include "platform/core/file_place.hpp"
#include "platform/core/files.hpp"
#include "platform/core/os_error.hpp"
#include "platform/core/program.hpp"

namespace sorvik::platform {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kChanged = "Настройка изменилась. Откройте настройки заново.";
constexpr std::string_view kTrayArgument = " --tray";
// The longest value the settings page ever wrote; kept so that a setting means the same thing
// wherever the program runs.
constexpr std::size_t kMaxUnits = 260;

sorvik::unexpected<std::string> refuse(std::string_view text) { return sorvik::unexpected(std::string(text)); }

// Counts lead bytes and skips continuation bytes; a lead from 0xF0 up stands for a surrogate pair.
// The text aж😀 has 7 bytes and 4 units: 1, 1 and 2. Expects valid UTF-8.
std::size_t utf16_units(std::string_view utf8) {
  std::size_t units = 0;
  for (unsigned char c : utf8) {
    if ((c & 0xC0) != 0x80) units += c >= 0xF0 ? 2 : 1;
  }
  return units;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// An empty HOME counts as unset. The folder from the user database points into the local buffer,
// and the returned path copies it before the buffer goes away. An empty path means neither source
// had one.
fs::path home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  struct passwd pw {};
  struct passwd* found = nullptr;
  char buffer[4096];
  if (getpwuid_r(getuid(), &pw, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) return found->pw_dir;
  return {};
}

// The entry as we write it.
std::string entry_text(std::string_view exec) {
  std::string text = "[Desktop Entry]\nType=Application\nName=Sorvik\nExec=";
  // Goes in as it stands, so it must already be quoted and hold no line break, which would start
  // another line of the entry.
  text += exec;
  text += "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
  return text;
}

// Written next to the entry under a temporary name, flushed, then renamed over it.
Result<void> write_entry(const fs::path& entry, std::string_view exec) {
  if (auto made = make_folders(entry.parent_path()); !made) return made;
  // In the entry's own folder, because a rename cannot cross file systems.
  std::string pattern = (entry.parent_path() / ".sorvik.desktop.XXXXXX").string();
  // Replaces the X characters in `pattern` itself, so the path must be taken from it after this
  // call.
  int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) return sorvik::unexpected(last_os_error());
  FileHandle file(fd);
  fs::path temporary = pattern;
  // The error text is made by the caller before this runs, so the unlink cannot disturb the errno
  // it comes from.
  auto fail = [&](std::string text) {
    ::unlink(temporary.c_str());
    return sorvik::unexpected(std::move(text));
  };
  std::string text = entry_text(exec);
  std::string_view rest = text;
  while (!rest.empty()) {
    ssize_t n = ::write(fd, rest.data(), rest.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(last_os_error());
    }
    // A write may take part of the data; the loop goes on with the rest.
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  // Must come before the rename: otherwise a crash could leave the entry's name on a file whose
  // bytes had not reached the disk.
  if (::fsync(fd) != 0) return fail(last_os_error());
  file = FileHandle();
  if (auto placed = rename_replacing(temporary, entry); !placed) return fail(placed.error());
  return {};
}

Result<void> delete_entry(const fs::path& entry) {
  // An entry that is already gone counts as deleted.
  if (::unlink(entry.c_str()) != 0 && errno != ENOENT) return sorvik::unexpected(last_os_error());
  return {};
}

}  // namespace

Result<AutostartPlace> default_autostart_place() {
  fs::path config;
  // A relative XDG_CONFIG_HOME is treated as if it were unset.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && fs::path(xdg).is_absolute()) {
    config = xdg;
  } else {
    fs::path home = home_folder();
    if (home.empty()) return refuse("Не найдена домашняя папка пользователя.");
    config = home / ".config";
  }
  SORVIK_TRY(program, program_path());
  return AutostartPlace{config / "autostart" / "sorvik.desktop", *program};
}

// Gives the argument in double quotes, or nothing if it holds a control character. For example
// /opt/a$b 5% becomes "/opt/a\\$b 5%%", and one backslash becomes four.
std::optional<std::string> quote_exec_argument(std::string_view argument) {
  std::string out = "\"";
  for (char c : argument) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return std::nullopt;
    switch (c) {
      // Quoting rule: a backslash before these four; string rule: every backslash doubled.
      case '"':
      case '`':
      case '$':
        out += "\\\\";
        out += c;
        break;
      case '\\': out += "\\\\\\\\"; break;
      case '%': out += "%%"; break;
      default: out += c;
    }
  }
  out += '"';
  return out;
}

Result<std::string> startup_command_line(const fs::path& program) {
  const std::string& path = program.native();
  // Checked before quoting, which works byte by byte: in valid UTF-8 the bytes of a longer
  // character are all 0x80 or above, so none can be taken for a quote or a percent sign.
  if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr))
    return refuse("Не удалось прочитать путь к Sorvik.");
  auto quoted = quote_exec_argument(path);
  if (!quoted) return refuse("Путь к Sorvik нельзя записать в автозапуск: в нём есть управляющие символы.");
  return *quoted;
}

// Gives nothing when the entry is absent or hidden, and an empty string when it is there without
// an Exec line. The two must stay apart: the first reads as "off", the second as "other".
Result<std::optional<std::string>> read_startup_value(const fs::path& entry) {
  int fd = ::open(entry.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::optional<std::string>{};
    return sorvik::unexpected(last_os_error());
  }
  FileHandle file(fd);
  std::string text;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return sorvik::unexpected(last_os_error());
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  std::optional<std::string> exec;
  bool hidden = false;
  bool in_entry = false;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string_view l = trim(line);
    if (l.empty() || l.front() == '#') continue;
    if (l.front() == '[') {
      // Other groups may have an Exec of their own, so a new heading ends the part that counts.
      in_entry = l == "[Desktop Entry]";
      continue;
    }
    if (!in_entry) continue;
    auto eq = l.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = trim(l.substr(0, eq));
    std::string_view value = trim(l.substr(eq + 1));
    // The first Exec and the last Hidden win. The value is kept in its escaped form, the same form
    // as the command it is compared with.
    if (key == "Exec" && !exec) exec = std::string(value);
    else if (key == "Hidden") hidden = value == "true";
  }
  // Decided after the last line, as Hidden may stand below Exec.
  if (hidden) return std::optional<std::string>{};
  return std::optional<std::string>(exec.value_or(std::string()));
}

namespace {

// Equal with the ASCII letters A to Z taken as a to z; every other byte must match as it is.
bool equal_folding_ascii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace

std::string startup_status_of(const std::optional<std::string>& value, std::string_view command) {
  if (!value) return "off";
  if (equal_folding_ascii(*value, command)) return "on";
  // The length test comes first and keeps both `substr` calls in range. For the command
  // "/opt/sorvik", 13 characters with its quotes, a tray value has exactly 20.
  if (value->size() == command.size() + kTrayArgument.size() &&
      equal_folding_ascii(std::string_view(*value).substr(0, command.size()), command) &&
      equal_folding_ascii(std::string_view(*value).substr(command.size()), kTrayArgument))
    return "tray";
  return "other";
}

Result<std::string> startup_status(std::string_view window, const AutostartPlace& place) {
  if (window != "main") return refuse("Нет доступа к данным");
  SORVIK_TRY(value, read_startup_value(place.entry));
  SORVIK_TRY(command, startup_command_line(place.program));
  return startup_status_of(*value, *command);
}

Result<void> set_startup(std::string_view window, std::string_view mode, std::string_view expected,
                         const AutostartPlace& place) {
  if (window != "main") return refuse("Нет доступа к данным");
  SORVIK_TRY(command, startup_command_line(place.program));
  SORVIK_TRY(value, read_startup_value(place.entry));
  std::string status = startup_status_of(*value, *command);
  // `expected` is the state the caller believes in. If it says "off" and the entry now reads
  // "tray", nothing is touched.
  if (status != expected) return refuse(kChanged);
  if (mode == "off") {
    // An entry this program file did not write is never deleted.
    if (status == "other") return refuse(kChanged);
    if (status == "off") return {};
    // An entry switched off by Hidden=true reads as "off" and is left as it is; only "on" and
    // "tray" get here.
    if (auto deleted = delete_entry(place.entry); !deleted) return deleted;
  } else if (mode == "on" || mode == "tray") {
    // Unlike switching off, this may replace an entry that reads as "other", provided the caller
    // expected that state.
    std::string data = *command;
    if (mode == "tray") data += kTrayArgument;
    // Quotes, escapes and the argument count too: with --tray, a path that needs no escapes can
    // have 251 units, as 2 go to the quotes and 7 to the argument.
    if (utf16_units(data) > kMaxUnits)
      return refuse("Для автозапуска перенесите Sorvik в папку с более коротким путём.");
    if (auto written = write_entry(place.entry, data); !written) return written;
  } else {
    return refuse("Неизвестный режим автозапуска.");
  }
  // Success is reported from what the file now says, not from the calls having returned without
  // error.
  SORVIK_TRY(check, read_startup_value(place.entry));
  if (startup_status_of(*check, *command) != mode) return refuse("Linux не сохранил настройку.");
  return {};
}

}  // namespace sorvik::platform
