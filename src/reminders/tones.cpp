// Built with -ffp-contract=off: a fused multiply-add would change samples from one build to the
// next. Every step is single precision, in the order written.
#include "reminders/tones.hpp"

#include <algorithm>
#include <cmath>
#include <random>

#include "base/base64.hpp"
#include "sorvik/identity.hpp"

namespace sorvik::reminders {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr std::uint32_t kToneSamples = 16000;
constexpr float kAmplitude = 23500.0f;

// Holds a delayed part at 0 until its onset; attack(k, 0) is 0, so the part stays silent until t
// passes d.
float shifted(float t, float d) { return std::max(0.0f, t - d); }
float attack(float k, float x) { return std::min(1.0f, k * x); }

// Before the wobble w is added, the pitch falls as 136 - 188t Hz, from 136 at the start to about
// 81 at 0.29 s. The gate stays full until 0.19 s and is 0 from 0.29 s on.
float croak(float t) {
  float w = sinf(163.36282f * t);
  float phi = kTwoPi * (-94.0f * t * t + 136.0f * t + 0.052f * w);
  float e = std::min(1.0f, std::max(0.0f, (0.29f - t) * 10.0f)) * attack(55.0f, t);
  return e * (0.34f * w + 0.66f) *
         (0.47f * sinf(phi) + 0.4f * sinf(3.0f * phi) + 0.26f * sinf(5.0f * phi) + 0.13f * sinf(8.0f * phi));
}

float chirp(float x, float f) {
  return expf(-13.0f * x) * attack(260.0f, x) * sinf(kTwoPi * (2200.0f * x * x + f * x));
}

// A struck tone: decay, attack and a partial of 0.22.
float strike(float x, float decay, float w1, float w2) {
  return expf(-decay * x) * attack(370.0f, x) * (sinf(w1 * x) + 0.22f * sinf(w2 * x));
}

float bell(float t) {
  float a = shifted(t, 0.14f);
  float p1 = strike(t, 7.0f, 13898.406f, 27935.797f) * 0.23f;
  float p2 = strike(t, 4.5f, 5529.203f, 11113.698f) * 0.72f;
  float p3 = strike(a, 5.0f, 8284.38f, 16651.604f) * 0.42f;
  // Single-precision addition depends on its grouping, so moving these parentheses can change the
  // rendered bytes.
  return p3 + (p1 + p2);
}

float formula(Tone tone, float t) {
  switch (tone) {
    case Tone::croak: return croak(t);
    // Sample 5760 divides to exactly 0.36f, so the second croak starts from 0 there, 0.07 s after
    // the first has died away.
    case Tone::double_: return croak(t >= 0.36f ? t - 0.36f : t);
    case Tone::drop: return chirp(t, 590.0f);
    case Tone::pond:
      return (0.6f * chirp(shifted(t, 0.10f), 750.0f) + chirp(t, 410.0f)) + 0.55f * chirp(shifted(t, 0.24f), 520.0f) +
             0.4f * chirp(shifted(t, 0.32f), 910.0f);
    case Tone::bamboo: {
      float b = shifted(t, 0.135f);
      float k1 = expf(-27.0f * t) * attack(370.0f, t) * (sinf(3455.752f * t) + 0.22f * sinf(6946.0615f * t));
      float k2 = expf(-30.0f * b) * attack(370.0f, b) * (sinf(2450.4424f * b) + 0.22f * sinf(4925.389f * b));
      return 0.7f * k2 + k1;
    }
    case Tone::piano:
      return (0.6f * strike(t, 4.0f, 2463.0088f, 4950.6475f) +
              0.52f * strike(shifted(t, 0.12f), 4.0f, 3103.1396f, 6237.3105f)) +
             0.5f * strike(shifted(t, 0.24f), 4.0f, 3690.3035f, 7417.51f);
    // Three square notes of 0.12 s: the floor picks the note, so 0.25 s is note 2 at 784 Hz, and p
    // restarts the envelope. That reaches 0 at p = 0.115, leaving a 5 ms gap after each note.
    case Tone::retro: {
      if (t >= 0.36f) return 0.0f;
      float p = fmodf(t, 0.12f);
      float k = std::min(2.0f, std::floor(t / 0.12f));
      float f = k == 0.0f ? 523.0f : k == 1.0f ? 659.0f : 784.0f;
      float s = sinf(kTwoPi * p * f);
      float sign = std::signbit(s) ? -1.0f : 1.0f;
      return std::min(1.0f, std::max(0.0f, (0.115f - p) * 120.0f)) * attack(250.0f, p) * sign * 0.48f;
    }
    default: return bell(t);
  }
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  put16(out, static_cast<std::uint16_t>(v));
  put16(out, static_cast<std::uint16_t>(v >> 16));
}
void put_text(std::vector<std::uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

// Needs i < n, since n - i is unsigned; the last sample keeps 1/160 of its level. The clamp must
// precede the cast, as converting a float outside the int16 range is undefined. The cast cuts
// towards zero: 32767 at volume 50 gives 16383.
std::int16_t written(float value, std::uint32_t i, std::uint32_t n, std::uint8_t volume) {
  float fade = std::min(1.0f, static_cast<float>(n - i) / 160.0f);
  float s = fade * value * static_cast<float>(volume) / 100.0f;
  s = std::clamp(s, -32768.0f, 32767.0f);
  return static_cast<std::int16_t>(s);
}

// The user's sound as bytes, when it is a sound at all: short enough, Base64, a whole sample.
std::optional<std::vector<std::uint8_t>> user_sound(const std::optional<std::string>& data) {
  // The length is checked before decoding, so an overlong text costs no decode; 128000 characters
  // hold at most 96000 bytes, or 48000 samples.
  if (!data || data->size() > kMaxCustomText) return std::nullopt;
  auto bytes = base64_decode(*data);
  if (!bytes || bytes->size() < 2) return std::nullopt;
  return bytes;
}

}  // namespace

std::vector<std::uint8_t> render_tone(Tone tone, std::uint8_t volume, const std::optional<std::string>& data) {
  auto user = user_sound(data);
  std::uint32_t n = user ? static_cast<std::uint32_t>(user->size() / 2) : kToneSamples;
  std::vector<std::uint8_t> out;
  out.reserve(kWaveHeaderSize + 2 * std::size_t{n});
  put_text(out, "RIFF");
  // RIFF counts what follows its own 8 bytes: 36 header bytes plus the samples, 32036 for 16000 of
  // them.
  put32(out, 2 * n + 36);
  put_text(out, "WAVEfmt ");
  put32(out, 16);
  put16(out, 1);
  put16(out, 1);
  put32(out, kSampleRate);
  put32(out, 2 * kSampleRate);
  put16(out, 2);
  put16(out, 16);
  put_text(out, "data");
  put32(out, 2 * n);
  for (std::uint32_t i = 0; i < n; ++i) {
    float value;
    if (user) {
      auto raw = static_cast<std::uint16_t>((*user)[2 * i] | ((*user)[2 * i + 1] << 8));
      value = static_cast<float>(static_cast<std::int16_t>(raw));
    } else {
      // The divisor has to match kSampleRate, or the tones shift in pitch against the rate in the
      // header.
      value = kAmplitude * formula(tone, static_cast<float>(i) / 16000.0f);
    }
    put16(out, static_cast<std::uint16_t>(written(value, i, n, volume)));
  }
  return out;
}

// For a count of 0, count - 1 would wrap to the largest size_t; both choosers test for an empty
// list before they pick.
std::size_t pick_uniform(std::size_t count) {
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<std::size_t>{0, count - 1}(generator);
}

SoundChoice choose_sound(bool flag, const std::optional<Sounds>& sounds, std::string_view kind,
                         std::optional<Tone> tone, const Pick& pick) {
  if (!flag) return {};
  SoundChoice c;
  Tone chosen = Tone::system;
  if (sounds) {
    std::optional<Tone> of_kind;
    if (kind == "task") of_kind = sounds->task;
    else if (kind == "reminder") of_kind = sounds->reminder;
    else if (kind == "calendar") of_kind = sounds->calendar;
    else if (kind == "focus") of_kind = sounds->focus;
    // An explicit tone beats the kind's own, which beats the base; an unknown kind leaves of_kind
    // empty and so ends at the base.
    chosen = tone ? *tone : of_kind ? *of_kind : sounds->base;
    c.volume = std::min<std::uint8_t>(sounds->volume, 100);
  } else {
    c.volume = 80;
    if (tone == Tone::silent) return c;
    chosen = tone.value_or(Tone::system);
  }
  // Random is resolved once. A favourite that is itself random stays random, and render_tone then
  // gives it the bell's formula.
  if (chosen == Tone::random) {
    if (sounds && !sounds->favorites.empty()) {
      chosen = sounds->favorites[pick(sounds->favorites.size())];
    } else if (c.volume > 0) {
      chosen = Tone::croak;
    } else {
      return c;
    }
  }
  if (chosen == Tone::silent) return c;
  // The system beep survives volume 0 because beep() takes no volume; other tones are dropped
  // here.
  if (c.volume == 0 && chosen != Tone::system) return c;
  c.tone = chosen;
  if (chosen == Tone::custom && c.volume > 0 && sounds) c.data = sounds->custom;
  return c;
}

Result<SoundChoice> listen_sound_choice(std::string_view window, const Sounds& sounds, Tone tone, const Pick& pick) {
  auto refuse = [] { return unexpected(std::string("Проверьте параметры звука")); };
  if (window != identity::kMainLabel || sounds.volume > 100 || sounds.favorites.size() > 12) return refuse();
  if (sounds.filename && sounds.filename->size() > 512) return refuse();
  if (sounds.custom) {
    if (sounds.custom->size() > kMaxCustomText) return refuse();
    auto bytes = base64_decode(*sounds.custom);
    // Stricter than user_sound, which drops an odd last byte: here an odd or empty sound is
    // refused, even when the tone asked for is not custom.
    if (!bytes || bytes->empty() || bytes->size() % 2 != 0) return refuse();
  }
  SoundChoice c;
  c.volume = sounds.volume;
  if (tone == Tone::random) {
    if (!sounds.favorites.empty()) tone = sounds.favorites[pick(sounds.favorites.size())];
    else if (c.volume > 0) tone = Tone::croak;
    else return c;
  }
  if (tone == Tone::silent) return c;
  if (c.volume == 0 && tone != Tone::system) return c;
  c.tone = tone;
  if (tone == Tone::custom && c.volume > 0) c.data = sounds.custom;
  return c;
}

void play_sound(const SoundChoice& choice, SoundOutput& out) {
  if (!choice.tone) return;
  if (*choice.tone == Tone::system) {
    out.beep();
    return;
  }
  // The lambda owns a copy of the choice, since the output may render after the caller's object is
  // gone.
  out.play_wave([choice] { return render_tone(*choice.tone, choice.volume, choice.data); });
}

}  // namespace sorvik::reminders
