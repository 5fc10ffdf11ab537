/*
 * Builds files of many schema versions and drives them through both ways forward, a plain save and
 * a direct upgrade. Each case loads the workspace first, since that loaded copy is what the result
 * is compared with. The failing cases also compare the hash of the file's bytes and the stored
 * version, so a half-done change would show.
 */
#include "storage/upgrade.hpp"

#include <gtest/gtest.h>

#include "storage/testing.hpp"

namespace sorvik::storage {
namespace {

using namespace testing;
class Upgrade : public Folder {};

std::string columns(sqlite::Connection& c) {
  // The helper reads one row only, so the table and column names are joined into a single text.
  return text(c,
              "SELECT group_concat(t.name || '.' || p.name, ',') FROM sqlite_master t, pragma_table_info(t.name) p "
              "WHERE t.type='table' ORDER BY t.name, p.name");
}

// A saved file of every older version ends at 22 with the data it had and every column of a
// fresh file.
TEST_F(Upgrade, SavingAnOlderFileBringsItToTheCurrentVersion) {
  Workspace model = fixture_workspace();
  std::string fresh_columns;
  {
    auto c = create(model, nullptr);
    fresh_columns = columns(c);
  }
  for (std::int64_t v : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 21, 22}) {
    SCOPED_TRACE(v);
    std::filesystem::remove(path);
    make_version_file(path, v, model, &test_password());
    auto c = open_workspace_db(path, true, &test_password());
    ASSERT_TRUE(c);
    auto loaded = load_workspace(*c);
    ASSERT_TRUE(loaded) << loaded.error();
    auto saved = save_workspace(*c, *loaded, false);
    ASSERT_TRUE(saved) << saved.error();
    EXPECT_EQ(*check_application_id(*c), 22);
    EXPECT_EQ(columns(*c), fresh_columns);
    auto again = load_workspace(*c);
    ASSERT_TRUE(again) << again.error();
    // The comparison is with the loaded workspace and not the model, because the version files
    // hold rows of their own.
    EXPECT_TRUE(same_workspace(*again, *loaded));
    // Version 1 lanes keep the stages the loader gave them, not the step's default.
    EXPECT_EQ(again->boards[0].cols[2].stage, "done");
  }
}

TEST_F(Upgrade, UpgradeKeepsWhatTheFileHeld) {
  Workspace model = fixture_workspace();
  for (std::int64_t v : {1, 5, 6, 7, 9, 10, 11, 21, 22}) {
    SCOPED_TRACE(v);
    std::filesystem::remove(path);
    make_version_file(path, v, model, nullptr);
    auto c = open_workspace_db(path, true, nullptr);
    ASSERT_TRUE(c);
    auto loaded = load_workspace(*c);
    ASSERT_TRUE(loaded) << loaded.error();
    auto r = upgrade_workspace_db(*c, *loaded);
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(*check_application_id(*c), 22);
    EXPECT_FALSE(c->in_transaction());
    auto again = load_workspace(*c);
    ASSERT_TRUE(again) << again.error();
    EXPECT_TRUE(same_workspace(*again, *loaded));
    // From version 10 the row is written with its own next_at, and the upgrade must keep that
    // value rather than replace it.
    if (v >= 10) {
      EXPECT_EQ(text(*c, "SELECT next_at FROM personal_alarms"), "2025-03-10T09:00");
    }
  }
}

TEST_F(Upgrade, ADifferenceAfterTheUpgradeKeepsTheOldFile) {
  struct Row {
    std::int64_t version;
    const char* error;
  };
  const Row rows[] = {
      {7, "Данные после обновления отличаются от оригинала"},
      {9, "Данные после обновления отличаются от оригинала"},
      {21, "Данные после обновления отличаются от оригинала"},
  };
  Workspace model = fixture_workspace();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.version);
    std::filesystem::remove(path);
    make_version_file(path, r.version, model, nullptr);
    auto c = open_workspace_db(path, true, nullptr);
    auto loaded = load_workspace(*c);
    ASSERT_TRUE(loaded) << loaded.error();
    const auto hash = file_hash(path);
    Workspace other = *loaded;
    // One changed name is enough to make the reloaded workspace differ, so the steps run and the
    // commit is never reached.
    other.boards[0].name = "Не то имя";
    auto u = upgrade_workspace_db(*c, other);
    ASSERT_FALSE(u);
    EXPECT_EQ(u.error(), r.error);
    EXPECT_EQ(file_hash(path), hash);
    EXPECT_EQ(*check_application_id(*c), r.version);
    EXPECT_FALSE(c->in_transaction());
  }
}

TEST_F(Upgrade, AFailureAtAnyStatementKeepsTheOldFile) {
  make_version_file(path, 7, fixture_workspace(), nullptr);
  auto c = open_workspace_db(path, true, nullptr);
  auto loaded = load_workspace(*c);
  ASSERT_TRUE(loaded);
  const auto hash = file_hash(path);
  // Moves the failure one operation further on each pass. The loop ends at the first n that the
  // upgrade outlasts, so every earlier n has failed and left version 7 in place.
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    c->fail_operation(n);
    auto r = upgrade_workspace_db(*c, *loaded);
    // Cleared before the checks below, which use the same connection.
    c->fail_operation(0);
    if (r) break;
    // Keeps an upgrade that fails for another reason from looping forever.
    ASSERT_LT(n, 1000);
    EXPECT_EQ(file_hash(path), hash);
    EXPECT_EQ(*check_application_id(*c), 7);
  }
  EXPECT_EQ(*check_application_id(*c), 22);
}

}  // namespace
}  // namespace sorvik::storage
