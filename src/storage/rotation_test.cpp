/*
 * Runs password changes over a folder tree and checks what they leave on disk: which passwords
 * open the database and its copies, which staging folders remain and which progress pairs were
 * reported. The fixture gives each test a freshly initialised store, which a test then protects
 * with the first password if it needs to. Databases made elsewhere are planted in the backups
 * folder to play plain, old-password or unopenable copies. The last two tests build the staging
 * folder by hand and open the store again, because a half-done change is settled at opening.
 */
#include "storage/rotation.hpp"

#include <gtest/gtest.h>

#include "platform/core/file_place.hpp"
#include "platform/core/files.hpp"
#include "storage/backups.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"
#include "storage/protection.hpp"
#include "storage/recovery.hpp"
#include "storage/store_testing.hpp"

namespace sorvik::storage {
namespace {

namespace fs = std::filesystem;
using namespace testing;

using Events = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Member order matters: `s` is opened from `f`, so `f` must be built first and, with destruction
// in reverse order, outlives the store.
struct Rotation : ::testing::Test {
  Folders f;
  Store s = f.open();
  const WipingBuffer first = pw("первый пароль");
  const WipingBuffer second = pw("второй пароль");
  const WipingBuffer third = pw("третий пароль");
  Events events;
  Progress progress = [this](std::uint64_t d, std::uint64_t t) { events.emplace_back(d, t); };

  void SetUp() override {
    // The empty optional shows that no workspace is stored yet, which is the state
    // initialize_store starts from here.
    ASSERT_TRUE(*load_store(s) == std::nullopt);
    ASSERT_TRUE(initialize_store(s, workspace("data")).has_value());
  }
  // A database made elsewhere, plain or under `p`, put into "backups" as `name`.
  void foreign_copy(const WipingBuffer* p, const std::string& name) {
    // A folder tree of its own keeps this database apart from `s`, so the copy shares neither
    // contents nor password with the store under test.
    Folders other;
    Store o = other.open();
    ASSERT_TRUE(*load_store(o) == std::nullopt);
    ASSERT_TRUE(initialize_store(o, workspace("foreign")).has_value());
    if (p != nullptr) {
      ASSERT_TRUE(change_protection(o, nullptr, p).has_value());
    }
    // copy_file without options fails on an existing target, so `name` must not be taken yet.
    fs::copy_file(other.database(), f.backups() / name);
  }
  // Every listed copy and the database open with `p`.
  void expect_all_open_with(const WipingBuffer& p) {
    // Goes by what list_copies reports, so a file it leaves out is not checked here; tests that
    // care about the number compare it themselves.
    auto listed = list_copies(f.default_folder);
    for (const auto& e : *listed) {
      auto c = open_workspace_db((f.backups() / e.name).string(), false, &p);
      EXPECT_TRUE(c.has_value()) << e.name;
    }
    EXPECT_TRUE(open_workspace_db(f.database().string(), false, &p).has_value());
  }
};

TEST_F(Rotation, WithoutCopiesItAddsOneManualCopy) {
  ASSERT_TRUE(change_protection(s, nullptr, &first).has_value());
  // Protecting the store left a manual copy behind. With it removed there is nothing to
  // re-encrypt, hence the zero total below.
  for (auto& e : fs::directory_iterator(f.backups())) fs::remove(e.path());
  auto n = change_password(s, first, second, {}, progress);
  ASSERT_TRUE(n.has_value()) << n.error();
  // The answer counts re-encrypted copies only; the manual copy that the change itself adds, found
  // below, is not part of it.
  EXPECT_EQ(*n, 0u);
  EXPECT_EQ(events, (Events{{0, 0}}));
  auto listed = *list_copies(f.default_folder);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].kind, "manual");
  expect_all_open_with(second);
  EXPECT_FALSE(fs::exists(f.default_folder / ".sorvik-rekey"));
  EXPECT_FALSE(fs::exists(f.default_folder / ".sorvik-rekey-done"));
  EXPECT_TRUE(s.loaded);
  EXPECT_EQ(s.password->view(), second.view());
}

TEST_F(Rotation, PlainAndOldPasswordCopiesAreRewritten) {
  ASSERT_TRUE(change_protection(s, nullptr, &first).has_value());  // a manual copy under `first`
  foreign_copy(nullptr, "sorvik-import-1600000000000.sqlite3");
  foreign_copy(&third, "sorvik-auto-1600000000001.sqlite3");
  // Three copies exist by now: the manual one under `first`, the plain import, and the auto one
  // that opens only because `third` is in the list.
  auto n = change_password(s, first, second, {third}, progress);
  ASSERT_TRUE(n.has_value()) << n.error();
  EXPECT_EQ(*n, 3u);
  // One report comes before any copy is done and one after each, so three copies give four pairs.
  EXPECT_EQ(events, (Events{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  // The three rewritten copies plus the manual one added by the change.
  EXPECT_EQ(list_copies(f.default_folder)->size(), 4u);
  auto all = list_copies(f.default_folder);
  for (const auto& e : *all) EXPECT_TRUE(e.encrypted) << e.name;
  expect_all_open_with(second);
  // Opening under the new password does not prove that the contents survived, so the task text is
  // compared too.
  auto c = open_workspace_db((f.backups() / "sorvik-auto-1600000000001.sqlite3").string(), false, &second);
  EXPECT_EQ(task_of(*load_workspace(*c)), "foreign");
}

TEST_F(Rotation, ACopyNoPasswordOpensStopsEverything) {
  ASSERT_TRUE(change_protection(s, nullptr, &first).has_value());
  ASSERT_TRUE(change_password(s, first, second, {}, nullptr).has_value());
  // A copy under the first password, as one made before that change and missed by it.
  foreign_copy(&first, "sorvik-manual-1600000000000.sqlite3");
  // Maps each path to its bytes, so an added, a removed and an altered file each make two
  // snapshots differ.
  auto snapshot = [&] {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(f.default_folder))
      if (e.is_regular_file()) out[e.path().string()] = *platform::read_file(e.path());
    return out;
  };
  auto before = snapshot();
  auto refused = change_password(s, second, third, {}, progress);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(),
            "Не удалось открыть sorvik-manual-1600000000000.sqlite3. Укажите прежний пароль копии или проверьте файл.");
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(s.password->view(), second.view());
  // The same change goes through once `first` is offered as a candidate for the planted copy.
  auto n = change_password(s, second, third, {first}, progress);
  ASSERT_TRUE(n.has_value()) << n.error();
  expect_all_open_with(third);
}

TEST_F(Rotation, RefusalsBeforeAnyWork) {
  ASSERT_TRUE(change_protection(s, nullptr, &first).has_value());
  std::vector<WipingBuffer> long_one{WipingBuffer(std::string(1025, 'x'))};
  EXPECT_EQ(change_password(s, first, second, long_one, progress).error(), texts::copy_password_too_long);
  EXPECT_EQ(change_password(s, first, first, {}, progress).error(), texts::password_unchanged);
  EXPECT_EQ(change_password(s, first, pw("короткий"), {}, progress).error(), texts::password_too_short);
  // The folder of a committed change is enough for a refusal, even when empty: an opening has to
  // finish that change first.
  ASSERT_TRUE(platform::make_folder(f.default_folder / ".sorvik-rekey-done").has_value());
  EXPECT_EQ(change_password(s, first, second, {}, progress).error(), texts::restart_to_finish);
  fs::remove(f.default_folder / ".sorvik-rekey-done");
  // An empty journal beside a copy already counts as a side file, and the message names the copy
  // rather than the journal.
  auto listed = *list_copies(f.default_folder);
  { auto j = platform::create_new_file(f.backups() / (listed[0].name + "-journal")); }
  EXPECT_EQ(change_password(s, first, second, {}, progress).error(),
            listed[0].name + " — " + std::string(texts::file_busy));
  // Not even the initial pair with zero done was reported, so each refusal above came before the
  // first report.
  EXPECT_TRUE(events.empty());
}

TEST_F(Rotation, AnInterruptedChangeIsFinishedOrUndoneAtTheNextOpening) {
  ASSERT_TRUE(change_protection(s, nullptr, &first).has_value());
  // Stage a complete change by hand: re-encrypt the database and commit, but stop before the
  // clean-up, as a process killed right after the commit would.
  fs::path staging = f.default_folder / ".sorvik-rekey";
  ASSERT_TRUE(platform::make_folder(staging).has_value());
  auto c = open_workspace_db(f.database().string(), false, &first);
  // For a committed change, recovery moves this file into backups without its `safety-` prefix, as
  // sorvik-manual-1800000000000.sqlite3; an undone change leaves no such copy.
  fs::path safety = staging / "safety-sorvik-manual-1800000000000.sqlite3";
  ASSERT_TRUE(export_with_key(f.database(), staging / "new-sorvik.sqlite3", &first, second, std::move(*c), &safety)
                  .has_value());
  // The old database moves into staging before the new one takes its place, since it is the file
  // that the undo puts back.
  ASSERT_TRUE(platform::rename_replacing(f.database(), staging / "old-sorvik.sqlite3").has_value());
  ASSERT_TRUE(platform::rename_replacing(staging / "new-sorvik.sqlite3", f.database()).has_value());
  // Not committed: the next opening undoes it.
  { Store t = std::move(s); }
  {
    Store again = f.open();
    EXPECT_FALSE(fs::exists(staging));
    EXPECT_TRUE(open_workspace_db(f.database().string(), false, &first).has_value());
    EXPECT_FALSE(fs::exists(f.backups() / "sorvik-manual-1800000000000.sqlite3"));
  }
  // Committed: the next opening completes it.
  ASSERT_TRUE(platform::make_folder(staging).has_value());
  // The undo brought the first password back, so the second round starts from the same state as
  // the first.
  c = open_workspace_db(f.database().string(), false, &first);
  ASSERT_TRUE(export_with_key(f.database(), staging / "new-sorvik.sqlite3", &first, second, std::move(*c), &safety)
                  .has_value());
  ASSERT_TRUE(platform::rename_replacing(f.database(), staging / "old-sorvik.sqlite3").has_value());
  ASSERT_TRUE(platform::rename_replacing(staging / "new-sorvik.sqlite3", f.database()).has_value());
  // This rename is the commit. The staged files match those of the first round, and only the
  // folder's name makes the opening go forward instead of back.
  ASSERT_TRUE(platform::rename_replacing(staging, f.default_folder / ".sorvik-rekey-done").has_value());
  Store done = f.open();
  EXPECT_FALSE(fs::exists(f.default_folder / ".sorvik-rekey-done"));
  EXPECT_TRUE(open_workspace_db(f.database().string(), false, &second).has_value());
  EXPECT_TRUE(
      open_workspace_db((f.backups() / "sorvik-manual-1800000000000.sqlite3").string(), false, &second).has_value());
}

TEST_F(Rotation, AStrayFileOrTwoStagingsStopTheOpening) {
  ASSERT_TRUE(platform::make_folder(f.default_folder / ".sorvik-rekey").has_value());
  { auto j = platform::create_new_file(f.default_folder / ".sorvik-rekey" / "notes.txt"); }
  { Store t = std::move(s); }
  EXPECT_EQ(create_store(f.default_folder, f.program_folder).error(), texts::unknown_rekey_file);
  fs::remove(f.default_folder / ".sorvik-rekey" / "notes.txt");
  // The first folder is still there, now empty, so both names exist at once and the opening
  // refuses instead of choosing between undoing and completing.
  ASSERT_TRUE(platform::make_folder(f.default_folder / ".sorvik-rekey-done").has_value());
  EXPECT_EQ(create_store(f.default_folder, f.program_folder).error(), texts::two_changes);
  fs::remove(f.default_folder / ".sorvik-rekey-done");
  // An empty uncommitted folder on its own does not block the opening.
  EXPECT_TRUE(create_store(f.default_folder, f.program_folder).has_value());
}

}  // namespace
}  // namespace sorvik::storage
