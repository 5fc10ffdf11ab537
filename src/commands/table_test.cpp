/*
 * Checks the command table against a separately written grant list, so a change of rights has to
 * be made in both places. One test compares the two sets of names and then tries window labels
 * against the commands; the other checks that the rows are usable and can be found by name.
 */
#include "commands/table.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace sorvik::commands {
namespace {

// The rights every window had before they moved into the command table, one column per window
// pattern: main, focus-mini, kest-preview, quick, shot-*.
const std::map<std::string, std::string> kGrants = {
    {"calendar_notice", "M...."},   {"calendars", "M...."},      {"care_available", "M...."},
    {"clipboard_files", "M..Q."},   {"focus_control", "MF..."},  {"focus_finished", "M...."},
    {"focus_sleep", "M...."},       {"focus_snapshot", ".F..."}, {"focus_sync", "M...."},
    {"hide_to_tray", "M...."},      {"listen_sound", "M...."},   {"open_note_link", "M...."},
    {"preview_open", "..K.."},      {"preview_ready", "..K.."},  {"preview_send", "M...."},
    {"preview_visible", "..K.."},   {"quick_config", "M...."},   {"quick_hide", "...Q."},
    {"quick_message", "M..Q."},     {"quick_show", "M...."},     {"set_startup", "M...."},
    {"shot_config", "M...."},       {"shot_copy", "....S"},      {"shot_frame", "....S"},
    {"shot_message", "M...S"},      {"shot_present", "....S"},   {"shot_save", "....S"},
    {"shot_start", "M...."},        {"startup_status", "M...."}, {"storage", "M...."},
    {"test_notification", "M...."}, {"watch_focus", "M...."},
};

TEST(CommandRights, EveryLabelAgainstEveryCommand) {
  std::set<std::string> names;
  for (const Command& c : commands()) names.insert(std::string(c.name));
  std::set<std::string> granted;
  for (const auto& [name, _] : kGrants) granted.insert(name);
  // Stops the test when a command exists on one side only, as the loops below walk just the grant
  // list.
  ASSERT_EQ(names, granted);

  struct Label {
    const char* label;
    int column;  // -1: no right anywhere
  };
  // Near misses sit beside the valid labels: "shot-" counts as a shot window with nothing after
  // the dash, while "shot" and "shot_1" do not.
  const Label labels[] = {
      {"main", 0},  {"focus-mini", 1}, {"kest-preview", 2},  {"quick", 3},  {"shot-1", 4},  {"shot-abc", 4},
      {"shot-", 4}, {"shot", -1},      {"Main", -1},         {"main ", -1}, {"shot_1", -1}, {"other", -1},
      {"", -1},     {"quick-1", -1},   {"focus-mini-2", -1},
  };
  for (const auto& [name, grant] : kGrants) {
    for (const auto& l : labels) {
      // The sign test guards the cast, which would turn -1 into a huge index. For focus_control,
      // "MF...", column 1 holds F and so expects true; column 3 holds a dot and expects false.
      bool want = l.column >= 0 && grant[static_cast<std::size_t>(l.column)] != '.';
      EXPECT_EQ(command_allowed(name, l.label), want) << name << " from " << l.label;
    }
  }
  for (const char* unknown : {"Storage", "storage ", "", "no_such_command"})
    EXPECT_FALSE(command_allowed(unknown, "main")) << unknown;
}

TEST(CommandRights, EveryRowGivesSomeWindowARightAndHasABody) {
  for (const Command& c : commands()) {
    EXPECT_NE(c.rights, 0) << c.name;
    EXPECT_NE(c.body, nullptr) << c.name;
    // Comparing addresses also catches duplicate names, which the set in the other test would
    // merge: lookup returns the first row, so the second fails here.
    EXPECT_EQ(find_command(c.name), &c) << c.name;
  }
}

}  // namespace
}  // namespace sorvik::commands
