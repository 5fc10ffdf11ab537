// The helper windows: the focus mini window, the quick input window with its shortcut and the
// reminder popup. What the commands and the program's set-up call; the windows themselves are
// carried out by the desktop shell.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "json/json.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::host {
class Shell;
class ManagedStates;
}  // namespace sorvik::host

namespace sorvik::windows {

inline constexpr std::string_view kMain = identity::kMainLabel;
inline constexpr std::string_view kFocusMini = identity::kFocusMiniLabel;
inline constexpr std::string_view kQuick = identity::kQuickLabel;
inline constexpr std::string_view kPreview = identity::kPreviewLabel;

inline constexpr std::string_view kNoAccess = "Нет доступа";
inline constexpr std::string_view kNoMainWindow = "Нет главного окна";

// Event-loop thread state of the helper windows, a managed state registered at start.
struct Helpers {
  // The focus timer's phase as the main window last sent it (0 idle, 1 running, 2 paused, 3 work
  // done, 4 break done); the tray menu follows it.
  std::atomic<std::uint8_t> focus_phase{0};
  // Event-loop thread. Called when the phase changes; the tray rebuilds its menu.
  std::function<void()> phase_changed;
  // Event-loop thread only. Whether the set-up remembered the main window (emptied when it goes).
  bool main_remembered = false;
  bool quick_slot = false;
  std::uint64_t previous_foreground = 0;  // taken by the quick window's hide
  int quick_hot_key = 0;                  // the registration in force, 0 for none
  host::Shell* shell = nullptr;           // the desktop shell, once the popup was made
  // Calls waiting for the popup's page, and which wait is running (a late timer ends only its own).
  std::vector<std::function<void()>> preview_waiting;
  std::uint64_t preview_wait_round = 0;
};

// ---- geometry of the reminder popup, in device pixels -------------------------------------

struct Rect {
  std::int32_t x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

struct PopupShape {
  std::int32_t width = 0, height = 0;
  Rect card, mascot;  // relative to the window's top-left corner; the region is their union
  bool operator==(const PopupShape&) const = default;
};

// round(v × scale) as a 32-bit integer, saturated.
inline std::int32_t scaled(double v, double scale) {
  const double r = std::round(v * scale);
  if (!(r == r)) return 0;
  if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(r);
}

inline PopupShape popup_shape(double scale) {
  PopupShape s;
  s.width = scaled(416, scale);
  s.height = scaled(284, scale);
  const std::int32_t card_top = scaled(91, scale);
  const std::int32_t mascot_left = scaled(278, scale);
  s.card = {0, card_top, s.width, s.height - card_top};
  s.mascot = {mascot_left, 0, s.width - mascot_left, scaled(130, scale)};
  return s;
}

// The popup's corner: the bottom-right of the work area, or its left or top edge where it does
// not fit.
inline Rect popup_place(Rect work_area, std::int32_t width, std::int32_t height) {
  const std::int64_t spare_w = std::int64_t{work_area.w} - width, spare_h = std::int64_t{work_area.h} - height;
  const std::int64_t left = spare_w >= 1 ? work_area.x + spare_w : work_area.x;
  const std::int64_t top = spare_h >= 1 ? work_area.y + spare_h : work_area.y;
  return {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top), width, height};
}

// ---- the quick input shortcut -------------------------------------------------------------

struct QuickShortcut {
  std::string_view text;
  int id;
  unsigned modifiers;  // 1 Alt, 2 Ctrl, 4 Shift
  std::uint16_t key;   // virtual key
};

inline constexpr QuickShortcut kQuickShortcuts[] = {
    {"Ctrl+Alt+Space", 401, 2 | 1, 0x20}, {"Ctrl+Shift+Space", 402, 2 | 4, 0x20}, {"Alt+Shift+Space", 403, 1 | 4, 0x20},
    {"Ctrl+Alt+Q", 404, 2 | 1, 0x51},     {"Ctrl+Alt+N", 405, 2 | 1, 0x4E},
};

// Exactly one of the five texts, else none.
inline const QuickShortcut* find_quick_shortcut(std::string_view text) {
  for (const QuickShortcut& s : kQuickShortcuts)
    if (s.text == text) return &s;
  return nullptr;
}

// ---- set-up steps (event-loop thread) -----------------------------------------------------

Result<void> create_preview_window(host::Shell& shell);
Result<void> create_focus_mini_window(host::Shell& shell);
Result<void> create_quick_window(host::Shell& shell);

// ---- the quick window ---------------------------------------------------------------------

// Shows the quick window in front; `previous` (a display window handle, 0 for none) gets the
// foreground back when it hides. The shortcut, the tray item and `quick_show` all come here, so
// a press while the window is shown keeps it shown.
void show_quick_window(host::Shell& shell, std::uint64_t previous);
void hide_quick_window(host::Shell& shell);
// The window in front now; 0 when the shell cannot tell.
std::uint64_t foreground_window(host::Shell& shell);

Result<void> quick_config(host::Shell& shell, std::string_view caller, std::string_view shortcut);
Result<void> quick_message(host::Shell& shell, std::string_view caller, const json::Value& payload);

// ---- the focus mini window ----------------------------------------------------------------

Result<void> focus_sync(host::Shell& shell, std::string_view caller, std::uint8_t phase, const json::Value& snapshot);
Result<json::Value> focus_snapshot(host::Shell& shell, std::string_view caller);
Result<void> focus_control(host::Shell& shell, std::string_view caller, std::string_view action);

// ---- the reminder popup -------------------------------------------------------------------

inline constexpr std::string_view kPreviewOnly = "Команда доступна только окну напоминания";
inline constexpr std::string_view kPreviewLoading = "Окно напоминания ещё загружается. Повторите проверку.";
inline constexpr std::string_view kNoShape = "Не удалось задать форму напоминания";
inline constexpr std::string_view kNoMonitor = "Нет доступного монитора";

Result<void> preview_ready(host::Shell& shell, std::string_view caller);
// How long a call waits for the popup's page to say it is ready before it gives up.
inline constexpr unsigned kPreviewWaitMs = 10000;
// Runs `then` once the popup's page is ready: at once when it is (or when there is no popup to
// wait for), else after starting its page, when it reports ready or after `kPreviewWaitMs`.
// Event-loop thread.
void when_preview_ready(host::Shell& shell, std::function<void()> then);
// Starts the popup's page if it has none yet, so that it is ready when a reminder comes.
void prepare_popup(host::Shell& shell);
// Offers [sample, tray] to the popup's page.
Result<void> send_reminder_sample(host::Shell& shell, std::string_view caller, const json::Value& sample, bool tray);
Result<void> preview_open(host::Shell& shell, std::string_view caller, const json::Value& action);
// A notice's banner offered to the popup for the main window (reminders, calendar and focus
// notices); false when the popup is not there or not listening yet, and the notice goes to the
// desktop instead.
bool offer_to_popup(host::ManagedStates& states, const json::Value& sample);

// `preview_visible` true: shapes and places the popup. The sound and the fallback notice are the
// caller's (they belong to the notices); this answers the failure text M or success.
Result<void> show_popup(host::Shell& shell);
Result<void> hide_popup(host::Shell& shell, std::string_view caller);

}  // namespace sorvik::windows
