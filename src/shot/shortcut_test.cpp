/*
 * Checks the parser with a table of texts, then follows one ShotShortcut through a series of
 * changes against a fake registry. The fake logs its calls, so the test can verify their order and
 * ids, not just the final state.
 */
#include "shot/shortcut.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace sorvik::shot {
namespace {

TEST(ShotShortcut, Parse) {
  // The refused texts show that matching is exact: case matters, spaces are not trimmed, and each
  // plus must follow a known modifier. F5 maps to 0x70 + 5 - 1 = 0x74.
  struct Case {
    std::string_view text;
    std::optional<HotKey> want;
  } cases[] = {
      {"PrintScreen", HotKey{0, 0x2C}},
      {"Shift+PrintScreen", HotKey{kModShift, 0x2C}},
      {"F5", HotKey{0, 0x74}},
      {"F1", HotKey{0, 0x70}},
      {"F11", HotKey{0, 0x7A}},
      {"F011", HotKey{0, 0x7A}},
      {"Ctrl+Shift+S", HotKey{kModControl | kModShift, 'S'}},
      {"Alt+1", HotKey{kModAlt, '1'}},
      {"Ctrl+Ctrl+Alt+Z", HotKey{kModControl | kModAlt, 'Z'}},
      {"F12", std::nullopt},
      {"F0", std::nullopt},
      {"F", std::nullopt},
      {"F+5", std::nullopt},
      {"Shift+S", std::nullopt},
      {"S", std::nullopt},
      {"ctrl+S", std::nullopt},
      {"Ctrl+s", std::nullopt},
      {"Ctrl++S", std::nullopt},
      {"Ctrl+", std::nullopt},
      {"Ctrl + S", std::nullopt},
      {"Ctrl+Alt+Space", std::nullopt},
      {"Print", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_shot_shortcut(c.text), c.want) << c.text;
}

// Refuses only what the test puts in `taken`; an accepted key is not added there, so a second
// registration of it would succeed and appear in the log.
struct FakeKeys : HotKeyRegistry {
  std::set<std::pair<unsigned, std::uint16_t>> taken;
  std::vector<std::string> log;
  bool register_hot_key(int id, unsigned m, std::uint16_t k) override {
    if (taken.count({m, k})) {
      log.push_back("refused " + std::to_string(id));
      return false;
    }
    log.push_back("register " + std::to_string(id));
    return true;
  }
  void unregister_hot_key(int id) override { log.push_back("unregister " + std::to_string(id)); }
};

TEST(ShotShortcut, IdsAlternateAndTakenKeepsPrevious) {
  FakeKeys keys;
  ShotShortcut s;
  ASSERT_TRUE(s.configure("PrintScreen", keys));
  EXPECT_EQ(s.id(), 451);
  ASSERT_TRUE(s.configure("Ctrl+Alt+S", keys));
  // Would add entries to the log if configure registered an unchanged key again.
  ASSERT_TRUE(s.configure("Ctrl+Alt+S", keys));  // same keys: nothing registered again
  EXPECT_EQ(s.id(), 452);
  ASSERT_TRUE(s.configure("F5", keys));
  EXPECT_EQ(s.id(), 451);
  // Makes the next change fail at the registry; id 451 must survive it with no unregister call.
  keys.taken.insert({kModControl, 'P'});
  auto taken = s.configure("Ctrl+P", keys);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error(),
            "Снимок экрана · Ctrl+P уже занято. Выберите другое сочетание или отключите клавишу в настройках Sorvik.");
  EXPECT_EQ(s.id(), 451);
  // Refused by the parser, so the registry is not called and the log gains nothing.
  EXPECT_EQ(s.configure("Shift+S", keys).error(), kBadShortcut);
  EXPECT_EQ(s.id(), 451);
  ASSERT_TRUE(s.configure("", keys));
  EXPECT_EQ(s.id(), 0);
  // Each replacement registers the new id before releasing the old. The refused 452 is followed
  // directly by 451's release, which comes from the empty text.
  EXPECT_EQ(keys.log, (std::vector<std::string>{"register 451", "register 452", "unregister 451", "register 451",
                                                "unregister 452", "refused 452", "unregister 451"}));
}

}  // namespace
}  // namespace sorvik::shot
