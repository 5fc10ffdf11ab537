/*
 * Checks that labels map to window kinds by exact, case-sensitive match, apart from the prefix
 * rule for shot windows.
 */
#include "host/labels.hpp"

#include <gtest/gtest.h>

namespace sorvik::host {
namespace {

TEST(WindowLabels, KindOfEachLabel) {
  struct Case {
    const char* label;
    std::optional<WindowKind> want;
  };
  const Case cases[] = {
      {"main", WindowKind::main},
      {"focus-mini", WindowKind::focus_mini},
      {"kest-preview", WindowKind::kest_preview},
      {"quick", WindowKind::quick},
      {"shot-1", WindowKind::shot},
      {"shot-", WindowKind::shot},
      {"shot", std::nullopt},
      {"Main", std::nullopt},
      {"main ", std::nullopt},
      {"shot_1", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(window_kind(c.label), c.want) << '"' << c.label << '"';
  // The set is 1 (main) plus 16 (shot), so 17; quick is 8, and 17 & 8 is 0. "other" has no kind
  // and fails before the mask is tested.
  EXPECT_TRUE(label_in(kinds_of(WindowKind::main, WindowKind::shot), "shot-9"));
  EXPECT_FALSE(label_in(kinds_of(WindowKind::main, WindowKind::shot), "quick"));
  EXPECT_FALSE(label_in(kinds_of(WindowKind::main), "other"));
}

}  // namespace
}  // namespace sorvik::host
