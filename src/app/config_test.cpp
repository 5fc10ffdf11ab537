/*
 * Checks how the start-up context is built and what the start flags change in it. Flag parsing and
 * flag effects run through tables of cases. A hand-made asset table with the entry page alone
 * stands in for the front-end, and an empty one covers the failure.
 */
#include "app/config.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sorvik::app {
namespace {

TEST(Config, TrayFlag) {
  struct Case {
    std::vector<std::string_view> args;
    bool want;
  };
  // Only a whole, exact argument counts: other case, an added value, a longer word or a leading
  // space all give false, while its place in the list does not matter.
  const Case cases[] = {
      {{}, false},
      {{"--tray"}, true},
      {{"--other", "--tray"}, true},
      {{"--tray", "--other"}, true},
      {{"--TRAY"}, false},
      {{"--Tray"}, false},
      {{"--tray=1"}, false},
      {{"--trayx"}, false},
      {{" --tray"}, false},
      {{"-tray"}, false},
      {{"tray"}, false},
  };
  // An empty list has no first argument to print in the failure message.
  for (const auto& c : cases) EXPECT_EQ(tray_flag(c.args), c.want) << (c.args.empty() ? "" : c.args[0]);
}

AssetTable table_with_entry_page() {
  // Static, so the arrays outlive the call and a table that refers to them stays usable.
  static const AssetEntry entries[] = {{"/index.html", {}, 0}};
  static const std::int32_t slots[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  static std::int32_t placed[8];
  std::copy(std::begin(slots), std::end(slots), placed);
  // The mask keeps the low three bits of the hash, so a hash of 29 picks slot 5. That slot gets 0,
  // the index of the single entry; the others stay at -1.
  placed[asset_hash("/index.html") & 7] = 0;
  return AssetTable{entries, placed, {}};
}

TEST(Config, OneMainWindowAsConfigured) {
  static const AssetTable table = table_with_entry_page();
  auto context = build_context(table);
  ASSERT_TRUE(context);
  ASSERT_EQ(context->windows.size(), 1u);
  const WindowConfig& w = context->windows[0];
  EXPECT_EQ(w.label, "main");
  EXPECT_EQ(w.page, "index.html");
  EXPECT_EQ(w.title, "Sorvik");
  EXPECT_EQ(w.width, 1240);
  EXPECT_EQ(w.height, 820);
  EXPECT_EQ(w.min_width, 740);
  EXPECT_EQ(w.min_height, 540);
  EXPECT_TRUE(w.create && w.visible && w.focus && w.centered && w.decorations);
  EXPECT_EQ(w.background.r, 0x11);
  EXPECT_EQ(w.background.g, 0x12);
  EXPECT_EQ(w.background.b, 0x16);
  EXPECT_EQ(context->identity.identifier, "local.sorvik.desktop");
  // The version's parts agree with its text (all come from package.json).
  const Identity& id = context->identity;
  EXPECT_EQ(id.version, std::to_string(id.version_major) + "." + std::to_string(id.version_minor) + "." +
                            std::to_string(id.version_patch));
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(context->csp.rfind("default-src 'self';", 0), 0u);
}

TEST(Config, StartFlagsChangeOnlyTheirSettings) {
  static const AssetTable table = table_with_entry_page();
  struct Case {
    bool tray, portable;
    bool visible, focus, create;
  };
  const Case cases[] = {
      {false, false, true, true, true},
      {true, false, false, false, true},
      {false, true, true, true, false},
      {true, true, false, false, false},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh context, because the flags only switch settings off and would carry
    // over into the next row.
    auto context = build_context(table);
    ASSERT_TRUE(context);
    apply_start_flags(*context, c.tray, c.portable);
    const WindowConfig& w = context->windows[0];
    EXPECT_EQ(w.visible, c.visible);
    EXPECT_EQ(w.focus, c.focus);
    EXPECT_EQ(w.create, c.create);
    // Width stands for the settings that the flags must leave alone.
    EXPECT_EQ(w.width, 1240);
  }
}

TEST(Config, NoEntryPageNoContext) {
  AssetTable empty{};
  EXPECT_FALSE(build_context(empty));
}

}  // namespace
}  // namespace sorvik::app
