// The program's icon in the notification area and its menu: a StatusNotifier item (through
// libayatana-appindicator) where the session has a StatusNotifierWatcher, an XEmbed status icon
// otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sorvik::platform {

// Menu entries by id.
enum TrayId : int {
  kTraySeparator = 0,
  kTrayOpen = 1,
  kTrayQuit = 2,
  kTrayQuick = 3,
  kTrayFocusOpen = 4,
  kTrayFocusStart = 5,
  kTrayFocusPause = 6,
  kTrayFocusResume = 7,
  kTrayFocusFinish = 8,
  kTrayFocusRest = 9,
  kTrayFocusNext = 10,
  kTrayFocusExtend = 11,
  kTrayFocusLater = 12,
  kTrayFocusMini = 13,
  kTrayShot = 14,
};

struct TrayEntry {
  int id;  // kTraySeparator for a separator
  std::string label;
  bool operator==(const TrayEntry&) const = default;
};

// The menu for a focus phase (0 idle, 1 running, 2 paused, 3 work finished, 4 break finished,
// anything else unknown), in order. "Открыть Sorvik" comes first: a StatusNotifier item has no
// left click of its own.
std::vector<TrayEntry> tray_menu(std::uint8_t phase);

// The focus command word of entries 4 to 13 ("open", "start" ...); empty for the others.
std::string focus_word(int id);

inline constexpr const char* kTrayTip = "Sorvik · Открыть доски";

class Tray {
 public:
  struct Handlers {
    std::function<void(int id)> chosen;   // a menu entry
    std::function<void()> activated;      // a click on the icon itself
    std::function<std::uint8_t()> phase;  // the focus phase now
  };
  // `icon`: a picture file or an icon name. Nothing is shown until `ensure`.
  Tray(Handlers handlers, std::string icon);
  ~Tray();
  Tray(const Tray&) = delete;
  Tray& operator=(const Tray&) = delete;

  // Makes the icon if it is not there yet; whether a tray host shows it now. Repeated calls
  // never make a second icon.
  bool ensure();
  // The menu of a StatusNotifier item is fixed once sent: rebuilt when the phase has changed.
  void refresh_menu();
  // Removes the icon.
  void remove();
  // Whether the icon is a StatusNotifier item (else a status icon, or nothing yet).
  bool is_indicator() const;

  struct Parts;

 private:
  std::unique_ptr<Parts> parts_;
};

// Whether a StatusNotifierWatcher is on the session bus now.
bool status_notifier_watcher_present();

}  // namespace sorvik::platform
