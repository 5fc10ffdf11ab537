// Notices, sounds and the tray.
#include <memory>
#include <string>

#include "commands/bodies.hpp"
#include "commands/notify.hpp"
#include "helper_windows/api.hpp"
#include "host/desktop.hpp"
#include "json/json.hpp"
#include "records/sounds.hpp"
#include "reminders/tones.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::commands::bodies {

// The choice depends on the caller's label too, and when it fails nothing is played.
void listen_sound(Args& a, Answer& out) {
  auto window = a.window();
  auto sounds = a.required<Sounds>("sounds");
  auto tone = a.required<Tone>("tone");
  auto choice = reminders::listen_sound_choice(window.label, sounds, tone);
  if (!choice) return out.refuse(choice.error());
  play_choice(a.states(), *choice);
  out.null();
}

// The tray icon comes first: if it cannot be made, the window stays visible. Each desktop function
// may be unset, which counts as a failure of that step.
void hide_window_to_tray(host::ManagedStates& states, std::string_view label, Answer& out) {
  host::Desktop* desktop = states.try_get<host::Desktop>();
  if (!desktop || !desktop->ensure_tray_icon || !desktop->ensure_tray_icon())
    return out.refuse("Не удалось создать значок в области уведомлений.");
  if (!desktop->hide_window || !desktop->hide_window(label)) return out.refuse("Не найдено окно Sorvik");
  out.null();
}

void hide_to_tray(Args& a, Answer& out) {
  auto window = a.window();
  hide_window_to_tray(a.states(), window.label, out);
}

namespace {

// A banner waits for the popup's page when it is still loading (right after start); the
// desktop notice comes only when the popup does not take it in time.
void banner_or_tray_notice(Args& a, Answer& out, std::string_view label, std::optional<json::Value> banner,
                           std::string title, std::string body, reminders::SoundChoice choice) {
  // A pointer, so that the closure below copies it. The closure can run after this function has
  // returned, so the states must outlive the wait, while `a` and `out` are not used in it.
  host::ManagedStates* states = &a.states();
  // Without a banner, without a shell or from another window there is nothing to wait for, and the
  // call is answered at once. For another window that answer is a refusal.
  if (!banner || label != windows::kMain || a.shell() == nullptr)
    return out.done(show_banner_or_tray_notice(*states, label, banner, title, body, choice));
  // Held through a shared pointer, so that the closure can be copied and the answer lives as long
  // as it does.
  auto answer = std::make_shared<Answer>(out.defer());
  windows::when_preview_ready(*a.shell(), [=, banner = std::move(banner), label = std::string(label)] {
    answer->done(show_banner_or_tray_notice(*states, label, banner, title, body, choice));
  });
}

}  // namespace

// A caller other than the main window, or a missing desktop function, gets false and not a
// refusal.
void care_available(Args& a, Answer& out) {
  auto window = a.window();
  auto inside = a.required<bool>("inside");
  host::Desktop* desktop = a.states().try_get<host::Desktop>();
  out.flag(window.label == identity::kMainLabel && desktop && desktop->care_available &&
           desktop->care_available(window.label, inside));
}

// `choice` is settled before the banner is offered but played only with the desktop notice; a
// banner that the popup takes leaves it unused.
void focus_finished(Args& a, Answer& out) {
  auto window = a.window();
  auto banner = a.optional<json::Value>("banner");
  auto body = a.required<std::string>("body");
  auto sound = a.required<bool>("sound");
  auto sounds = a.optional<Sounds>("sounds");
  auto choice = reminders::choose_sound(sound, sounds, "focus", std::nullopt);
  banner_or_tray_notice(a, out, window.label, std::move(banner), "Sorvik · Фокус", std::move(body), choice);
}

// Works as `focus_finished` does, but also takes a `tone` from the caller, where the focus notice
// passes none.
void calendar_notice(Args& a, Answer& out) {
  auto window = a.window();
  auto banner = a.optional<json::Value>("banner");
  auto body = a.required<std::string>("body");
  auto sound = a.required<bool>("sound");
  auto sounds = a.optional<Sounds>("sounds");
  auto tone = a.optional<Tone>("tone");
  auto choice = reminders::choose_sound(sound, sounds, "calendar", tone);
  banner_or_tray_notice(a, out, window.label, std::move(banner), "Sorvik · Календарь", std::move(body), choice);
}

// The window is taken only so that a caller that is no window is refused. No popup is tried, and
// an absent `sound` counts as false.
void test_notification(Args& a, Answer& out) {
  [[maybe_unused]] auto window = a.window();
  auto sound = a.optional<bool>("sound");
  auto sounds = a.optional<Sounds>("sounds");
  auto choice = reminders::choose_sound(sound.value_or(false), sounds, "reminder", std::nullopt);
  out.done(show_tray_notice(a.states(), "Sorvik · Проверка уведомлений",
                            "Напоминания о задачах будут появляться здесь.", choice));
}

}  // namespace sorvik::commands::bodies
