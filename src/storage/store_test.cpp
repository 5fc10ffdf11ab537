/*
 * Drives the store through real files in temporary folders, mostly by opening it, closing it at
 * the end of a block and opening it again as a new start would. The cases cover creation, locking,
 * leftovers, the portable mode, passwords, interrupted writes, file modes, switching and
 * reminders. Since a live store holds its folder's lock, a test must let the first store go before
 * it opens the same folder again.
 */
#include "storage/store.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/core/files.hpp"
#include "storage/backups.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/open.hpp"
#include "storage/protection.hpp"
#include "storage/store_testing.hpp"
#include "storage/testing.hpp"

namespace sorvik::storage {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Follows the order a new user meets: saving is refused before anything is loaded, loading finds
// nothing, the first creation succeeds and a second is refused.
TEST(StoreLifecycle, FirstStartInAnEmptyFolder) {
  Folders f;
  Store s = f.open();
  EXPECT_EQ(s.active_folder, f.default_folder);
  EXPECT_TRUE(fs::exists(f.default_folder / "sorvik.lock"));
  EXPECT_EQ(save_store(s, workspace("x")).error(), texts::not_loaded);
  auto none = load_store(s);
  ASSERT_TRUE(none.has_value()) << none.error();
  EXPECT_FALSE(none->has_value());
  ASSERT_TRUE(initialize_store(s, workspace("first")).has_value());
  EXPECT_EQ(initialize_store(s, workspace("again")).error(), texts::already_exists);

  {
    // A separate read-only connection looks at the file itself. The numbers are written out, so a
    // change of the schema constants fails here until the test is changed with them.
    auto c = open_workspace_db(f.database().string(), false, nullptr);
    ASSERT_TRUE(c.has_value());
    auto id = c->prepare("PRAGMA application_id");
    ASSERT_TRUE(id && id->step_row());
    EXPECT_EQ(id->integer(0), 1397904971);
    EXPECT_EQ(check_application_id(*c), 22);
  }

  ASSERT_TRUE(save_store(s, workspace("second")).has_value());
  auto back = load_store(s);
  ASSERT_TRUE(back && back->has_value());
  EXPECT_EQ(task_of(**back), "second");
  // The lock file stays empty even while it is held.
  EXPECT_EQ(*platform::read_file(f.default_folder / "sorvik.lock"), "");
}

// The lock works between two stores of one process too, and goes with the store at the end of the
// block.
TEST(StoreLifecycle, TheFolderIsHeldWhileTheStoreLives) {
  Folders f;
  {
    Store s = f.open();
    auto second = create_store(f.default_folder, f.program_folder);
    ASSERT_FALSE(second.has_value());
    EXPECT_EQ(second.error(), texts::busy);
  }
  EXPECT_TRUE(create_store(f.default_folder, f.program_folder).has_value());
}

// Each leftover alone must block both loading and creation, because the two share the same check.
TEST(StoreLifecycle, CopiesOrSideFilesWithoutADatabase) {
  for (std::string_view leftover : {"copy", "journal"}) {
    Folders f;
    {
      Store s = f.open();
      ASSERT_TRUE(*load_store(s) == std::nullopt);
      ASSERT_TRUE(initialize_store(s, workspace("x")).has_value());
      ASSERT_TRUE(backup_store(s, "manual").has_value());
    }
    fs::remove(f.database());
    // The copies are removed in this round, so that the journal is the only sign of a former
    // database.
    if (leftover == "journal") {
      fs::remove_all(f.backups());
      auto j = platform::create_new_file(f.default_folder / "sorvik.sqlite3-journal");
    }
    Store s = f.open();
    EXPECT_EQ(load_store(s).error(), texts::database_missing) << leftover;
    EXPECT_EQ(initialize_store(s, workspace("y")).error(), texts::already_exists) << leftover;
  }
}

// The marker is set before opening, since `create_store` reads it just once to choose the folder.
TEST(StoreLifecycle, PortableMarkerChoosesTheFolder) {
  Folders f;
  ASSERT_TRUE(set_portable_marker(f.program_folder, true).has_value());
  Store s = f.open();
  EXPECT_TRUE(s.portable);
  EXPECT_EQ(s.active_folder, f.program_folder / "SorvikData");
  auto info = storage_info(s);
  ASSERT_TRUE(info.has_value());
  EXPECT_TRUE(info->portable);
  EXPECT_EQ(info->folder, (f.program_folder / "SorvikData").string());
  EXPECT_EQ(info->otherFolder, f.default_folder.string());
  EXPECT_FALSE(info->otherExists);
  EXPECT_FALSE(info->encrypted);
  // This also shows that the probe succeeded, because a failed one would be reported as encrypted.
  EXPECT_FALSE(info->otherEncrypted) << "a missing file probes as plain";
}

TEST(StoreLifecycle, UnlockAndLoadAProtectedDatabase) {
  Folders f;
  const WipingBuffer secret = pw("десятьбукв");
  {
    Store s = f.open();
    ASSERT_TRUE(*load_store(s) == std::nullopt);
    ASSERT_TRUE(initialize_store(s, workspace("secret")).has_value());
    // A null former password and a new one turn the plain database into a protected one.
    ASSERT_TRUE(change_protection(s, nullptr, &secret).has_value());
  }
  Store s = f.open();
  EXPECT_EQ(load_store(s).error(), texts::need_password);
  // An empty password is turned away before the file is looked at, with the same text as an
  // already open store.
  EXPECT_EQ(unlock_store(s, pw("")).error(), texts::already_open);
  // The wrong password is not kept, so the right one still works on the same store in the next
  // step.
  EXPECT_EQ(unlock_store(s, pw("неверный пароль")).error(), kWrongPassword);
  ASSERT_TRUE(unlock_store(s, secret).has_value());
  auto ws = load_store(s);
  ASSERT_TRUE(ws && ws->has_value()) << (ws ? "" : ws.error());
  EXPECT_EQ(task_of(**ws), "secret");
  EXPECT_TRUE(s.connection.has_value()) << "kept while a password is there";
  // Once loaded, even the right password is refused.
  EXPECT_EQ(unlock_store(s, secret).error(), texts::already_open);
  ASSERT_TRUE(save_store(s, workspace("saved")).has_value());
  // The load drops the kept connection and opens a new one, so the saved task is read back from
  // the file.
  EXPECT_EQ(task_of(**load_store(s)), "saved");
}

// Runs once protected and once plain, because the journal is rolled back in different places: by
// the unlock for a protected file, by the load for a plain one.
TEST(StoreLifecycle, AWriteCutOffByACrashNeitherLocksTheOwnerOutNorLeavesItsHalf) {
  const WipingBuffer secret = pw("десятьбукв");
  // The cast gives both list elements one type; a bare `nullptr` would keep the loop from
  // compiling.
  for (const WipingBuffer* key : {&secret, static_cast<const WipingBuffer*>(nullptr)}) {
    SCOPED_TRACE(key ? "protected" : "plain");
    Folders f;
    {
      Store s = f.open();
      ASSERT_TRUE(*load_store(s) == std::nullopt);
      ASSERT_TRUE(initialize_store(s, workspace("confirmed")).has_value());
      if (key) {
        ASSERT_TRUE(change_protection(s, nullptr, key).has_value());
      }
    }
    // Placed after the block, when the first store has closed its connection and released the
    // folder.
    leave_hot_journal(f.database().string(), key);
    Store s = f.open();
    if (key) {
      // Without a password the load stops at the probe and does not open the database.
      EXPECT_EQ(load_store(s).error(), texts::need_password);
      EXPECT_EQ(unlock_store(s, pw("неверный пароль")).error(), kWrongPassword);
      auto unlocked = unlock_store(s, *key);
      ASSERT_TRUE(unlocked.has_value()) << unlocked.error();
      EXPECT_FALSE(fs::exists(f.default_folder / "sorvik.sqlite3-journal")) << "rolled back by the unlock";
    }
    auto ws = load_store(s);
    ASSERT_TRUE(ws && ws->has_value()) << (ws ? "" : ws.error());
    EXPECT_FALSE(fs::exists(f.default_folder / "sorvik.sqlite3-journal"));
    // The last completed write survives, and nothing of the interrupted one.
    EXPECT_EQ(task_of(**ws), "confirmed");
    ASSERT_TRUE(backup_store(s, "manual").has_value()) << "no journal is left to hold the copy up";
  }
}

// The store is closed while modes are loosened and remains of a cut-off copy are planted; the next
// opening must put both right without touching the finished copy.
TEST(StoreLifecycle, OpeningClosesLooseModesAndClearsCutOffCopies) {
  Folders f;
  fs::path copy;
  {
    Store s = f.open();
    ASSERT_TRUE(*load_store(s) == std::nullopt);
    ASSERT_TRUE(initialize_store(s, workspace("x")).has_value());
    copy = *make_copy(s, "manual", 1700000000000);
  }
  // The name a copy would bear while still being written, as if the process had ended before it
  // was put in place.
  const fs::path cut = temporary_name(f.backups() / "sorvik-auto-1700000000001.sqlite3", 1700000000002);
  for (const fs::path& p : {cut, fs::path(cut.string() + "-journal")}) ASSERT_TRUE(platform::create_new_file(p));
  // Each path gets rights for group and others, so the checks below cannot pass on modes that were
  // right from the start.
  for (auto [p, m] : {std::pair{f.default_folder, 0755}, {f.backups(), 0777}, {f.database(), 0644}, {copy, 0666}})
    ASSERT_EQ(::chmod(p.c_str(), static_cast<mode_t>(m)), 0) << p;
  Store s = f.open();
  // The mask leaves just the read, write and execute bits. Folders are expected at 0700 and files
  // at 0600.
  auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  EXPECT_EQ(mode(f.default_folder), fs::perms::owner_all);
  EXPECT_EQ(mode(f.backups()), fs::perms::owner_all);
  EXPECT_EQ(mode(f.database()), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(mode(copy), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_FALSE(fs::exists(cut));
  EXPECT_FALSE(fs::exists(cut.string() + "-journal"));
  // The finished manual copy is the one left.
  EXPECT_EQ(list_copies(f.default_folder)->size(), 1u);
  EXPECT_EQ(task_of(**load_store(s)), "x");
}

TEST(StoreLifecycle, UnlockRefusesAPlainDatabase) {
  Folders f;
  Store s = f.open();
  ASSERT_TRUE(*load_store(s) == std::nullopt);
  ASSERT_TRUE(initialize_store(s, workspace("x")).has_value());
  Store* p = &s;
  // Cleared by hand, because a loaded store would be refused as already open before its file is
  // probed.
  p->loaded = false;
  EXPECT_EQ(unlock_store(s, pw("какой-то пароль")).error(), texts::not_protected);
}

TEST(StoreLifecycle, SwitchCarriesTheWorkspaceToTheOtherFolder) {
  Folders f;
  std::optional<Store> slot = f.open();
  ASSERT_TRUE(*load_store(*slot) == std::nullopt);
  ASSERT_TRUE(initialize_store(*slot, workspace("here")).has_value());
  // The caller claims a workspace in the other folder, but there is none. The refused call also
  // releases the lock it took there, or the next switch would find the folder busy.
  EXPECT_EQ(switch_store(slot, true, false, nullptr).error(), texts::target_changed);
  EXPECT_EQ(slot->active_folder, f.default_folder) << "the store stays in place";
  // `copy` is false, yet the workspace is carried over, because the target is empty.
  auto moved = switch_store(slot, false, false, nullptr);
  ASSERT_TRUE(moved.has_value()) << moved.error();
  EXPECT_EQ(task_of(*moved), "here");
  EXPECT_TRUE(slot->portable);
  EXPECT_TRUE(slot->loaded);
  EXPECT_EQ(*read_portable_marker(f.program_folder), true);
  auto info = storage_info(*slot);
  EXPECT_TRUE(info->portable && info->otherExists);
  auto copies = list_copies(f.default_folder);
  // The folder being left gets a copy of its database before the move.
  ASSERT_EQ(copies->size(), 1u);
  EXPECT_EQ(copies->at(0).kind, "switch");
  // The first folder is free again; the new one is held.
  EXPECT_TRUE(platform::FileLock::acquire(f.default_folder / "sorvik.lock").has_value());
  // Held by the store now in `slot`.
  EXPECT_FALSE(platform::FileLock::acquire(f.program_folder / "SorvikData" / "sorvik.lock").has_value());
  // Back again, taking up what the first folder holds.
  ASSERT_TRUE(save_store(*slot, workspace("portable")).has_value());
  // With `existing` true and `copy` false nothing is carried: the answer is "here" from the first
  // folder, not the "portable" just saved in the other.
  auto back = switch_store(slot, true, false, nullptr);
  ASSERT_TRUE(back.has_value()) << back.error();
  EXPECT_EQ(task_of(*back), "here");
  EXPECT_FALSE(slot->portable);
  EXPECT_EQ(*read_portable_marker(f.program_folder), false);
}

// The loaded check comes before the marker check, so the first call fails as not loaded.
TEST(StoreLifecycle, SwitchRefusesAStaleMode) {
  Folders f;
  std::optional<Store> slot = f.open();
  ASSERT_TRUE(*load_store(*slot) == std::nullopt);
  EXPECT_EQ(switch_store(slot, false, false, nullptr).error(), texts::not_loaded);
  ASSERT_TRUE(initialize_store(*slot, workspace("x")).has_value());
  // Changes the marker behind the open store, which still has `portable` false; the mismatch must
  // stop the switch.
  ASSERT_TRUE(set_portable_marker(f.program_folder, true).has_value());
  EXPECT_EQ(switch_store(slot, false, false, nullptr).error(), texts::mode_changed);
}

// Counts the calls of `fire` to show when the cached time spares one. The times are passed in, so
// the test does not depend on the clock.
TEST(StoreLifecycle, DueRemindersFollowTheCachedTime) {
  Folders f;
  Store s = f.open();
  int runs = 0;
  std::optional<std::string> answer = "2030-01-01T10:00";
  // Captures `answer` by reference, so resetting it later changes what the next firing reports.
  auto fire = [&](sqlite::Connection&, std::string_view) -> Result<std::optional<std::string>> {
    ++runs;
    return answer;
  };
  ASSERT_TRUE(take_due_reminders(s, "2030-01-01T09:00", fire).has_value());
  EXPECT_EQ(runs, 0) << "not loaded";
  ASSERT_TRUE(*load_store(s) == std::nullopt);
  ASSERT_TRUE(initialize_store(s, workspace("x")).has_value());
  // The time is still unknown after creation, so `fire` runs although its reminder is an hour
  // away; the answer 10:00 is then cached.
  ASSERT_TRUE(take_due_reminders(s, "2030-01-01T09:00", fire).has_value());
  EXPECT_EQ(runs, 1);
  ASSERT_TRUE(take_due_reminders(s, "2030-01-01T09:59", fire).has_value());
  EXPECT_EQ(runs, 1) << "the next time has not come";
  answer.reset();
  // A time equal to the cached one counts as due. The empty answer now marks that none is pending,
  // so a call even a year later does not fire.
  ASSERT_TRUE(take_due_reminders(s, "2030-01-01T10:00", fire).has_value());
  EXPECT_EQ(runs, 2);
  ASSERT_TRUE(take_due_reminders(s, "2031-01-01T00:00", fire).has_value());
  EXPECT_EQ(runs, 2) << "none pending";
  ASSERT_TRUE(save_store(s, workspace("y")).has_value());
  auto failing = [&](sqlite::Connection&, std::string_view) -> Result<std::optional<std::string>> {
    ++runs;
    return sorvik::unexpected(std::string("отказ"));
  };
  // The error of `fire` reaches the caller unchanged.
  EXPECT_EQ(take_due_reminders(s, "2031-01-01T00:00", failing).error(), "отказ");
  EXPECT_EQ(runs, 3) << "a save makes the time unknown again";
}

}  // namespace
}  // namespace sorvik::storage
