/*
 * Pins down the bytes of rendered tones, the rules that choose a sound and the way a choice
 * reaches the output. Rendered images are compared with stored samples and a hash of the whole
 * image, so a change in the arithmetic of a formula, even in its rounding, can fail here. The
 * choosers run over tables of cases with a stub in place of the random pick, which makes their
 * results repeatable. Playback goes to a recorder that renders at once and keeps what it was
 * given. The Base64 input is either a short literal or built by a local encoder, apart from the
 * decoder under test.
 */
#include "reminders/tones.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace sorvik::reminders {
namespace {

// The 64-bit FNV-1a hash: xor first, then multiply, with unsigned overflow wrapping modulo 2^64 as
// the hash requires. It depends on byte order, so swapped bytes show up as well as changed ones.
std::uint64_t fnv1a(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (auto b : bytes) {
    h ^= b;
    h *= 1099511628211ull;
  }
  return h;
}

// Joins the two little-endian bytes and reads them as signed. The index is not checked, so callers
// assert the image size first; sample 15999 takes bytes 32042 and 32043, the last two of a
// 32044-byte image.
std::int16_t sample(const std::vector<std::uint8_t>& wave, std::size_t i) {
  return static_cast<std::int16_t>(wave[kWaveHeaderSize + 2 * i] | (wave[kWaveHeaderSize + 2 * i + 1] << 8));
}

// Standard Base64 with padding: three bytes become four characters of 6 bits each. The bytes 1 and
// 2 form 0x010200, whose groups 0, 16 and 8 give "AQI" and then one "=".
std::string encode(const std::vector<std::uint8_t>& bytes) {
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += abc[(n >> s) & 63];
  }
  // One or two bytes are left over. The low bits of n stay 0, so the padding bits are canonical,
  // as the decoder demands; a single byte 1 gives "AQ==".
  if (std::size_t rest = bytes.size() - i; rest > 0) {
    std::uint32_t n = bytes[i] << 16;
    if (rest == 2) n |= bytes[i + 1] << 8;
    out += abc[(n >> 18) & 63];
    out += abc[(n >> 12) & 63];
    out += rest == 2 ? abc[(n >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// The first bytes of a one-second image, written out by hand.
const std::array<std::uint8_t, 44> kToneHeader = {'R',  'I',  'F',  'F',  0x24, 0x7D, 0x00, 0x00, 'W',  'A',  'V',
                                                  'E',  'f',  'm',  't',  ' ',  0x10, 0x00, 0x00, 0x00, 0x01, 0x00,
                                                  0x01, 0x00, 0x80, 0x3E, 0x00, 0x00, 0x00, 0x7D, 0x00, 0x00, 0x02,
                                                  0x00, 0x10, 0x00, 'd',  'a',  't',  'a',  0x00, 0x7D, 0x00, 0x00};

// The size is 44 + 2 * 16000. In the expected header the little-endian fields read 0x7D24 = 32036
// for the RIFF size, 0x3E80 = 16000 for the rate, and 0x7D00 = 32000 for both the bytes per second
// and the data size.
TEST(RenderTone, HeaderOfASynthesisedTone) {
  auto wave = render_tone(Tone::croak, 100, std::nullopt);
  // Has to stop the test on failure, because the next check copies 44 bytes from the start of the
  // image.
  ASSERT_EQ(wave.size(), 32044u);
  EXPECT_EQ(std::vector<std::uint8_t>(wave.begin(), wave.begin() + 44),
            std::vector<std::uint8_t>(kToneHeader.begin(), kToneHeader.end()));
}

// Sample indices of the golden table: the start and attack, the second croak at 0.36 s, the
// fade over the last 160 samples.
constexpr std::array<std::size_t, 17> kIndices = {0,    1,    2,    37,    160,   800,   1600,  2400, 3600,
                                                  5760, 5800, 8000, 12000, 15839, 15840, 15900, 15999};

// One expected image. The samples pair up with kIndices by position, so a new index needs a new
// value at the same place in each row.
struct Golden {
  Tone tone;
  std::uint8_t volume;
  std::uint64_t hash;  // FNV-1a of the whole image, header included
  std::array<std::int16_t, 17> samples;
};

// Each formula appears at volumes 100, 50 and 0. Halved values are cut towards zero, not rounded:
// -13735 becomes -6867. The rows at volume 0 share one hash, since their header and their zero
// samples are the same whatever the formula. The double_ rows match croak up to index 3600 and
// differ from 5800 on, 40 samples into the second croak.
const Golden kGoldens[] = {
    {Tone::croak,
     100,
     0xe1416040b39c9fa8ull,
     {
         0,
         12,
         46,
         163,
         10386,
         -13735,
         -3929,
         3865,
         -785,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::croak,
     50,
     0x9bd19a20176137acull,
     {
         0,
         6,
         23,
         81,
         5193,
         -6867,
         -1964,
         1932,
         -392,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::croak,
     0,
     0xd2c9e0adcd4d438full,
     {
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::double_,
     100,
     0xee6895ac951dcdb5ull,
     {
         0,
         12,
         46,
         163,
         10386,
         -13735,
         -3929,
         3865,
         -785,
         0,
         563,
         3165,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::double_,
     50,
     0xf95ddc52c7277ad2ull,
     {
         0,
         6,
         23,
         81,
         5193,
         -6867,
         -1964,
         1932,
         -392,
         0,
         281,
         1582,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::double_,
     0,
     0xd2c9e0adcd4d438full,
     {
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::drop,
     100,
     0x33d6b4f515d5a634ull,
     {
         0,
         87,
         340,
         9625,
         14125,
         0,
         0,
         0,
         891,
         -27,
         -41,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::drop,
     50,
     0x3a228208ad4666a5ull,
     {
         0,
         43,
         170,
         4812,
         7062,
         0,
         0,
         0,
         445,
         -13,
         -20,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::drop,
     0,
     0xd2c9e0adcd4d438full,
     {
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::pond,
     100,
     0x0d5ac4d9d3a5b982ull,
     {
         0,
         61,
         241,
         -3418,
         18671,
         0,
         0,
         0,
         1071,
         -2068,
         -7029,
         224,
         25,
         0,
         1,
         -1,
         0,
     }},
    {Tone::pond,
     50,
     0x47f5a54ef49f5575ull,
     {
         0,
         30,
         120,
         -1709,
         9335,
         0,
         0,
         0,
         535,
         -1034,
         -3514,
         112,
         12,
         0,
         0,
         0,
         0,
     }},
    {Tone::pond,
     0,
     0xd2c9e0adcd4d438full,
     {
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::bell,
     100,
     0x213ff82cce137c7aull,
     {
         0,
         310,
         895,
         8816,
         -14958,
         -357,
         546,
         8303,
         3189,
         -1998,
         2039,
         -987,
         311,
         42,
         45,
         -109,
         -1,
     }},
    {Tone::bell,
     50,
     0xeed534d55a8652d4ull,
     {
         0,
         155,
         447,
         4408,
         -7479,
         -178,
         273,
         4151,
         1594,
         -999,
         1019,
         -493,
         155,
         21,
         22,
         -54,
         0,
     }},
    {Tone::bell,
     0,
     0xd2c9e0adcd4d438full,
     {
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::bamboo,
     100,
     0xd2b60d4a72753965ull,
     {
         0,
         166,
         635,
         17268,
         1336,
         1323,
         -107,
         -10870,
         507,
         -16,
         -13,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::bamboo,
     50,
     0xbd40166f3f3bbd7full,
     {
         0,
         83,
         317,
         8634,
         668,
         661,
         -53,
         -5435,
         253,
         -8,
         -6,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::bamboo,
     0,
     0xd2c9e0adcd4d438full,
     {
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::piano,
     100,
     0x94287a6e496ace14ull,
     {
         0,
         71,
         280,
         -8989,
         -8577,
         -5241,
         6981,
         -18032,
         2175,
         1363,
         -7540,
         -6237,
         627,
         5,
         -173,
         -467,
         1,
     }},
    {Tone::piano,
     50,
     0xbbefe2dab2e2a01bull,
     {
         0,
         35,
         140,
         -4494,
         -4288,
         -2620,
         3490,
         -9016,
         1087,
         681,
         -3770,
         -3118,
         313,
         2,
         -86,
         -233,
         0,
     }},
    {Tone::piano,
     0,
     0xd2c9e0adcd4d438full,
     {
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::retro,
     100,
     0x8749cf33da18457cull,
     {
         0,
         176,
         352,
         6521,
         11280,
         11280,
         11280,
         -11280,
         11280,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::retro,
     50,
     0x98aa3a18f3cc9205ull,
     {
         0,
         88,
         176,
         3260,
         5640,
         5640,
         5640,
         -5640,
         5640,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
    {Tone::retro,
     0,
     0xd2c9e0adcd4d438full,
     {
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
     }},
};

TEST(RenderTone, GoldenImagesOfEveryTone) {
  for (const Golden& g : kGoldens) {
    // The casts to int make the trace print numbers; a uint8_t goes to a stream as a character, so
    // volume 100 would show as the letter d.
    SCOPED_TRACE(testing::Message() << "tone " << int(g.tone) << " volume " << int(g.volume));
    auto wave = render_tone(g.tone, g.volume, std::nullopt);
    ASSERT_EQ(wave.size(), 32044u);
    // The samples come before the hash because they say where an image differs. If they all match
    // and the hash does not, the difference lies in the header or between the chosen indices.
    for (std::size_t k = 0; k < kIndices.size(); ++k) EXPECT_EQ(sample(wave, kIndices[k]), g.samples[k]) << kIndices[k];
    EXPECT_EQ(fnv1a(wave), g.hash);
  }
}

// These values have no case of their own in formula() and end in its default branch, as does 40.
// The volume is above 0, so that the comparison is between sounding images and not between two
// silent ones.
TEST(RenderTone, TonesWithoutAFormulaSoundTheBell) {
  auto bell = render_tone(Tone::bell, 70, std::nullopt);
  for (Tone t : {Tone::system, Tone::silent, Tone::custom, Tone::random, static_cast<Tone>(40)})
    EXPECT_EQ(render_tone(t, 70, std::nullopt), bell) << int(t);
}

TEST(RenderTone, EveryToneStartsSilentAndRetroEndsAtAThirdOfASecond) {
  // At t = 0 the attack factor is 0 in each formula, so the first sample is 0 and the sound starts
  // without a click. A value without a formula takes the bell's, where the same holds.
  for (int t = 0; t < 12; ++t) EXPECT_EQ(sample(render_tone(static_cast<Tone>(t), 100, std::nullopt), 0), 0) << t;
  auto retro = render_tone(Tone::retro, 100, std::nullopt);
  // 5760 is 0.36 * 16000, the end of the third note. The assertion stops at the first sample that
  // sounds instead of reporting thousands of them.
  for (std::size_t i = 5760; i < 16000; ++i) ASSERT_EQ(sample(retro, i), 0) << i;
}

// 1000 samples and one stray byte; the first two at the limits of 16 bits.
std::vector<std::uint8_t> user_bytes() {
  std::vector<std::uint8_t> b;
  for (int i = 0; i < 1000; ++i) {
    // From i = 2 on, the product modulo 65536 spreads the values over the 16-bit range: i = 2
    // gives 15838 - 32768 = -16930, the third expected sample at volume 100.
    int v = i == 0 ? 32767 : i == 1 ? -32768 : (i * 7919) % 65536 - 32768;
    // Masking a negative int keeps its two's complement bits, so -16930 is stored as DE BD, low
    // byte first.
    b.push_back(static_cast<std::uint8_t>(v & 255));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 255));
  }
  b.push_back(0x7f);
  return b;
}

// Runs a recording through the volume and the fade.
TEST(RenderTone, UsersSound) {
  std::string data = encode(user_bytes());
  // With 1000 samples the fade begins around index 840. There n - i is 160 and the sample is still
  // whole; at 841 the factor is 159/160, so 7975 becomes 7925, and at 999 it is 1/160, so 13993
  // becomes 87.
  const std::array<std::size_t, 10> at = {0, 1, 2, 3, 500, 839, 840, 841, 900, 999};
  struct Case {
    std::uint8_t volume;
    std::uint64_t hash;
    std::array<std::int16_t, 10> samples;
  } cases[] = {
      {100, 0x4bbeb0816698cc36ull, {32767, -32768, -16930, -9011, -5428, -7863, 56, 7925, 10277, 87}},
      {50, 0xdbd9d769f28c1d35ull, {16383, -16384, -8465, -4505, -2714, -3931, 28, 3962, 5138, 43}},
      {0, 0xd8e8e24555dce983ull, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.volume));
    // Tone::custom has no formula, so these samples can come from the decoded data and not from a
    // synthesised tone.
    auto wave = render_tone(Tone::custom, c.volume, data);
    ASSERT_EQ(wave.size(), 44u + 2000u);              // the odd last byte is dropped
    const std::uint8_t sizes[] = {0xF4, 0x07, 0, 0};  // 2000 + 36
    EXPECT_EQ(std::memcmp(wave.data() + 4, sizes, 4), 0);
    const std::uint8_t data_size[] = {0xD0, 0x07, 0, 0};
    EXPECT_EQ(std::memcmp(wave.data() + 40, data_size, 4), 0);
    // The 32 bytes from "WAVE" to the "data" tag do not depend on the length, so they must equal
    // those of a synthesised tone. The two size fields around them do change and are checked
    // above.
    EXPECT_EQ(std::memcmp(wave.data() + 8, kToneHeader.data() + 8, 32), 0);
    for (std::size_t k = 0; k < at.size(); ++k) EXPECT_EQ(sample(wave, at[k]), c.samples[k]) << at[k];
    EXPECT_EQ(fnv1a(wave), c.hash);
  }
  // Three seconds of sound play three seconds.
  EXPECT_EQ(render_tone(Tone::bell, 100, encode(std::vector<std::uint8_t>(96000, 1))).size(), 44u + 96000u);
}

// A text that yields no sample must leave the tone's own formula in charge: custom then sounds the
// bell, and croak stays croak. "AA==" decodes to one byte, half a sample; "AAE" lacks its padding;
// "AAF=" has a padding bit set, where "AAE=" would be canonical.
TEST(RenderTone, DataThatIsNoSoundPlaysTheTone) {
  auto bell = render_tone(Tone::bell, 40, std::nullopt);
  auto croak = render_tone(Tone::croak, 40, std::nullopt);
  std::string too_long = encode(std::vector<std::uint8_t>(96003, 0));  // 128004 characters
  ASSERT_GT(too_long.size(), kMaxCustomText);
  for (const std::string& bad : {std::string(""), std::string("AA=="), std::string("not base64"), std::string("AAE"),
                                 std::string("AAF="), too_long}) {
    SCOPED_TRACE(bad.substr(0, 20));
    EXPECT_EQ(render_tone(Tone::custom, 40, bad), bell);
    EXPECT_EQ(render_tone(Tone::croak, 40, bad), croak);
  }
  // 96000 bytes encode to exactly 128000 characters. The limit itself is accepted, and one more
  // group of four is not.
  std::string longest = encode(std::vector<std::uint8_t>(96000, 0));
  ASSERT_EQ(longest.size(), kMaxCustomText);
  EXPECT_EQ(render_tone(Tone::bell, 40, longest).size(), 44u + 96000u);
}

// Sets the base tone and the volume and leaves the other fields at their defaults, so that a test
// shows just the settings it depends on.
Sounds settings(Tone base, std::uint8_t volume) {
  Sounds s;
  s.base = base;
  s.volume = volume;
  return s;
}

// Each row is one call of choose_sound. The whole result is compared, so the volume counts even
// where no tone is chosen: a silent tone keeps the volume of its settings, while a notice with its
// flag off has volume 0.
TEST(ChooseSound, Table) {
  // The reminder tone is left unset on purpose, which lets the "reminder" row fall back to the
  // base tone, drop.
  Sounds kinds = settings(Tone::drop, 60);
  kinds.task = Tone::piano;
  kinds.calendar = Tone::retro;
  kinds.focus = Tone::bamboo;
  // 250 is above the allowed range; choose_sound caps it at 100, where listen_sound_choice would
  // refuse it.
  Sounds loud = settings(Tone::bell, 250);
  Sounds mute = settings(Tone::bell, 0);
  Sounds mute_system = settings(Tone::system, 0);
  Sounds favourites = settings(Tone::random, 70);
  // The list holds random and silent too, so the rows that pick index 2 or 3 show what happens
  // when the favourite is not a plain tone: random is not drawn again, and silent ends with no
  // tone.
  favourites.favorites = {Tone::pond, Tone::retro, Tone::random, Tone::silent};
  Sounds no_favourites = settings(Tone::random, 70);
  Sounds mute_random = settings(Tone::random, 0);
  Sounds own = settings(Tone::custom, 50);
  own.custom = "AQI=";
  Sounds own_mute = own;
  own_mute.volume = 0;
  Sounds own_missing = settings(Tone::custom, 50);

  struct Case {
    const char* what;
    bool flag;
    std::optional<Sounds> sounds;
    const char* kind;
    std::optional<Tone> tone;
    // The index the stub returns. It matters just in the rows that reach a list of favourites.
    std::size_t pick;
    SoundChoice want;
  } cases[] = {
      {"flag off", false, kinds, "task", Tone::bell, 0, {}},
      {"no settings: the system beep", true, std::nullopt, "task", std::nullopt, 0, {Tone::system, 80, {}}},
      {"no settings, silent", true, std::nullopt, "calendar", Tone::silent, 0, {std::nullopt, 80, {}}},
      {"no settings, a tone", true, std::nullopt, "calendar", Tone::bell, 0, {Tone::bell, 80, {}}},
      {"no settings, random", true, std::nullopt, "calendar", Tone::random, 0, {Tone::croak, 80, {}}},
      {"no settings, custom has no data", true, std::nullopt, "calendar", Tone::custom, 0, {Tone::custom, 80, {}}},
      {"the kind's tone", true, kinds, "task", std::nullopt, 0, {Tone::piano, 60, {}}},
      {"focus", true, kinds, "focus", std::nullopt, 0, {Tone::bamboo, 60, {}}},
      {"calendar", true, kinds, "calendar", std::nullopt, 0, {Tone::retro, 60, {}}},
      {"a kind without its own tone: base", true, kinds, "reminder", std::nullopt, 0, {Tone::drop, 60, {}}},
      {"an unknown kind: base", true, kinds, "other", std::nullopt, 0, {Tone::drop, 60, {}}},
      {"the given tone wins", true, kinds, "task", Tone::croak, 0, {Tone::croak, 60, {}}},
      {"volume capped", true, loud, "task", std::nullopt, 0, {Tone::bell, 100, {}}},
      {"volume 0 silences a tone", true, mute, "task", std::nullopt, 0, {std::nullopt, 0, {}}},
      {"volume 0 keeps the beep", true, mute_system, "task", std::nullopt, 0, {Tone::system, 0, {}}},
      {"volume 0 keeps a given beep", true, mute, "task", Tone::system, 0, {Tone::system, 0, {}}},
      {"random picks a favourite", true, favourites, "task", std::nullopt, 1, {Tone::retro, 70, {}}},
      {"a favourite random stays random", true, favourites, "task", std::nullopt, 2, {Tone::random, 70, {}}},
      {"a favourite silent", true, favourites, "task", std::nullopt, 3, {std::nullopt, 70, {}}},
      {"random without favourites", true, no_favourites, "task", std::nullopt, 0, {Tone::croak, 70, {}}},
      {"random without favourites, muted", true, mute_random, "task", std::nullopt, 0, {std::nullopt, 0, {}}},
      {"custom carries the data", true, own, "task", std::nullopt, 0, {Tone::custom, 50, "AQI="}},
      {"custom muted", true, own_mute, "task", std::nullopt, 0, {std::nullopt, 0, {}}},
      {"custom without data", true, own_missing, "task", std::nullopt, 0, {Tone::custom, 50, {}}},
      {"given silent", true, kinds, "task", Tone::silent, 0, {std::nullopt, 60, {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Stays 0 unless the chooser calls the stub, so the check below also proves that a pick took
    // place.
    std::size_t asked = 0;
    auto pick = [&](std::size_t n) {
      asked = n;
      return c.pick;
    };
    EXPECT_EQ(choose_sound(c.flag, c.sounds, c.kind, c.tone, pick), c.want);
    // Finds the rows with favourites by comparing the settings. The chooser must pass the full
    // length of the list, 4, silent and random entries included.
    if (c.sounds == favourites) {
      EXPECT_EQ(asked, 4u);
    }
  }
}

// Uses the real generator through the default argument. With two favourites and fair picks, the
// chance that 200 draws miss one of them is 2^-199, so the last check does not fail by luck in
// practice.
TEST(ChooseSound, UniformPickStaysInRange) {
  Sounds s = settings(Tone::random, 50);
  s.favorites = {Tone::drop, Tone::pond};
  bool seen[2] = {false, false};
  for (int i = 0; i < 200; ++i) {
    auto c = choose_sound(true, s, "task", std::nullopt);
    ASSERT_TRUE(c.tone == Tone::drop || c.tone == Tone::pond);
    // The comparison serves as the index: false marks drop in slot 0, true marks pond in slot 1.
    seen[c.tone == Tone::pond] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1]);
}

TEST(ListenSound, RefusesWhatNoSaveAccepts) {
  const std::string refused = "Проверьте параметры звука";
  Sounds ok = settings(Tone::bell, 50);
  // Returns a changed copy and leaves ok as it was, so each refused row differs from valid
  // settings in one field.
  auto with = [&](auto change) {
    Sounds s = ok;
    change(s);
    return s;
  };
  struct Case {
    const char* what;
    const char* window;
    Sounds sounds;
  } cases[] = {
      {"the preview window", "kest-preview", ok},
      {"volume above 100", "main", with([](Sounds& s) { s.volume = 101; })},
      {"13 favourites", "main", with([](Sounds& s) { s.favorites.assign(13, Tone::bell); })},
      {"a long file name", "main", with([](Sounds& s) { s.filename = std::string(513, 'a'); })},
      {"custom not Base64", "main", with([](Sounds& s) { s.custom = "AQ"; })},
      {"custom empty", "main", with([](Sounds& s) { s.custom = ""; })},
      {"custom odd", "main", with([](Sounds& s) { s.custom = "AQ=="; })},
      {"custom too long", "main", with([](Sounds& s) { s.custom = encode(std::vector<std::uint8_t>(96004, 0)); })},
  };
  for (const Case& c : cases) {
    // The tone asked for is bell, yet faults in the custom sound still refuse the call: the
    // settings are checked as a whole before the tone is looked at. The row with 96004 bytes has
    // an even count, so its length in characters is what refuses it.
    auto r = listen_sound_choice(c.window, c.sounds, Tone::bell);
    // Must stop on failure, because error() may be read just when there is no value.
    ASSERT_FALSE(r.has_value()) << c.what;
    EXPECT_EQ(r.error(), refused) << c.what;
  }
  // All the limits at once, each at its highest accepted value: volume 100, 12 favourites, a name
  // of 512 bytes and a sound of 128000 characters. Together with the rows above, this fixes the
  // limits from both sides.
  auto edge = with([](Sounds& s) {
    s.volume = 100;
    s.favorites.assign(12, Tone::bell);
    s.filename = std::string(512, 'a');
    s.custom = encode(std::vector<std::uint8_t>(96000, 0));
  });
  EXPECT_TRUE(listen_sound_choice("main", edge, Tone::bell).has_value());
}

// The tone comes from the argument and the base is not consulted: random without favourites gives
// croak although the base is bell. Refusal and silence differ, too: a muted or silent tone is a
// success whose choice holds no tone.
TEST(ListenSound, Choice) {
  Sounds own = settings(Tone::bell, 40);
  own.custom = "AQI=";
  Sounds plain = settings(Tone::bell, 40);
  Sounds mute = settings(Tone::bell, 0);
  Sounds favourites = settings(Tone::bell, 40);
  // Custom stands last, where the stub picks it. These settings hold no recording, so the expected
  // choice is custom without data.
  favourites.favorites = {Tone::drop, Tone::custom};
  struct Case {
    const char* what;
    Sounds sounds;
    Tone tone;
    SoundChoice want;
  } cases[] = {
      {"the tone as given", plain, Tone::piano, {Tone::piano, 40, {}}},
      {"silent", plain, Tone::silent, {std::nullopt, 40, {}}},
      {"custom with data", own, Tone::custom, {Tone::custom, 40, "AQI="}},
      {"custom without data plays the bell formula", plain, Tone::custom, {Tone::custom, 40, {}}},
      {"random from favourites", favourites, Tone::random, {Tone::custom, 40, {}}},
      {"random without favourites", plain, Tone::random, {Tone::croak, 40, {}}},
      {"random muted", mute, Tone::random, {std::nullopt, 0, {}}},
      {"muted tone", mute, Tone::drop, {std::nullopt, 0, {}}},
      {"muted beep", mute, Tone::system, {Tone::system, 0, {}}},
  };
  for (const Case& c : cases) {
    // Returns the last index. It would wrap for a count of 0, so it also relies on the chooser not
    // asking about an empty list.
    auto r = listen_sound_choice("main", c.sounds, c.tone, [](std::size_t n) { return n - 1; });
    ASSERT_TRUE(r.has_value()) << c.what;
    EXPECT_EQ(*r, c.want) << c.what;
  }
}

// Renders inside play_wave, on the caller's thread, so the image is there to compare as soon as
// play_sound returns.
struct Recorder : SoundOutput {
  int beeps = 0;
  std::vector<std::vector<std::uint8_t>> waves;
  void beep() override { ++beeps; }
  void play_wave(std::function<std::vector<std::uint8_t>()> render) override { waves.push_back(render()); }
};

// The steps share one recorder and its counts add up, so their order matters. The default choice
// leaves both at 0, system beeps even at volume 0, and the final check shows that the two waves
// caused no further beep.
TEST(PlaySound, BeepNothingOrAWave) {
  Recorder out;
  play_sound({}, out);
  EXPECT_EQ(out.beeps + out.waves.size(), 0u);
  play_sound({Tone::system, 0, {}}, out);
  EXPECT_EQ(out.beeps, 1);
  play_sound({Tone::custom, 30, "AQI="}, out);
  play_sound({Tone::drop, 30, {}}, out);
  ASSERT_EQ(out.waves.size(), 2u);
  // Equal bytes show that the tone, the volume and the data all reached render_tone unchanged.
  EXPECT_EQ(out.waves[0], render_tone(Tone::custom, 30, "AQI="));
  // "AQI=" holds two bytes, one sample, so the image is 44 + 2 bytes long.
  EXPECT_EQ(out.waves[0].size(), 46u);
  EXPECT_EQ(out.waves[1], render_tone(Tone::drop, 30, std::nullopt));
  EXPECT_EQ(out.beeps, 1);
}

}  // namespace
}  // namespace sorvik::reminders
