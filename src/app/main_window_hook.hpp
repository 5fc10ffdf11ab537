// Everything the main window does beyond its page: the tray icon and its menu, hiding to the tray
// on close, locking the diary when the window leaves the screen or the computer sleeps, the
// tick thread, and the desktop services the commands use.
#pragma once

#include <memory>

#include "app/bridge/bridge.hpp"
#include "base/result.hpp"

namespace sorvik::app {

class MainWindowHook {
 public:
  // Needs the window "main" ("Не найдено окно Sorvik" without it). With `tray` (start hidden)
  // and no tray to show the icon, the main window is shown, so it is never out of reach.
  static Result<std::unique_ptr<MainWindowHook>> install(Bridge& bridge, bool tray);
  // Stops the tick thread and removes the icon; before the bridge goes.
  ~MainWindowHook();
  MainWindowHook(const MainWindowHook&) = delete;
  MainWindowHook& operator=(const MainWindowHook&) = delete;

  struct Parts;

 private:
  explicit MainWindowHook(std::unique_ptr<Parts> parts);
  std::unique_ptr<Parts> parts_;
};

}  // namespace sorvik::app
