/*
 * Plays a wave image through the PulseAudio simple API on a detached thread, and rings the GDK
 * display's beep. The thread calls the caller's render function, has the RIFF chunks checked for a
 * playable stretch of samples, then blocks until they have sounded. Failures end the sound, not
 * the program.
 */
#include "platform/desktop/sound.hpp"

#include <gdk/gdk.h>
#include <pulse/simple.h>

#include <cstring>
#include <exception>
#include <thread>

namespace sorvik::platform {
namespace {

// The top byte is widened before its shift, as 128 << 24 does not fit an int. Bytes 80 3E 00 00
// give 0x3E80 = 16000.
std::uint32_t le32(const std::uint8_t* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void play_blocking(const std::vector<std::uint8_t>& image) {
  WaveFormat f;
  if (!read_wave_format(image, f) || f.data_size == 0) return;
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_S16LE;
  spec.rate = f.rate;
  spec.channels = static_cast<std::uint8_t>(f.channels);
  int error = 0;
  pa_simple* s =
      pa_simple_new(nullptr, "Sorvik", PA_STREAM_PLAYBACK, nullptr, "Уведомление", &spec, nullptr, nullptr, &error);
  if (!s) return;
  // Drain waits for the samples still buffered; freeing at once would cut off the end.
  if (pa_simple_write(s, image.data() + f.data_offset, f.data_size, &error) == 0) pa_simple_drain(s, &error);
  pa_simple_free(s);
}

}  // namespace

bool read_wave_format(const std::vector<std::uint8_t>& image, WaveFormat& out) {
  if (image.size() < 12 || std::memcmp(image.data(), "RIFF", 4) != 0 || std::memcmp(image.data() + 8, "WAVE", 4) != 0)
    return false;
  bool have_format = false;
  std::size_t at = 12;
  while (at + 8 <= image.size()) {
    const std::uint8_t* chunk = image.data() + at;
    std::size_t size = le32(chunk + 4);
    std::size_t body = at + 8;
    // Compared with what is left, so a huge size cannot overflow a sum.
    if (size > image.size() - body) return false;
    if (std::memcmp(chunk, "fmt ", 4) == 0) {
      if (size < 16) return false;
      const std::uint8_t* p = image.data() + body;
      if (le16(p) != 1 || le16(p + 14) != 16) return false;
      out.channels = le16(p + 2);
      out.rate = le32(p + 4);
      if (out.channels == 0 || out.channels > 2 || out.rate == 0) return false;
      have_format = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      if (!have_format) return false;
      out.data_offset = body;
      // Only whole frames count: 10 bytes of stereo, at 4 a frame, give 8.
      out.data_size = size - size % (2 * out.channels);
      return true;
    }
    // Odd chunks are padded: 5 bytes move on by 6.
    at = body + size + (size & 1);
  }
  return false;
}

void system_beep() {
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
}

void play_wave_detached(std::function<std::vector<std::uint8_t>()> render) {
  try {
    std::thread([render = std::move(render)] {
      // An exception leaving a thread's function would end the whole process.
      try {
        play_blocking(render());
      } catch (...) {
        // A sound is never worth more than the program.
      }
    }).detach();
  } catch (const std::exception&) {
    // No thread: no sound.
  }
}

}  // namespace sorvik::platform
