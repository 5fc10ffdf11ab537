// The reminder preview window's commands.
#include <memory>
#include <string>

#include "commands/bodies.hpp"
#include "commands/notify.hpp"
#include "helper_windows/api.hpp"
#include "host/shell.hpp"
#include "host/windows.hpp"
#include "json/json.hpp"
#include "json/writer.hpp"
#include "records/sounds.hpp"

namespace sorvik::commands::bodies {

void preview_send(Args& a, Answer& out) {
  Window window = a.window();
  auto sample = a.required<json::Value>("sample");
  auto tray = a.required<bool>("tray");
  host::Shell* shell = a.shell();
  host::ManagedStates* states = &a.states();
  auto send = [shell, states, tray, label = window.label, sample = std::move(sample)](Answer& answer) {
    auto sent = windows::send_reminder_sample(*shell, label, sample, tray);
    if (!sent) return answer.refuse(sent.error());
    // The main window goes to the tray while the popup speaks for it; that command's answer is ours.
    if (tray) return hide_window_to_tray(*states, label, answer);
    answer.null();
  };
  if (window.label != windows::kMain) return send(out);
  // Right after start the popup's page may still be loading: the sample waits for it.
  auto answer = std::make_shared<Answer>(out.defer());
  windows::when_preview_ready(*shell, [answer, send = std::move(send)] { send(*answer); });
}

void preview_open(Args& a, Answer& out) {
  Window window = a.window();
  auto action = a.required<json::Value>("action");
  out.done(windows::preview_open(*a.shell(), window.label, action));
}

void preview_ready(Args& a, Answer& out) {
  Window window = a.window();
  out.done(windows::preview_ready(*a.shell(), window.label));
}

void preview_visible(Args& a, Answer& out) {
  Window window = a.window();
  auto visible = a.required<bool>("visible");
  auto sound = a.optional<bool>("sound");
  auto sounds = a.optional<Sounds>("sounds");
  auto kind = a.optional<std::string>("kind");
  auto tone = a.optional<Tone>("tone");
  auto fallback = a.optional<std::string>("fallback");
  if (window.label != windows::kPreview) return out.refuse(std::string(windows::kPreviewOnly));
  if (!visible) return out.done(windows::hide_popup(*a.shell(), window.label));
  const auto choice = reminders::choose_sound(sound.value_or(false), sounds, kind ? *kind : "reminder", tone);
  auto shown = windows::show_popup(*a.shell());
  if (shown) {
    play_choice(a.states(), choice);
    return out.null();
  }
  if (fallback) {
    // The desktop notice speaks instead of the popup; the main window's handle is what it needs.
    host::Windows* w = a.shell()->windows();
    if (w == nullptr || !w->exists(windows::kMain) || w->handle(windows::kMain) == 0)
      return out.refuse(std::string(windows::kNoMainWindow));
    if (show_tray_notice(a.states(), "Sorvik · Напоминание", *fallback, choice)) return out.refuse(shown.error());
  }
  // The main window hears why no popup came.
  std::string text;
  json::append_escaped(text, shown.error());
  a.shell()->emit(windows::kMain, "reminder-error", std::move(text));
  out.refuse(shown.error());
}

}  // namespace sorvik::commands::bodies
