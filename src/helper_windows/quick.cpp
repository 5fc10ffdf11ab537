// The quick input window: shown in front of whatever the user is doing by a system-wide
// shortcut, the tray or the main window, and handing the foreground back when it hides.
#include "helper_windows/helpers.hpp"
#include "json/writer.hpp"

namespace sorvik::windows {
namespace {

constexpr std::string_view kPickAnother = "Выберите другое сочетание клавиш";

}  // namespace

// Needs a non-null shell.windows(); the callers test it. quick_slot becomes true after a
// successful creation, so when creation fails the next show_quick_window tries again.
bool make_quick_window(host::Shell& shell) {
  host::Windows* w = shell.windows();
  const host::WindowSpec spec{.label = std::string(kQuick),
                              .title = "Sorvik · Быстрый ввод",
                              .width = 556,
                              .height = 372,
                              .always_on_top = true,
                              .centered = true};
  if (!w->create(spec)) return false;
  // Closing takes the same path as hiding, so the foreground is handed back here too and the
  // window is kept for the next use.
  w->on_close_request(kQuick, [&shell] { hide_quick_window(shell); });
  // Its page process ended, or the main window took it along: the slot is empty until a new one.
  w->on_destroyed(kQuick, [&shell] {
    helpers(shell).quick_slot = false;
    // The remembered window belonged to the showing that just ended and must not be activated by a
    // later one.
    helpers(shell).previous_foreground = 0;
  });
  helpers(shell).quick_slot = true;
  return true;
}

Result<void> create_quick_window(host::Shell& shell) {
  host::Windows* w = shell.windows();
  if (w == nullptr || !w->exists(kMain)) return unexpected(std::string(kNoMainWindow));
  helpers(shell).main_remembered = true;
  if (!make_quick_window(shell)) return unexpected(std::string("Не удалось создать окно быстрого ввода"));
  w->on_destroyed(kMain, [&shell] {
    // Both flags are cleared before the destroy; with either one still set, show_quick_window
    // would go on to make or use a quick window.
    helpers(shell).main_remembered = false;
    helpers(shell).quick_slot = false;
    if (host::Windows* ws = shell.windows()) ws->destroy(kQuick);
  });
  return {};
}

// 0 stands for no window, and hide_quick_window then activates nothing.
std::uint64_t foreground_window(host::Shell& shell) {
  host::Windows* w = shell.windows();
  return w != nullptr ? w->foreground() : 0;
}

// The caller passes the window that was in front before this call, because once the quick window
// has the focus it can no longer be found out.
void show_quick_window(host::Shell& shell, std::uint64_t previous) {
  Helpers& h = helpers(shell);
  host::Windows* w = shell.windows();
  if (w == nullptr) return;
  if (!h.quick_slot && h.main_remembered) make_quick_window(shell);
  if (!h.quick_slot) return;
  const std::uint64_t self = w->handle(kQuick);
  if (self == 0) return;
  // A second shortcut press finds the quick window itself in front. Skipping it keeps the earlier
  // value: if window 7 was in front at first, hiding still goes back to 7.
  if (previous != self) h.previous_foreground = previous;
  w->focus(kQuick);
  shell.emit(kQuick, "quick-show", "null");
}

void hide_quick_window(host::Shell& shell) {
  Helpers& h = helpers(shell);
  host::Windows* w = shell.windows();
  if (w == nullptr || !h.quick_slot) return;
  const std::uint64_t self = w->handle(kQuick);
  if (self == 0) return;
  // Taken out and reset in one step, so a second hide does not activate the same window again.
  const std::uint64_t previous = std::exchange(h.previous_foreground, 0);
  // Only when the user is still in the quick window: someone who went elsewhere stays there.
  if (previous != 0 && w->foreground() == self && w->viewable(previous)) w->activate(previous);
  w->hide(kQuick);
}

Result<void> quick_config(host::Shell& shell, std::string_view caller, std::string_view shortcut) {
  if (caller != kMain) return unexpected(std::string(kNoAccess));
  host::Windows* w = shell.windows();
  if (w == nullptr || w->handle(kMain) == 0) return unexpected(std::string(kNoMainWindow));
  Helpers& h = helpers(shell);
  host::HotKeyService* keys = shell.hot_keys();
  // An empty text turns the shortcut off, and it succeeds even if none was set.
  if (shortcut.empty()) {
    if (h.quick_hot_key != 0 && keys != nullptr) keys->unregister_hot_key(h.quick_hot_key);
    h.quick_hot_key = 0;
    return {};
  }
  const QuickShortcut* choice = find_quick_shortcut(shortcut);
  if (choice == nullptr) return unexpected(std::string(kPickAnother));
  // Already registered by us: leave it as it is rather than ask for the same combination twice.
  if (h.quick_hot_key == choice->id) return {};
  if (keys != nullptr) {
    // Attached before the registration, so the first press already finds its handler. The
    // foreground is read at the moment of the press, before the quick window takes it.
    keys->on_hot_key(choice->id, [&shell] { show_quick_window(shell, foreground_window(shell)); });
  }
  // The new combination is registered before the old one is given up. If 404 is taken while 401 is
  // in use, the error returns here and 401 keeps working.
  if (keys == nullptr || !keys->register_hot_key(choice->id, choice->modifiers, choice->key))
    return unexpected(std::string(shortcut) + " занято или недоступно. Выберите другое сочетание в настройках.");
  const int old = std::exchange(h.quick_hot_key, 0);
  if (old != 0) keys->unregister_hot_key(old);
  h.quick_hot_key = choice->id;
  return {};
}

// Passes a message to the other side: from the main window to the quick one and back. Other
// callers are refused, and the payload is not looked into.
Result<void> quick_message(host::Shell& shell, std::string_view caller, const json::Value& payload) {
  if (caller == kMain) return send(shell, kQuick, "quick-message", json::to_text(payload));
  if (caller == kQuick) return send(shell, kMain, "quick-message", json::to_text(payload));
  return unexpected(std::string(kNoAccess));
}

}  // namespace sorvik::windows
