// Sound output: the system's beep, and wave images played through the sound server.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace sorvik::platform {

// The display's own alert sound, on the calling (main) thread; nothing without a display.
void system_beep();

// Starts a thread of its own that renders a 16-bit PCM wave image and plays it to its end, so
// that no caller waits for a sound. Sounds may overlap. A sound that cannot be played (no sound
// server, a broken image, no thread) is dropped without a word.
void play_wave_detached(std::function<std::vector<std::uint8_t>()> render);

// The part of a wave image that is played; false for anything but 16-bit PCM.
struct WaveFormat {
  std::uint32_t rate = 0;
  std::uint16_t channels = 0;
  std::size_t data_offset = 0;
  std::size_t data_size = 0;
};
bool read_wave_format(const std::vector<std::uint8_t>& image, WaveFormat& out);

}  // namespace sorvik::platform
