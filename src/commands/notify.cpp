/*
 * Shows notices and plays their sounds through the functions of `host::Desktop`. A notice with
 * popup content is offered to the popup first and goes to the desktop only when the popup does not
 * take it. The chosen sound is played here only after the desktop accepted the notice.
 */
#include "commands/notify.hpp"

#include "helper_windows/api.hpp"
#include "host/desktop.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::commands {
namespace {

// Drops the sound silently when there is no desktop or its function is unset, so `play_choice` has
// no failure to report.
class DesktopSound final : public reminders::SoundOutput {
 public:
  explicit DesktopSound(host::Desktop* d) : desktop_(d) {}
  void beep() override {
    if (desktop_ && desktop_->beep) desktop_->beep();
  }
  void play_wave(std::function<std::vector<std::uint8_t>()> render) override {
    if (desktop_ && desktop_->play_wave) desktop_->play_wave(std::move(render));
  }

 private:
  host::Desktop* desktop_;
};

// A due reminder's popup payload travels as JSON text; one that does not read goes to the desktop.
bool offer_text_to_popup(host::ManagedStates& states, const std::string& text) {
  auto sample = json::parse(text);
  return sample && windows::offer_to_popup(states, *sample);
}

}  // namespace

void play_choice(host::ManagedStates& states, const reminders::SoundChoice& choice) {
  DesktopSound out(states.try_get<host::Desktop>());
  reminders::play_sound(choice, out);
}

Result<void> show_tray_notice(host::ManagedStates& states, const std::string& title, const std::string& body,
                              const reminders::SoundChoice& choice) {
  host::Desktop* desktop = states.try_get<host::Desktop>();
  bool system = choice.tone == Tone::system;
  // For the system tone `notify` gets false and nothing is played below. For other tones it gets
  // true, and the sound follows once the notice is accepted.
  if (!desktop || !desktop->notify || !desktop->notify(title, body, !system))
    return unexpected(std::string(kNoticeRefused));
  if (!system) play_choice(states, choice);
  return {};
}

Result<void> show_banner_or_tray_notice(host::ManagedStates& states, std::string_view window,
                                        const std::optional<json::Value>& banner, const std::string& title,
                                        const std::string& body, const reminders::SoundChoice& choice) {
  // Checked before the popup is offered anything, so another window can raise neither kind of
  // notice.
  if (window != identity::kMainLabel) return unexpected(std::string(kNoNoticeAccess));
  if (banner && windows::offer_to_popup(states, *banner)) return {};
  return show_tray_notice(states, title, body, choice);
}

// Takes no window label and so makes no access check, unlike the function above.
Result<void> show_notice(host::ManagedStates& states, const reminders::Notice& notice) {
  if (notice.preview && offer_text_to_popup(states, *notice.preview)) return {};
  return show_tray_notice(states, notice.title, notice.body, notice.sound);
}

}  // namespace sorvik::commands
