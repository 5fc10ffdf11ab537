/*
 * Checks the wave parser against images built in memory, and the detached player against a sound
 * server address that leads nowhere. The player's test uses two promises to prove both the order
 * of events and the thread the renderer runs on.
 */
#include "platform/desktop/sound.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace sorvik::platform {
namespace {

// `data_size` is what the header claims and `actual` the number of zero bytes that follow, so a
// truncated image can be made by letting them differ.
std::vector<std::uint8_t> wave(std::uint32_t rate, std::uint16_t channels, std::uint16_t format, std::uint16_t bits,
                               std::uint32_t data_size, std::size_t actual) {
  std::vector<std::uint8_t> w;
  auto text = [&](const char* s) {
    for (int i = 0; i < 4; ++i) w.push_back(static_cast<std::uint8_t>(s[i]));
  };
  auto u16 = [&](std::uint32_t v) {
    w.push_back(static_cast<std::uint8_t>(v));
    w.push_back(static_cast<std::uint8_t>(v >> 8));
  };
  auto u32 = [&](std::uint32_t v) {
    u16(v & 0xFFFF);
    u16(v >> 16);
  };
  text("RIFF");
  u32(36 + data_size);
  text("WAVE");
  text("fmt ");
  u32(16);
  u16(format);
  u16(channels);
  u32(rate);
  u32(rate * channels * 2);
  u16(channels * 2);
  u16(bits);
  text("data");
  u32(data_size);
  w.resize(w.size() + actual, 0);
  return w;
}

TEST(WaveFormat, ReadsOurImagesAndRefusesOthers) {
  WaveFormat f;
  ASSERT_TRUE(read_wave_format(wave(16000, 1, 1, 16, 32000, 32000), f));
  EXPECT_EQ(f.rate, 16000u);
  EXPECT_EQ(f.channels, 1);
  // 12 bytes of RIFF header, 8 + 16 of the format chunk and 8 of the data chunk's header make 44.
  EXPECT_EQ(f.data_offset, 44u);
  EXPECT_EQ(f.data_size, 32000u);
  ASSERT_TRUE(read_wave_format(wave(16000, 1, 1, 16, 3, 3), f));
  EXPECT_EQ(f.data_size, 2u);  // never half a sample
  struct Case {
    const char* what;
    std::vector<std::uint8_t> image;
  } bad[] = {
      {"empty", {}},
      {"not PCM", wave(16000, 1, 3, 16, 4, 4)},
      {"8 bits", wave(16000, 1, 1, 8, 4, 4)},
      {"no channel", wave(16000, 0, 1, 16, 4, 4)},
      {"rate 0", wave(0, 1, 1, 16, 4, 4)},
      {"data beyond the end", wave(16000, 1, 1, 16, 40, 4)},
  };
  for (auto& c : bad) EXPECT_FALSE(read_wave_format(c.image, f)) << c.what;
}

TEST(PlayWave, RendersOffTheCallersThreadAndReturnsFirst) {
  // No sound server: the play fails quietly once the image is rendered.
  setenv("PULSE_SERVER", "unix:/nonexistent/sorvik-test", 1);
  std::promise<void> returned;
  std::promise<std::thread::id> rendered;
  auto caller = std::this_thread::get_id();
  play_wave_detached([&returned, &rendered, released = returned.get_future().share()] {
    // Waits until the call below has returned. A renderer run on the caller's own thread would
    // block here for good.
    released.wait();
    rendered.set_value(std::this_thread::get_id());
    return wave(16000, 1, 1, 16, 320, 320);
  });
  returned.set_value();
  auto on = rendered.get_future();
  ASSERT_EQ(on.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_NE(on.get(), caller);
  // A renderer that throws takes nothing down with it.
  play_wave_detached([]() -> std::vector<std::uint8_t> { throw std::runtime_error("broken"); });
  // The thread is detached and cannot be joined, so it gets a moment to throw while the program
  // still runs.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

}  // namespace
}  // namespace sorvik::platform
