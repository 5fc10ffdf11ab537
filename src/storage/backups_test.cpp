/*
 * Checks the making, naming, thinning and protection of copies against real files in a test
 * folder. The fixture starts each test with a loaded, unprotected store holding the task "data",
 * and the tests then look at the returned errors and at what the backups folder lists. The last
 * test sets the stored version back to follow the copy made before an upgrade.
 */
#include "storage/backups.hpp"

#include <gtest/gtest.h>

#include "platform/core/file_copy.hpp"
#include "platform/core/files.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"
#include "storage/protection.hpp"
#include "storage/store_testing.hpp"

namespace sorvik::storage {
namespace {

namespace fs = std::filesystem;
using namespace testing;

struct Backups : ::testing::Test {
  Folders f;
  Store s = f.open();
  void SetUp() override {
    // A fresh folder loads without error but has no workspace yet, hence the empty optional;
    // initialize_store then writes the first one.
    ASSERT_TRUE(*load_store(s) == std::nullopt);
    ASSERT_TRUE(initialize_store(s, workspace("data")).has_value());
  }
  std::vector<BackupEntry> copies() { return *list_copies(f.default_folder); }
};

TEST_F(Backups, KindsAndTheLoadedState) {
  // Kinds are matched by exact case, and "restore" is refused as a request although make_copy
  // itself takes it.
  EXPECT_EQ(backup_store(s, "Manual").error(), texts::unknown_copy_kind);
  EXPECT_EQ(backup_store(s, "restore").error(), texts::unknown_copy_kind);
  for (const char* kind : {"auto", "manual", "import"}) ASSERT_TRUE(backup_store(s, kind).has_value()) << kind;
  EXPECT_EQ(copies().size(), 3u);
  s.loaded = false;
  EXPECT_EQ(backup_store(s, "manual").error(), texts::not_loaded);
}

TEST_F(Backups, ATakenNameMovesOnByAMillisecond) {
  auto a = make_copy(s, "manual", 1700000000000);
  auto b = make_copy(s, "manual", 1700000000000);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->filename(), "sorvik-manual-1700000000000.sqlite3");
  EXPECT_EQ(b->filename(), "sorvik-manual-1700000000001.sqlite3");
  auto c = open_workspace_db(b->string(), false, nullptr);
  EXPECT_EQ(task_of(*load_workspace(*c)), "data");
}

TEST_F(Backups, ThinningKeepsTheNewestAutomaticCopyOfFourteenDays) {
  // This copy serves as the file content for the automatic ones below. Its time of 1000 is padded
  // to 0000000001000 in the name.
  auto first = make_copy(s, "manual", 1000);
  ASSERT_TRUE(first.has_value());
  // Integer division rounds down to the start of a day, 1699920000000, so adding 1000 or 5000
  // milliseconds stays within that day.
  const std::uint64_t day = 86'400'000, base = 1'700'000'000'000 / day * day;
  // Twenty days, two automatic copies a day; a manual one of the oldest day.
  for (std::uint64_t d = 0; d < 20; ++d)
    for (std::uint64_t k : {std::uint64_t{1000}, std::uint64_t{5000}})
      ASSERT_TRUE(platform::copy_to_new_file(*first, f.backups() / copy_file_name("auto", base + d * day + k)));
  ASSERT_TRUE(make_copy(s, "manual", base).has_value());
  // The only automatic copy made through make_copy here, and so the one that sets off thinning
  // over all 41.
  auto made = make_copy(s, "auto", base + 25 * day);
  ASSERT_TRUE(made.has_value()) << made.error();
  std::vector<std::string> autos;
  int manual = 0;
  for (const auto& e : copies()) {
    if (e.kind == "auto") autos.push_back(e.name);
    if (e.kind == "manual") ++manual;
  }
  // Kept are day 25 and days 19 down to 7, which makes 14; index 13 is day 20 - 13 = 7. Of each
  // earlier pair the copy at 5000 stays, being the newer.
  ASSERT_EQ(autos.size(), 14u);
  EXPECT_EQ(autos[0], made->filename());
  for (std::uint64_t i = 1; i < 14; ++i) EXPECT_EQ(autos[i], copy_file_name("auto", base + (20 - i) * day + 5000)) << i;
  // Thinning passes over manual copies, even the two that are older than the kept days.
  EXPECT_EQ(manual, 2);
}

TEST_F(Backups, ProtectedCopiesAreWholeFilesAndWaitForWrites) {
  const WipingBuffer secret = pw("0123456789");
  ASSERT_TRUE(change_protection(s, nullptr, &secret).has_value());
  auto made = make_copy(s, "import", 1700000000000);
  ASSERT_TRUE(made.has_value()) << made.error();
  EXPECT_EQ(*probe_database_file(*made), true);
  // A protected database is copied as a file, so the bytes match exactly.
  EXPECT_EQ(*platform::read_file(*made), *platform::read_file(f.database()));
  { auto j = platform::create_new_file(f.default_folder / "sorvik.sqlite3-wal"); }
  // The mere presence of a side file is enough for the refusal.
  EXPECT_EQ(make_copy(s, "import", 1700000000000).error(), texts::wait_for_write);
  fs::remove(f.default_folder / "sorvik.sqlite3-wal");
  s.set_password(nullptr);
  EXPECT_EQ(make_copy(s, "import", 1700000000000).error(), texts::need_password);
  auto listed = platform::list_folder(f.backups());
  // The refused copy above failed while its temporary file was being filled, and no such file may
  // stay behind.
  for (auto& e : *listed) EXPECT_FALSE(e.name.ends_with(".tmp")) << e.name;
}

TEST_F(Backups, OlderDatabasesGetAVersionCopyBeforeTheUpgrade) {
  struct Case {
    std::int64_t version;
    std::string_view kind;
  };
  for (const Case& c : {Case{21, "alpha14"}, Case{14, "finance"}, Case{7, "alpha2"}, Case{3, "v11"}})
    EXPECT_EQ(upgrade_copy_kind(c.version), c.kind);
  // A version-21 file: loading it copies first, then brings it up to date.
  {
    auto c = open_workspace_db(f.database().string(), true, nullptr);
    // Only the version number is set back; the content is still what the fixture wrote.
    ASSERT_TRUE(c->exec("PRAGMA user_version=21").has_value());
  }
  auto ws = load_store(s);
  ASSERT_TRUE(ws.has_value()) << ws.error();
  ASSERT_EQ(copies().size(), 1u);
  EXPECT_EQ(copies()[0].kind, "alpha14");
  auto c = open_workspace_db(f.database().string(), false, nullptr);
  // Loading has brought the file from 21 up to 22.
  EXPECT_EQ(check_application_id(*c), 22);
  c->close();
  ASSERT_TRUE(load_store(s).has_value());
  EXPECT_EQ(copies().size(), 1u) << "a current database gets no copy";
}

}  // namespace
}  // namespace sorvik::storage
