// The focus mini window: a small always-on-top copy of the running timer with its buttons. The
// timer lives in the main window's page; the native side keeps its last snapshot and forwards
// the buttons.
#include <array>
#include <mutex>

#include "helper_windows/helpers.hpp"
#include "host/window_states.hpp"
#include "json/writer.hpp"

namespace sorvik::windows {
namespace {

constexpr std::string_view kNoMini = "Мини-окно недоступно";
constexpr std::string_view kNoSorvikWindow = "Нет окна Sorvik";
constexpr std::string_view kUnknownCommand = "Неизвестная команда";

// Compared as whole words and with case: "pause" goes through, "Pause" ends in kUnknownCommand.
// "show", "hide" and "drag" are absent because focus_control handles them on the native side.
constexpr std::array<std::string_view, 9> kForwarded = {"open", "start", "pause",  "resume", "finish",
                                                        "rest", "next",  "extend", "later"};

}  // namespace

// Uses shell.windows() without a null test, so a caller has to make that test first, as both
// callers here do.
bool make_focus_mini_window(host::Shell& shell) {
  host::Windows* w = shell.windows();
  const host::WindowSpec spec{.label = std::string(kFocusMini),
                              .title = "Sorvik · Фокус",
                              .width = 350,
                              .height = 96,
                              .always_on_top = true,
                              .centered = true};
  if (!w->create(spec)) return false;
  // Its close button only hides it.
  w->on_close_request(kFocusMini, [&shell] {
    // The windows are looked up again because this runs later, when the pointer taken above may no
    // longer hold.
    if (host::Windows* ws = shell.windows()) ws->hide(kFocusMini);
  });
  return true;
}

Result<void> create_focus_mini_window(host::Shell& shell) {
  host::Windows* w = shell.windows();
  if (w == nullptr || !w->exists(kMain)) return unexpected(std::string(kNoMainWindow));
  // Set before the window is made: if that fails, focus_control still sees the flag and tries
  // again on its next call.
  helpers(shell).main_remembered = true;
  if (!make_focus_mini_window(shell)) return unexpected(std::string("Не удалось создать мини-окно фокуса"));
  w->on_destroyed(kMain, [&shell] {
    // Cleared before the destroy, so that no focus_control call from here on makes the mini window
    // anew.
    helpers(shell).main_remembered = false;
    if (host::Windows* ws = shell.windows()) ws->destroy(kFocusMini);
  });
  return {};
}

Result<void> focus_sync(host::Shell& shell, std::string_view caller, std::uint8_t phase, const json::Value& snapshot) {
  if (caller != kMain) return unexpected(std::string(kNoAccess));
  Helpers& h = helpers(shell);
  // The exchange stores the new phase before the callback runs, so a callback that reads
  // focus_phase sees the new value. Repeating a phase calls nothing: 1, 1, 2 after a 0 gives two
  // calls.
  if (h.focus_phase.exchange(phase) != phase && h.phase_changed) h.phase_changed();
  auto& state = shell.states().get<host::Snapshot>();
  {
    // The lock ends with this block, so the send below runs without holding it. If that send
    // fails, the phase and the snapshot stay stored and focus_snapshot still hands them out.
    std::lock_guard g(state.lock);
    state.value = snapshot;
  }
  return send(shell, kFocusMini, "focus-state", json::to_text(snapshot));
}

Result<json::Value> focus_snapshot(host::Shell& shell, std::string_view caller) {
  if (caller != kFocusMini) return unexpected(std::string(kNoAccess));
  auto& state = shell.states().get<host::Snapshot>();
  // Held until the return value has been copied, so a focus_sync at the same time cannot change
  // the snapshot halfway.
  std::lock_guard g(state.lock);
  return state.value;
}

Result<void> focus_control(host::Shell& shell, std::string_view caller, std::string_view action) {
  host::Windows* w = shell.windows();
  // A mini window whose page process ended was destroyed; while the main window lives, the next
  // use makes a new one.
  if (w != nullptr && !w->exists(kFocusMini) && helpers(shell).main_remembered) make_focus_mini_window(shell);
  // Tested before the caller is: without a mini window even a caller with no rights gets kNoMini,
  // not kNoAccess.
  if (w == nullptr || !w->exists(kFocusMini)) return unexpected(std::string(kNoMini));
  if (caller == kMain && action == "show") {
    w->show(kFocusMini);
    return {};
  }
  if (caller != kFocusMini) return unexpected(std::string(kNoAccess));
  if (action == "hide") {
    w->hide(kFocusMini);
    return {};
  }
  if (action == "drag") {
    w->begin_drag(kFocusMini);
    return {};
  }
  bool forwarded = false;
  for (auto a : kForwarded) forwarded = forwarded || a == action;
  if (!forwarded) return unexpected(std::string(kUnknownCommand));
  if (!w->exists(kMain)) return unexpected(std::string(kNoSorvikWindow));
  // "open" does two things: it brings the main window forward here and is then forwarded like the
  // other words.
  if (action == "open") w->present(kMain);
  std::string word;
  // The event payload is JSON text, so the bare word pause has to become a quoted string.
  json::append_escaped(word, action);
  return send(shell, kMain, "focus-command", std::move(word));
}

}  // namespace sorvik::windows
