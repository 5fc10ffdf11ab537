#include "platform/core/instance_key.hpp"

#include <gtest/gtest.h>

namespace sorvik::platform {
namespace {

TEST(InstanceKey, FoldersThatDifferOnlyByCaseShareTheKey) {
  struct Case {
    const char* folder;
    std::uint64_t want;
  };
  const Case cases[] = {
      {"/opt/sorvik", 0xfbca03e9da90412dULL},
      {"/opt/Sorvik", 0xfbca03e9da90412dULL},
      {"/OPT/SORVIK", 0xfbca03e9da90412dULL},
      {"/home/anna/Программы/Sorvik", 0x37c3a41572df42f7ULL},
      {"/home/Anna/ПРОГРАММЫ/SORVIK", 0x37c3a41572df42f7ULL},
      {"/", 0xcf1d3eb93fcb5a7aULL},
      {"", 0x30406ea523c53defULL},
  };
  for (const auto& c : cases) EXPECT_EQ(instance_key_for(c.folder), c.want) << c.folder;
  EXPECT_NE(instance_key_for("/opt/sorvik"), instance_key_for("/opt/sorvik2"));
}

TEST(InstanceKey, LowerCasingIsFullAndLocaleFree) {
  struct Case {
    const char* in;
    const char* want;
  };
  const Case cases[] = {
      {"ABC", "abc"},
      {"ЁЛКА", "ёлка"},
      {"STRASSE", "strasse"},
      {"\xC4\xB0", "i\xCC\x87"},  // İ becomes i with a combining dot, never ı
      {"I", "i"},
      {"/\xCE\xA3\xCE\xA3", "/\xCF\x83\xCF\x82"},  // ΣΣ: the final sigma at the end of the word
      {"\xC7\x85", "\xC7\x86"},                    // the title-case Dž
  };
  for (const auto& c : cases) EXPECT_EQ(lower_case(c.in), c.want) << c.in;
}

TEST(InstanceKey, IllFormedBytesBecomeReplacementCharacters) {
  struct Case {
    std::string in;
    std::string want;
  };
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"abc", "abc"},
      {"a\xFF"
       "b",
       "a" + r + "b"},
      {"\xE2\x82", r},  // a cut three-byte sequence is one replacement
      {"\xE2\x82"
       "A",
       r + "A"},
      {"\xC0\xAF", r + r},          // overlong lead bytes are never valid
      {"\xED\xA0\x80", r + r + r},  // a surrogate
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
      {"\xF4\x90\x80\x80", r + r + r + r},  // above U+10FFFF
  };
  for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.in), c.want);
  // The key hashes the replaced text: two different ill-formed bytes give one key.
  EXPECT_EQ(instance_key_for("/opt/\xFF"), instance_key_for("/opt/\xFE"));
}

TEST(InstanceKey, SuffixIsLowerHexWithoutLeadingZeros) {
  struct Case {
    std::uint64_t key;
    const char* want;
  };
  const Case cases[] = {
      {1, "1"},
      {255, "ff"},
      {0x0abc, "abc"},
      {0x10, "10"},
      {0xfbca03e9da90412dULL, "fbca03e9da90412d"},
      {0xffffffffffffffffULL, "ffffffffffffffff"},
  };
  for (const auto& c : cases) EXPECT_EQ(key_suffix(c.key), c.want);
}

}  // namespace
}  // namespace sorvik::platform
