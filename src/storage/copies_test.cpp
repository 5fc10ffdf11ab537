/*
 * Follows inspecting and restoring copies through the states a store can be in: loaded, locked,
 * missing its database, or damaged. The fixture leaves a copy holding "old" beside a store holding
 * "new", so the task name tells which of the two a result came from. The restore tests also check
 * where the replaced database went: into a "restore" copy when the store was loaded, into a
 * "recovery-" folder otherwise.
 */
#include "storage/copies.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/core/files.hpp"
#include "storage/backups.hpp"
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

// The store is optional so that a test can destroy it and open the same folder again, as a new
// start of the program would.
struct Copies : ::testing::Test {
  Folders f;
  std::optional<Store> s = f.open();
  std::string copy;  // a plain "manual" copy holding "old"
  void SetUp() override {
    ASSERT_TRUE(*load_store(*s) == std::nullopt);
    ASSERT_TRUE(initialize_store(*s, workspace("old")).has_value());
    auto made = make_copy(*s, "manual", 1700000000000);
    ASSERT_TRUE(made.has_value());
    copy = made->filename().string();
    // Saved after the copy was made, which is what makes the two differ.
    ASSERT_TRUE(save_store(*s, workspace("new")).has_value());
  }
  std::vector<std::string> kinds() {
    std::vector<std::string> out;
    auto listed = list_copies(f.default_folder);
    for (auto& e : *listed) out.push_back(e.kind);
    return out;
  }
};

TEST_F(Copies, InspectCountsWhatACopyHolds) {
  auto got = inspect_copy(*s, copy, nullptr);
  ASSERT_TRUE(got.has_value()) << got.error();
  EXPECT_EQ(got->boards, 1u);
  EXPECT_EQ(got->tasks, 1u);
  // One millisecond off the real name: lookup needs the exact name, not the nearest time.
  EXPECT_EQ(inspect_copy(*s, "sorvik-manual-1700000000001.sqlite3", nullptr).error(), texts::copy_not_found);
  const WipingBuffer p = pw("0123456789");
  // A password given for a plain copy means the caller's view of it is out of date.
  EXPECT_EQ(inspect_copy(*s, copy, &p).error(), texts::copy_changed);
  // The content is a valid database, but "weekly" is not a known kind, so the listing passes over
  // the file.
  fs::copy_file(f.backups() / copy, f.backups() / "sorvik-weekly-1700000000000.sqlite3");
  EXPECT_EQ(inspect_copy(*s, "sorvik-weekly-1700000000000.sqlite3", nullptr).error(), texts::copy_not_found);
  EXPECT_EQ(inspect_copy(*s, "../sorvik.sqlite3", nullptr).error(), texts::copy_not_found);
}

TEST_F(Copies, RestoreWhileLoadedKeepsASafetyCopy) {
  auto ws = restore_copy(*s, copy, nullptr);
  ASSERT_TRUE(ws.has_value()) << ws.error();
  EXPECT_EQ(task_of(*ws), "old");
  EXPECT_EQ(task_of(**load_store(*s)), "old");
  auto k = kinds();
  ASSERT_EQ(k.size(), 2u);
  // Copies are listed newest first, and the safety copy is stamped with the current time, later
  // than the fixture's 1700000000000.
  EXPECT_EQ(k[0], "restore");
  // The safety copy holds what was replaced.
  auto listed = *list_copies(f.default_folder);
  auto c = open_workspace_db((f.backups() / listed[0].name).string(), false, nullptr);
  EXPECT_EQ(task_of(*load_workspace(*c)), "new");
}

TEST_F(Copies, RestoreOfALockedStorageMovesTheOldDatabaseAside) {
  const WipingBuffer secret = pw("0123456789");
  ASSERT_TRUE(change_protection(*s, nullptr, &secret).has_value());
  auto protected_copy = make_copy(*s, "manual", 1700000005000);
  ASSERT_TRUE(protected_copy.has_value());
  // Assignment alone would open the second store while the first still exists, so the first is
  // destroyed beforehand.
  s.reset();
  s = f.open();
  // The reopened store isn't loaded and has no password, and the database is encrypted, so a
  // restore without a password stops before anything is moved.
  EXPECT_EQ(restore_copy(*s, protected_copy->filename().string(), nullptr).error(), texts::unlock_first);
  // With the password at hand the restore goes ahead without unlocking the store first.
  auto ws = restore_copy(*s, protected_copy->filename().string(), &secret);
  ASSERT_TRUE(ws.has_value()) << ws.error();
  EXPECT_EQ(task_of(*ws), "new");
  EXPECT_TRUE(s->loaded);
  EXPECT_EQ(*probe_database_file(f.database()), true);
  int recovery = 0;
  for (auto& e : fs::directory_iterator(f.default_folder))
    if (e.path().filename().string().starts_with("recovery-")) {
      ++recovery;
      // The locked database is moved, not deleted.
      EXPECT_TRUE(fs::exists(e.path() / "sorvik.sqlite3"));
    }
  EXPECT_EQ(recovery, 1);
  // Saving works without unlocking again only because the restore handed its password to the
  // store.
  EXPECT_TRUE(save_store(*s, workspace("after")).has_value()) << "the given password is kept";
}

TEST_F(Copies, RestoreAfterTheDatabaseWentMissing) {
  s.reset();
  // Only a stray journal is left, so the folder isn't taken for a new one and loading reports the
  // database as missing.
  fs::remove(f.database());
  { auto j = platform::create_new_file(f.default_folder / "sorvik.sqlite3-journal"); }
  s = f.open();
  EXPECT_EQ(load_store(*s).error(), texts::database_missing);
  auto ws = restore_copy(*s, copy, nullptr);
  ASSERT_TRUE(ws.has_value()) << ws.error();
  EXPECT_EQ(task_of(**load_store(*s)), "old");
  bool moved = false;
  for (auto& e : fs::directory_iterator(f.default_folder))
    if (e.path().filename().string().starts_with("recovery-")) {
      // The journal alone is reason enough for a recovery folder; left in place, it would lie
      // beside the restored database under the name SQLite looks for.
      EXPECT_TRUE(fs::exists(e.path() / "sorvik.sqlite3-journal"));
      EXPECT_FALSE(fs::exists(e.path() / "sorvik.sqlite3"));
      moved = true;
    }
  EXPECT_TRUE(moved);
}

TEST(CopiesOfADamagedDatabase, APlainFileWithADamagedStartIsRestoredOverAProtectedOneIsNot) {
  const WipingBuffer secret = pw("0123456789");
  struct Row {
    bool protect;
    std::size_t byte;  // where one bit is flipped
  };
  // A plain SQLite file starts with a 16-byte text header, so bytes 0 and 15 are its first and
  // last.
  for (const Row& r : {Row{false, 0}, Row{false, 15}, Row{true, 3}}) {
    SCOPED_TRACE(std::string(r.protect ? "protected" : "plain") + ", byte " + std::to_string(r.byte));
    Folders f;
    std::string copy;
    {
      Store s = f.open();
      ASSERT_TRUE(*load_store(s) == std::nullopt);
      ASSERT_TRUE(initialize_store(s, workspace("old")).has_value());
      copy = make_copy(s, "manual", 1700000000000)->filename().string();
      ASSERT_TRUE(save_store(s, workspace("new")).has_value());
      if (r.protect) {
        ASSERT_TRUE(change_protection(s, nullptr, &secret).has_value());
      }
    }
    std::string bytes = *platform::read_file(f.database());
    // Flipping one bit turns the first header byte from S (0x53) into W (0x57), and the last from
    // 0 into 4.
    bytes[r.byte] = static_cast<char>(bytes[r.byte] ^ 0x04);
    {
      std::ofstream out(f.database(), std::ios::binary | std::ios::trunc);
      out << bytes;
    }
    Store s = f.open();
    // A damaged header must not make a plain file pass for a protected one, or the restore would
    // ask for a password that doesn't exist.
    EXPECT_EQ(*probe_database_file(f.database()), r.protect);
    if (r.protect) {
      EXPECT_EQ(load_store(s).error(), texts::need_password);
      // For the protected file the refusal comes first, and the next check shows that nothing was
      // moved or rewritten.
      EXPECT_EQ(restore_copy(s, copy, nullptr).error(), texts::unlock_first);
      EXPECT_EQ(*platform::read_file(f.database()), bytes) << "left as it was";
      continue;
    }
    EXPECT_EQ(load_store(s).error(), "file is not a database");
    // A plain file has nothing to unlock, so restoring is the way on from here.
    EXPECT_EQ(unlock_store(s, secret).error(), texts::not_protected);
    auto ws = restore_copy(s, copy, nullptr);
    ASSERT_TRUE(ws.has_value()) << ws.error();
    EXPECT_EQ(task_of(*ws), "old");
    // The first dereference opens the result, the second the optional workspace inside it.
    EXPECT_EQ(task_of(**load_store(s)), "old");
    int recovery = 0;
    for (auto& e : fs::directory_iterator(f.default_folder))
      if (e.path().filename().string().starts_with("recovery-")) {
        ++recovery;
        EXPECT_EQ(*platform::read_file(e.path() / "sorvik.sqlite3"), bytes) << "the damaged file is kept";
      }
    EXPECT_EQ(recovery, 1);
  }
}

TEST_F(Copies, AProtectedCopyOpensWithTheStorePassword) {
  const WipingBuffer secret = pw("0123456789");
  ASSERT_TRUE(change_protection(*s, nullptr, &secret).has_value());
  auto listed = *list_copies(f.default_folder);
  const std::string manual = listed[0].name;  // made by the protection change
  ASSERT_TRUE(listed[0].encrypted);
  // Without a given password, the one the store holds is used.
  EXPECT_TRUE(inspect_copy(*s, manual, nullptr).has_value());
  s->set_password(nullptr);
  EXPECT_EQ(inspect_copy(*s, manual, nullptr).error(), texts::need_password);
  const WipingBuffer wrong = pw("9876543210");
  // A given password is tried as it is; the error concerns that password and no longer a missing
  // one.
  EXPECT_EQ(inspect_copy(*s, manual, &wrong).error(), kWrongPassword);
}

}  // namespace
}  // namespace sorvik::storage
