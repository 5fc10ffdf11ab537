/*
 * Works out the data folder from XDG_DATA_HOME, or else from the home folder, as a pure function
 * of two strings that the environment lookup wraps.
 */
#include "platform/core/data_folder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace sorvik::platform {

namespace fs = std::filesystem;

Result<fs::path> default_data_folder_from(const char* xdg_data_home, const char* home) {
  fs::path base;
  if (xdg_data_home != nullptr && *xdg_data_home != '\0' && fs::path(xdg_data_home).is_absolute()) {
    base = xdg_data_home;
  } else {
    if (home == nullptr || *home == '\0' || !fs::path(home).is_absolute())
      return sorvik::unexpected(std::string("Не найдена папка пользователя"));
    base = fs::path(home) / ".local" / "share";
  }
  return base / kApplicationId / "data";
}

Result<fs::path> default_data_folder() {
  const char* home = std::getenv("HOME");
  // Only a missing or empty HOME leads to the passwd entry; a relative one is passed on and
  // refused if needed.
  if (home == nullptr || *home == '\0') {
    // Services started without a login environment still have a passwd entry.
    passwd entry{};
    passwd* found = nullptr;
    // pw_dir points into this buffer, so the path is built before it goes out of scope.
    char buf[4096];
    if (::getpwuid_r(::getuid(), &entry, buf, sizeof buf, &found) == 0 && found != nullptr)
      return default_data_folder_from(std::getenv("XDG_DATA_HOME"), found->pw_dir);
  }
  return default_data_folder_from(std::getenv("XDG_DATA_HOME"), home);
}

}  // namespace sorvik::platform
