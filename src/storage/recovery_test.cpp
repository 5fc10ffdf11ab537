/*
 * Builds storage folders by hand in the states a password change can leave, runs finish_rekey and
 * compares the whole tree with the expected one. The files hold short words such as "db-old" and
 * "copy-new" instead of databases, because recovery goes by names and kinds and does not open
 * them. Comparing the tree, folders included, also catches leftovers and files that should not
 * have moved. The refusal tests demand that nothing has changed after an error.
 */
#include "storage/recovery.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>

#include "platform/core/files.hpp"
#include "platform/core/testing_folder.hpp"
#include "storage/folder.hpp"

namespace sorvik::storage {
namespace {

namespace fs = std::filesystem;
using platform::TempFolder;

// The two names differ in kind as well as in time: a safety entry is accepted only with a manual
// name, so the automatic one also serves as a wrong safety name below.
const std::string kCopy = "sorvik-auto-1700000000000.sqlite3";
const std::string kSafety = "sorvik-manual-1700000009999.sqlite3";

// ASSERT leaves only this helper, not the test that called it; the failure is still recorded.
void put(const fs::path& p, std::string_view bytes) {
  auto f = platform::create_new_file(p);
  ASSERT_TRUE(f.has_value()) << p << f.error();
  ASSERT_TRUE(platform::write_all(f->get(), bytes).has_value());
}

// Every file under the folder with its content, by relative path.
std::map<std::string, std::string> tree(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (auto& e : fs::recursive_directory_iterator(root)) {
    std::string rel = fs::relative(e.path(), root).string();
    // The trailing slash and empty value make an empty folder visible, so a "backups" that
    // vanished or appeared changes the map.
    if (e.is_directory()) out[rel + "/"] = "";
    else out[rel] = *platform::read_file(e.path());
  }
  return out;
}

// A folder as a change leaves it after swapping the copy but not yet the database.
void stage_half_swapped(const TempFolder& t, const char* staging) {
  ASSERT_TRUE(platform::make_folders(t / "backups").has_value());
  ASSERT_TRUE(platform::make_folders(t / staging).has_value());
  put(t / "sorvik.sqlite3", "db-old");
  // The copy has been through both renames: its new content is in the backups and its old content
  // in staging. The database has been through neither.
  put(t / "backups" / kCopy, "copy-new");
  put(t / staging / ("old-" + kCopy), "copy-old");
  put(t / staging / "new-sorvik.sqlite3", "db-new");
  // A side file of the new database, which recovery must accept and delete with it.
  put(t / staging / "new-sorvik.sqlite3-journal", "j");
  put(t / staging / ("safety-" + kSafety), "safety");
}

TEST(Recovery, NothingToDoWithoutStaging) {
  TempFolder t;
  put(t / "sorvik.sqlite3", "db");
  EXPECT_TRUE(finish_rekey(t.path()).has_value());
  // A missing staging folder ends the call early, so not even an empty "backups" is created.
  EXPECT_EQ(tree(t.path()), (std::map<std::string, std::string>{{"sorvik.sqlite3", "db"}}));
}

TEST(Recovery, AnUncommittedChangeIsUndone) {
  TempFolder t;
  stage_half_swapped(t, ".sorvik-rekey");
  ASSERT_TRUE(finish_rekey(t.path()).has_value());
  // The old copy replaces the new one. The new database, its journal and the safety copy are gone
  // with the staging folder, and the database in place was not touched.
  EXPECT_EQ(tree(t.path()), (std::map<std::string, std::string>{
                                {"backups/", ""}, {"backups/" + kCopy, "copy-old"}, {"sorvik.sqlite3", "db-old"}}));
}

// The first rename has taken the old database away and the second has not yet brought the new one.
// The active folder has no database, so the undo must also work when there is nothing to replace.
TEST(Recovery, ASwapCutBetweenItsTwoRenamesIsUndone) {
  TempFolder t;
  ASSERT_TRUE(platform::make_folder(t / "backups").has_value());
  ASSERT_TRUE(platform::make_folder(t / ".sorvik-rekey").has_value());
  put(t / ".sorvik-rekey" / "old-sorvik.sqlite3", "db-old");
  put(t / ".sorvik-rekey" / "new-sorvik.sqlite3", "db-new");
  ASSERT_TRUE(finish_rekey(t.path()).has_value());
  EXPECT_EQ(tree(t.path()), (std::map<std::string, std::string>{{"backups/", ""}, {"sorvik.sqlite3", "db-old"}}));
}

// The done folder turns the same kinds of entry the other way: old files are deleted instead of
// restored, and the safety copy arrives in the backups without its prefix.
TEST(Recovery, ACommittedChangeIsCompleted) {
  TempFolder t;
  ASSERT_TRUE(platform::make_folder(t / "backups").has_value());
  ASSERT_TRUE(platform::make_folder(t / ".sorvik-rekey-done").has_value());
  put(t / "sorvik.sqlite3", "db-new");
  put(t / "backups" / kCopy, "copy-new");
  put(t / ".sorvik-rekey-done" / ("old-" + kCopy), "copy-old");
  put(t / ".sorvik-rekey-done" / "old-sorvik.sqlite3", "db-old");
  put(t / ".sorvik-rekey-done" / ("safety-" + kSafety), "safety");
  ASSERT_TRUE(finish_rekey(t.path()).has_value());
  EXPECT_EQ(tree(t.path()), (std::map<std::string, std::string>{{"backups/", ""},
                                                                {"backups/" + kCopy, "copy-new"},
                                                                {"backups/" + kSafety, "safety"},
                                                                {"sorvik.sqlite3", "db-new"}}));
}

// Each case adds one obstacle to a folder that is otherwise fit for an undo, and names the error
// it must give.
TEST(Recovery, RefusalsLeaveEverythingInPlace) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> arrange;
    std::string_view error;
  };
  const Case cases[] = {
      {"both folders",
       [](const TempFolder& t) {
         // The loop has already staged "old-sorvik.sqlite3"; the names added here are different
         // ones, so the exclusive creation in put succeeds.
         stage_half_swapped(t, ".sorvik-rekey");
         ASSERT_TRUE(platform::make_folder(t / ".sorvik-rekey-done").has_value());
       },
       texts::two_changes},
      {"a text file", [](const TempFolder& t) { put(t / ".sorvik-rekey" / "notes.txt", "x"); },
       texts::unknown_rekey_file},
      {"an unknown prefix", [](const TempFolder& t) { put(t / ".sorvik-rekey" / "tmp-sorvik.sqlite3", "x"); },
       texts::unknown_rekey_file},
      {"a side file of an old entry",
       [](const TempFolder& t) { put(t / ".sorvik-rekey" / "old-sorvik.sqlite3-wal", "x"); },
       texts::unknown_rekey_file},
      {"a safety entry of another kind",
       [](const TempFolder& t) { put(t / ".sorvik-rekey" / ("safety-" + kCopy), "x"); }, texts::unknown_rekey_file},
      {"a folder",
       [](const TempFolder& t) { ASSERT_TRUE(platform::make_folder(t / ".sorvik-rekey" / "old-x").has_value()); },
       texts::unknown_rekey_object},
      {"a link",
       [](const TempFolder& t) {
         // The entry's name would be accepted, so the refusal comes from its kind: the link is not
         // followed to the regular file behind it.
         ASSERT_EQ(::symlink("/etc/hostname", (t / ".sorvik-rekey" / ("old-" + kCopy)).c_str()), 0);
       },
       texts::unknown_rekey_object},
      {"a linked backups folder",
       [](const TempFolder& t) {
         // The folder is still empty, so it can be removed and replaced by a link to a real
         // folder. The link must be refused although its target would do.
         fs::remove(t / "backups");
         ASSERT_TRUE(platform::make_folder(t / "elsewhere").has_value());
         ASSERT_EQ(::symlink("elsewhere", (t / "backups").c_str()), 0);
       },
       texts::folder_unavailable},
  };
  for (const Case& c : cases) {
    // A new folder for each case, so no obstacle carries over to the next.
    TempFolder t;
    ASSERT_TRUE(platform::make_folder(t / "backups").has_value());
    ASSERT_TRUE(platform::make_folder(t / ".sorvik-rekey").has_value());
    // A valid entry that an undo would move. If recovery moved files before it had checked the
    // rest, "sorvik.sqlite3" would appear and the trees would differ.
    put(t / ".sorvik-rekey" / "old-sorvik.sqlite3", "db-old");
    c.arrange(t);
    auto before = tree(t.path());
    auto got = finish_rekey(t.path());
    ASSERT_FALSE(got.has_value()) << c.what;
    EXPECT_EQ(got.error(), c.error) << c.what;
    EXPECT_EQ(tree(t.path()), before) << c.what;
    // Every later attempt answers the same until the folder is mended.
    EXPECT_EQ(finish_rekey(t.path()).error(), c.error) << c.what;
  }
}

// The change is committed, but a file in the backups already has the safety copy's name. That file
// must keep its content and the safety copy must stay in staging.
TEST(Recovery, ATakenSafetyNameStopsTheCompletion) {
  TempFolder t;
  ASSERT_TRUE(platform::make_folder(t / "backups").has_value());
  ASSERT_TRUE(platform::make_folder(t / ".sorvik-rekey-done").has_value());
  put(t / "backups" / kSafety, "already there");
  put(t / ".sorvik-rekey-done" / ("safety-" + kSafety), "safety");
  put(t / ".sorvik-rekey-done" / "old-sorvik.sqlite3", "db-old");
  auto got = finish_rekey(t.path());
  EXPECT_EQ(got.error(), texts::safety_name_taken);
  EXPECT_EQ(*platform::read_file(t / "backups" / kSafety), "already there");
  EXPECT_TRUE(fs::exists(t / ".sorvik-rekey-done" / ("safety-" + kSafety)));
  // The old database is still there because safety entries are handled before anything is deleted.
  EXPECT_TRUE(fs::exists(t / ".sorvik-rekey-done" / "old-sorvik.sqlite3"));
}

}  // namespace
}  // namespace sorvik::storage
