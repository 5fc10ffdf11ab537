// The sounds of notices: which sound a notice plays, and the synthesiser that turns a tone or the
// user's own recording into a wave image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.hpp"
#include "records/choices.hpp"
#include "records/sounds.hpp"

namespace sorvik::reminders {

// What a notice plays: a tone (none plays nothing), its volume 0..100 and, for `custom`, the
// user's Base64 samples.
struct SoundChoice {
  std::optional<Tone> tone;
  std::uint8_t volume = 0;
  std::optional<std::string> data;
  bool operator==(const SoundChoice&) const = default;
};

// Picks an index below the count with equal chances; the count is never 0.
using Pick = std::function<std::size_t(std::size_t count)>;
// A uniform pick from a per-thread generator.
std::size_t pick_uniform(std::size_t count);

// The sound of a notice of `kind` ("task", "reminder", "calendar", "focus"), from the notice's
// sound flag, the user's sound settings and an explicit tone.
SoundChoice choose_sound(bool flag, const std::optional<Sounds>& sounds, std::string_view kind,
                         std::optional<Tone> tone, const Pick& pick = pick_uniform);

// The sound the settings page asks to hear; refuses settings no save would accept and callers
// other than the main window.
Result<SoundChoice> listen_sound_choice(std::string_view window, const Sounds& sounds, Tone tone,
                                        const Pick& pick = pick_uniform);

// Mono 16-bit samples at 16000 per second.
inline constexpr std::uint32_t kSampleRate = 16000;
inline constexpr std::size_t kWaveHeaderSize = 44;
// The longest text of the user's sound that is decoded.
inline constexpr std::size_t kMaxCustomText = 128000;

// The whole wave file in memory: the user's sound when `data` decodes to at least one sample,
// else one second of the tone's formula (the tones without one use the bell's). The last 160
// samples fade out. The same arguments give the same bytes on every machine with the same libm.
std::vector<std::uint8_t> render_tone(Tone tone, std::uint8_t volume, const std::optional<std::string>& data);

// Where sounds go: the system's own beep, or a wave image played to its end off the caller's
// thread (the image is rendered there too).
class SoundOutput {
 public:
  virtual ~SoundOutput() = default;
  virtual void beep() = 0;
  virtual void play_wave(std::function<std::vector<std::uint8_t>()> render) = 0;
};

// Starts the choice and returns at once: `system` beeps, no tone plays nothing.
void play_sound(const SoundChoice& choice, SoundOutput& out);

// The user's sound as bytes: standard padded Base64 with canonical padding bits; none for
// anything else.
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text);

}  // namespace sorvik::reminders
