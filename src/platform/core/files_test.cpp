/*
 * Runs the storage's file helpers against real files in a TempFolder and looks at the disk
 * afterwards, through lstat, examine or read_file, to see what each call left there. Most sources
 * are set up with create_new_file and write_all, so a fault in those two shows up across the
 * tests. Several checks compare the exact error text, with Linux error numbers in it. The umask is
 * process-wide state, changed in one test and put back by a guard.
 */
#include "platform/core/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "platform/core/file_copy.hpp"
#include "platform/core/file_place.hpp"
#include "platform/core/testing_folder.hpp"

namespace sorvik::platform {
namespace {

namespace fs = std::filesystem;

// Uses lstat, so a link would report its own mode and not its target's. The mask 07777 keeps the
// setuid, setgid and sticky bits, so a leftover 04000 fails a comparison with 0600.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

// Restores the old umask when the scope ends, also when a failed ASSERT returns from the test
// early.
struct Umask {
  explicit Umask(mode_t m) : old(::umask(m)) {}
  ~Umask() { ::umask(old); }
  mode_t old;
};

TEST(Files, FoldersAndFilesArePrivateWhateverTheUmask) {
  // A mask only takes bits away: under 0277 a folder asked for with 0700 would come out as 0500
  // and a file asked for with 0600 as 0400. The exact modes below therefore need more than the
  // mode given at creation.
  for (mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}, mode_t{0277}}) {
    TempFolder t;
    // Declared after the TempFolder, so that folder is made under the ordinary umask, and the
    // umask is back before the folder is dropped.
    Umask u(mask);
    fs::path deep = t / "a" / "b" / "c";
    ASSERT_TRUE(make_folders(deep).has_value());
    for (const fs::path& p : {t / "a", t / "a" / "b", deep}) EXPECT_EQ(mode_of(p), 0700u) << mask;
    ASSERT_TRUE(make_folders(deep).has_value()) << "an existing folder is fine";
    auto f = create_new_file(deep / "f");
    ASSERT_TRUE(f.has_value()) << f.error();
    EXPECT_EQ(mode_of(deep / "f"), 0600u);
    ASSERT_TRUE(make_folder(deep / "one").has_value());
    EXPECT_EQ(mode_of(deep / "one"), 0700u);
    ASSERT_TRUE(copy_to_new_file(deep / "f", deep / "copy").has_value());
    EXPECT_EQ(mode_of(deep / "copy"), 0600u);
  }
}

TEST(Files, ExistingNamesAndLinksAreRefused) {
  TempFolder t;
  ASSERT_TRUE(create_new_file(t / "f").has_value());
  auto again = create_new_file(t / "f");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "File exists (os error 17)");
  ASSERT_EQ(::symlink("nowhere", (t / "link").c_str()), 0);
  // A check that followed the link would find nothing there, yet the name is taken.
  EXPECT_FALSE(create_new_file(t / "link").has_value()) << "a dangling link is not followed";
  EXPECT_FALSE(open_file(t / "link", false).has_value());
  auto made = make_folder(t / "f");
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(make_folders(t / "f" / "x").error(), "Not a directory (os error 20)");
}

TEST(Files, LooseModesAreClosedWithoutFollowingLinks) {
  TempFolder t;
  ASSERT_TRUE(create_new_file(t / "f").has_value());
  ASSERT_TRUE(make_folder(t / "d").has_value());
  // 04600 has the right permissions but a setuid bit on top, so it must count as another mode;
  // 0600 is the case with nothing to change.
  for (mode_t loose : {mode_t{0644}, mode_t{0666}, mode_t{0604}, mode_t{04600}, mode_t{0600}}) {
    ASSERT_EQ(::chmod((t / "f").c_str(), loose), 0);
    ASSERT_TRUE(close_file(t / "f").has_value()) << loose;
    EXPECT_EQ(mode_of(t / "f"), 0600u) << loose;
    // The owner's bits are added so that the folder stays usable: 0644 becomes 0744, 04600 becomes
    // 04700, and 0600 becomes 0700, already right.
    ASSERT_EQ(::chmod((t / "d").c_str(), loose | 0700), 0);
    ASSERT_TRUE(close_folder(t / "d").has_value()) << loose;
    EXPECT_EQ(mode_of(t / "d"), 0700u) << loose;
  }
  // The loop left `f` at 0600; loosened again, it would show a change made through the link.
  ASSERT_EQ(::chmod((t / "f").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("f", (t / "link").c_str()), 0);
  EXPECT_FALSE(close_file(t / "link").has_value());
  EXPECT_FALSE(close_folder(t / "link").has_value());
  EXPECT_EQ(mode_of(t / "f"), 0644u) << "a link's target is left alone";
  EXPECT_EQ(close_file(t / "d").error(), "Invalid argument (os error 22)");
  // Opening a pipe for reading normally blocks until a writer comes, and none does here, so a
  // plain open would hang the test.
  ASSERT_EQ(::mkfifo((t / "pipe").c_str(), 0644), 0);
  EXPECT_EQ(close_file(t / "pipe").error(), "Invalid argument (os error 22)") << "refused without waiting";
  EXPECT_FALSE(close_file(t / "missing").has_value());
}

TEST(Files, ExamineDoesNotFollowLinks) {
  TempFolder t;
  auto f = create_new_file(t / "f");
  ASSERT_TRUE(write_all(f->get(), "12345").has_value());
  ASSERT_TRUE(make_folder(t / "d").has_value());
  ASSERT_EQ(::symlink("f", (t / "l").c_str()), 0);
  EXPECT_EQ(examine(t / "f")->kind, FileKind::file);
  EXPECT_EQ(examine(t / "f")->size, 5u);
  EXPECT_EQ(examine(t / "d")->kind, FileKind::folder);
  EXPECT_EQ(examine(t / "l")->kind, FileKind::link);
  EXPECT_EQ(examine(t / "none")->kind, FileKind::missing);
  // `examine` calls `l` a link; this check goes on to its target `f`, a regular file.
  EXPECT_TRUE(is_file_following_links(t / "l"));
  EXPECT_FALSE(is_file_following_links(t / "d"));
  EXPECT_FALSE(*path_exists(t / "none"));
  EXPECT_TRUE(*path_exists(t / "l"));

  auto listed = list_folder(t.path());
  ASSERT_TRUE(listed.has_value());
  std::vector<std::pair<std::string, FileKind>> got;
  for (auto& e : *listed) got.emplace_back(e.name, e.info.kind);
  // The listing has no fixed order, so it is sorted by name before the comparison.
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::pair<std::string, FileKind>>{
                     {"d", FileKind::folder}, {"f", FileKind::file}, {"l", FileKind::link}}));
  EXPECT_EQ(list_folder(t / "none").error(), "No such file or directory (os error 2)");
  EXPECT_EQ(*read_file(t / "f"), "12345");
  EXPECT_EQ(*read_head(t / "f", 3), "123");
}

TEST(FilePlace, RenamesReplaceOrRefuse) {
  TempFolder t;
  // An ASSERT in here returns from the lambda only: a failed write is recorded, but the test goes
  // on.
  auto write = [&](const char* name, std::string_view text) {
    auto f = create_new_file(t / name);
    ASSERT_TRUE(f.has_value());
    ASSERT_TRUE(write_all(f->get(), text).has_value());
  };
  write("a", "A");
  write("b", "B");
  bool taken = false;
  auto refused = rename_no_replace(t / "a", t / "b", &taken);
  ASSERT_FALSE(refused.has_value());
  EXPECT_TRUE(taken);
  EXPECT_EQ(*read_file(t / "a"), "A");
  EXPECT_EQ(*read_file(t / "b"), "B");
  ASSERT_TRUE(rename_replacing(t / "a", t / "b").has_value());
  EXPECT_EQ(*read_file(t / "b"), "A");
  EXPECT_FALSE(*path_exists(t / "a"));
  ASSERT_TRUE(rename_no_replace(t / "b", t / "c", &taken).has_value());
  // `taken` was still true from the refused rename, so this also shows that a successful call
  // resets it.
  EXPECT_FALSE(taken);
  EXPECT_EQ(*read_file(t / "c"), "A");
  EXPECT_TRUE(sync_file(t / "c").has_value());
  EXPECT_TRUE(sync_folder(t.path()).has_value());
  EXPECT_TRUE(remove_synced(t / "c").has_value());
  EXPECT_FALSE(remove_synced(t / "c").has_value());
}

TEST(FileCopy, CopiesWholeFilesIntoNewOrExistingTargets) {
  TempFolder t;
  // 3145745 bytes: the odd 17 at the end make a copy in power-of-two blocks finish with a short
  // one.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  // The pattern repeats every 251 bytes, which does not line up with power-of-two blocks, so a
  // block lost or swapped would change the content.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 131 % 251);
  {
    auto f = create_new_file(t / "src");
    ASSERT_TRUE(write_all(f->get(), big).has_value());
  }
  ASSERT_TRUE(copy_to_new_file(t / "src", t / "dst").has_value());
  EXPECT_EQ(*read_file(t / "dst"), big);
  auto again = copy_to_new_file(t / "src", t / "dst");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error(), "File exists (os error 17)");
  {
    // Twice the source's length, so a copy that did not shorten the target would leave old bytes
    // behind.
    auto f = create_new_file(t / "longer");
    ASSERT_TRUE(write_all(f->get(), big + big).has_value());
  }
  ASSERT_TRUE(copy_over_file(t / "src", t / "longer").has_value());
  EXPECT_EQ(*read_file(t / "longer"), big);
  EXPECT_FALSE(copy_to_new_file(t / "missing", t / "x").has_value());
  // A failed copy leaves no empty target.
  EXPECT_FALSE(*path_exists(t / "x"));
}

}  // namespace
}  // namespace sorvik::platform
