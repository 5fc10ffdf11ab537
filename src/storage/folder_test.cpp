/*
 * Exercises the storage-folder helpers against real files, folders, links and modes in temporary
 * folders. The marker tests lead into the portable folders, then come the checks that judge a path
 * by its kind or first bytes, and last the tidying and the atomic placement. Exact error texts are
 * compared because callers pass them on, and several tests look at what remains on disk after a
 * refusal. Names of leftovers are built with the same function the placement uses, so the tidying
 * is tested against the real pattern.
 */
#include "storage/folder.hpp"
#include "base/try.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/files.hpp"
#include "platform/core/testing_folder.hpp"

namespace sorvik::storage {
namespace {

namespace fs = std::filesystem;
using platform::TempFolder;

// Removes an existing file first because create_new_file refuses a name already taken; the error
// code swallows the failure to remove. A failed ASSERT here leaves this helper but not the calling
// test.
void write(const fs::path& p, std::string_view bytes) {
  std::error_code ec;
  fs::remove(p, ec);
  auto f = platform::create_new_file(p);
  ASSERT_TRUE(f.has_value()) << f.error();
  ASSERT_TRUE(platform::write_all(f->get(), bytes).has_value());
}

// Sorted, so comparisons do not depend on the order in which the folder is read. The folder must
// be readable, since the listing is used unchecked.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  auto listed = platform::list_folder(folder);
  for (auto& e : *listed) out.push_back(e.name);
  std::sort(out.begin(), out.end());
  return out;
}

TEST(PortableMarker, ReadsTrimmedExactText) {
  struct Case {
    std::string content;
    bool portable;  // when accepted
    bool accepted;
  };
  // Trimming touches the ends alone: the doubled space inside the text is refused, and so are
  // another letter case and another version digit. An empty marker is an error too, not a "no".
  const Case cases[] = {
      {"Sorvik portable v1", true, true},
      {"Sorvik portable v1\n", true, true},
      {"Sorvik portable v1\r\n", true, true},
      {"  \tSorvik portable v1  ", true, true},
      {"\xE2\x80\x83Sorvik portable v1\xC2\xA0", true, true},  // em space, no-break space
      {"\xC2\xA0Sorvik portable v1\xE3\x80\x80", true, true},  // no-break and ideographic spaces
      {"sorvik portable v1", false, false},
      {"Sorvik portable v2", false, false},
      {"Sorvik  portable v1", false, false},
      {"", false, false},
      {"\n", false, false},
  };
  for (const Case& c : cases) {
    TempFolder t;
    write(t / "Sorvik.portable", c.content);
    auto got = read_portable_marker(t.path());
    if (c.accepted) {
      ASSERT_TRUE(got.has_value()) << c.content;
      EXPECT_EQ(*got, c.portable);
    } else {
      ASSERT_FALSE(got.has_value()) << c.content;
      EXPECT_EQ(got.error(), texts::bad_marker);
    }
  }
}

TEST(PortableMarker, MissingIsNotPortableAndOddKindsAreRefused) {
  TempFolder t;
  EXPECT_EQ(read_portable_marker(t.path()), false);
  // A folder in the marker's place gives the same error as wrong text.
  ASSERT_EQ(::mkdir((t / "Sorvik.portable").c_str(), 0700), 0);
  EXPECT_EQ(read_portable_marker(t.path()).error(), texts::bad_marker);
  TempFolder u;
  // The link points to a file with the right content, so its kind is the sole reason for the
  // refusal.
  write(u / "real", "Sorvik portable v1");
  ASSERT_EQ(::symlink("real", (u / "Sorvik.portable").c_str()), 0);
  EXPECT_EQ(read_portable_marker(u.path()).error(), texts::bad_marker) << "a link is not followed";
  TempFolder v;
  // The byte FF never occurs in UTF-8, so the encoding check answers before the text is compared,
  // with an error of its own.
  write(v / "Sorvik.portable", "Sorvik portable v1\xFF");
  EXPECT_EQ(read_portable_marker(v.path()).error(), "stream did not contain valid UTF-8");
}

TEST(PortableMarker, WrittenAsEighteenBytesAndDeleted) {
  TempFolder t;
  ASSERT_TRUE(set_portable_marker(t.path(), true).has_value());
  EXPECT_EQ(*platform::read_file(t / "Sorvik.portable"), "Sorvik portable v1");
  EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"Sorvik.portable"})) << "no temporary file left";
  // The second call must succeed by doing nothing; a new placement would fail on the existing
  // marker.
  ASSERT_TRUE(set_portable_marker(t.path(), true).has_value());
  ASSERT_TRUE(set_portable_marker(t.path(), false).has_value());
  EXPECT_TRUE(names_in(t.path()).empty());
  // Junk is not deleted even when the wish is "not portable": the marker must be understood before
  // it is changed.
  write(t / "Sorvik.portable", "junk");
  EXPECT_EQ(set_portable_marker(t.path(), false).error(), texts::bad_marker);
}

TEST(PortableFolders, MadeOnlyWhenPortable) {
  TempFolder t;
  auto none = prepare_portable_folders(t.path());
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->has_value());
  // Without a marker the call leaves the disk as it was.
  EXPECT_FALSE(fs::exists(t / "SorvikData"));
  write(t / "Sorvik.portable", "Sorvik portable v1\n");
  auto made = prepare_portable_folders(t.path());
  ASSERT_TRUE(made.has_value() && made->has_value());
  EXPECT_EQ((*made)->webview, t / "SorvikData" / "WebView2");
  EXPECT_EQ((*made)->temp, t / "SorvikData" / "Temp");
  EXPECT_TRUE(fs::is_directory((*made)->webview));
  EXPECT_TRUE(fs::is_directory((*made)->temp));
  auto mode = [](const fs::path& f) {
    struct stat st {};
    // 01000 lies outside the 0777 mask, so a failed stat cannot pass for a real mode.
    return ::stat(f.c_str(), &st) == 0 ? st.st_mode & 0777 : 01000u;
  };
  for (const fs::path& f : {t / "SorvikData", (*made)->webview, (*made)->temp}) EXPECT_EQ(mode(f), 0700u) << f;
  // Folders an earlier run left readable by others are closed again.
  ::chmod((t / "SorvikData").c_str(), 0755);
  ::chmod((*made)->temp.c_str(), 0777);
  ASSERT_TRUE(prepare_portable_folders(t.path()).has_value());
  for (const fs::path& f : {t / "SorvikData", (*made)->temp}) EXPECT_EQ(mode(f), 0700u) << f;
  TempFolder u;
  write(u / "Sorvik.portable", "Sorvik portable v1");
  // With a file where the data folder belongs, the first folder of the loop fails, so the message
  // names WebView2 and ends with the system's text.
  write(u / "SorvikData", "a file in the way");
  auto refused = prepare_portable_folders(u.path());
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), "Не удалось создать папку " + (u / "SorvikData" / "WebView2").string() +
                                 ". Проверьте права на запись. Not a directory (os error 20)");
}

TEST(Probe, TellsPlainFromEncrypted) {
  TempFolder t;
  // The length of 16 is given because a plain literal would stop at the zero byte and lose it.
  const std::string header("SQLite format 3\0", 16);
  struct Case {
    std::string bytes;
    bool encrypted;
  };
  // The eight-byte strings land on offsets 16 to 23, which puts the versions at 18 and 19 and the
  // fractions 0x40, 0x20, 0x20 at 21 to 23. A version of 3 or a fraction of 0x41 tips the answer
  // to encrypted, while the reserved byte 0x0c changes nothing. The last case has 16 + 7 = 23
  // bytes, one too few for the field test, and so counts as encrypted.
  const Case cases[] = {
      {"", false},
      {std::string(15, 'x'), false},
      {header, false},
      {header + "rest of the page", false},
      {std::string(16, 'x'), true},
      {std::string("SQLite format 3\1", 16) + "more", true},
      // The first 16 bytes damaged: the fields behind them tell a plain file (page size, format
      // versions, reserved bytes, payload fractions).
      {std::string("SQLite formit 3\0", 16) + std::string("\x10\x00\x01\x01\x00\x40\x20\x20", 8), false},
      {std::string(16, '\xff') + std::string("\x10\x00\x02\x02\x0c\x40\x20\x20", 8) + "page", false},
      {std::string(16, '\xff') + std::string("\x10\x00\x03\x01\x00\x40\x20\x20", 8), true},
      {std::string(16, '\xff') + std::string("\x10\x00\x01\x01\x00\x41\x20\x20", 8), true},
      {std::string(16, '\xff') + std::string("\x10\x00\x01\x01\x00\x40\x20", 7), true},
  };
  for (const Case& c : cases) {
    write(t / "db", c.bytes);
    EXPECT_EQ(probe_database_file(t / "db"), c.encrypted) << c.bytes.size();
  }
  EXPECT_EQ(probe_database_file(t / "missing"), false);
  ASSERT_EQ(::mkdir((t / "dir").c_str(), 0700), 0);
  EXPECT_EQ(probe_database_file(t / "dir").error(), texts::odd_database);
  // A link is refused even though it leads to an ordinary file.
  ASSERT_EQ(::symlink("db", (t / "link").c_str()), 0);
  EXPECT_EQ(probe_database_file(t / "link").error(), texts::odd_database);
}

TEST(SideFiles, AnyOfTheThreeCounts) {
  // A new folder for each suffix shows that any one of them is enough. The files are empty,
  // because existence is what counts.
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    TempFolder t;
    EXPECT_EQ(has_side_files(t.path()), false);
    write(t / (std::string("sorvik.sqlite3") + suffix), "");
    EXPECT_EQ(has_side_files(t.path()), true) << suffix;
  }
}

TEST(BackupsFolder, OnlyAPlainFolderPasses) {
  TempFolder t;
  // A missing folder gives the system's error, so it can be told from something odd in its place.
  EXPECT_EQ(check_backups_folder(t / "backups").error(), "No such file or directory (os error 2)");
  ASSERT_EQ(::mkdir((t / "backups").c_str(), 0700), 0);
  EXPECT_TRUE(check_backups_folder(t / "backups").has_value());
  // The link leads to the folder that has just passed, so it is refused for being a link.
  ASSERT_EQ(::symlink("backups", (t / "link").c_str()), 0);
  EXPECT_EQ(check_backups_folder(t / "link").error(), texts::folder_unavailable);
  write(t / "file", "");
  EXPECT_EQ(check_backups_folder(t / "file").error(), texts::folder_unavailable);
}

// Uses lstat, so a link would report its own mode rather than its target's; the mask also keeps
// the set-id and sticky bits.
mode_t mode_of(const fs::path& p) {
  struct stat st {};
  EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
  return st.st_mode & 07777;
}

TEST(StorageFolder, TakingItRemovesCutOffPlacementsAndTightensModes) {
  TempFolder t;
  const fs::path backups = t / "backups";
  ASSERT_EQ(::mkdir(backups.c_str(), 0700), 0);
  const fs::path copy = backups / "sorvik-manual-1700000000000.sqlite3";
  const std::string placing = temporary_name(backups / "sorvik-auto-1700000000001.sqlite3", 1700000000002).string();
  // One bare temporary file and two side files, since a placement cut off while a database was
  // being built can leave either.
  const std::vector<fs::path> leftovers = {placing, placing + "-journal", temporary_name(copy, 7).string() + "-wal"};
  // Near misses, each breaking the pattern at one point. Tidying must keep both their names and
  // their content.
  const std::vector<std::string> others = {
      "notes.txt",
      "sorvik-weekly-1700000000000.1.2.tmp",      // a kind no copy has
      "sorvik-manual-1700000000000.x.2.tmp",      // not a process id
      "sorvik-manual-1700000000000.1.2.tmp-old",  // not a side file
      "sorvik-manual-170000000000.1.2.tmp",       // twelve digits
      "sorvik.1.2.tmp",                           // the database's own pattern, not a copy's
      "sorvik-manual-1700000000000.sqlite3-journal",
  };
  for (const fs::path& p : leftovers) write(p, "cut off");
  for (const std::string& n : others) write(backups / n, "kept");
  write(copy, "copy");
  write(t / "sorvik.sqlite3", "database");
  write(t / "sorvik.sqlite3-journal", "journal");
  write(t / "elsewhere.tmp", "not in backups");
  // A folder and a link under perfect leftover names: the pattern is not enough, the entry must be
  // a plain file.
  const std::string folder_like = temporary_name(copy, 8).string();
  ASSERT_EQ(::mkdir(folder_like.c_str(), 0755), 0);
  const std::string link_like = temporary_name(copy, 9).string();
  ASSERT_EQ(::symlink("notes.txt", link_like.c_str()), 0);
  // Modes are set with chmod because those given at creation are narrowed by the umask.
  for (auto [p, m] : {std::pair{t.path(), 0755},
                      {backups, 0777},
                      {copy, 0666},
                      {t / "sorvik.sqlite3", 0644},
                      {t / "sorvik.sqlite3-journal", 0664},
                      {backups / "notes.txt", 0644}})
    ASSERT_EQ(::chmod(p.c_str(), static_cast<mode_t>(m)), 0) << p;

  tidy_storage_folder(t.path());

  for (const fs::path& p : leftovers) EXPECT_FALSE(fs::exists(p)) << p;
  // The link made above points to notes.txt, so this also shows that nothing was written or
  // removed through it.
  for (const std::string& n : others) EXPECT_EQ(*platform::read_file(backups / n), "kept") << n;
  EXPECT_TRUE(fs::is_directory(folder_like));
  EXPECT_TRUE(fs::is_symlink(link_like));
  EXPECT_TRUE(fs::exists(t / "elsewhere.tmp"));
  // The finished copy has its mode changed but not its bytes.
  EXPECT_EQ(*platform::read_file(copy), "copy");
  for (const fs::path& p : {t.path(), backups}) EXPECT_EQ(mode_of(p), 0700u) << p;
  for (const fs::path& p : {copy, t / "sorvik.sqlite3", t / "sorvik.sqlite3-journal"})
    EXPECT_EQ(mode_of(p), 0600u) << p;
  EXPECT_EQ(mode_of(backups / "notes.txt"), 0644u) << "not the store's";
}

// Just the last extension goes: "sorvik.sqlite3" with the stamp 5 becomes "sorvik.<pid>.5.tmp" in
// the same folder.
TEST(AtomicPlacement, TemporaryNameReplacesTheExtension) {
  const std::string pid = std::to_string(::getpid());
  EXPECT_EQ(temporary_name("/d/sorvik.sqlite3", 5).string(), "/d/sorvik." + pid + ".5.tmp");
  EXPECT_EQ(temporary_name("/d/Sorvik.portable", 7).string(), "/d/Sorvik." + pid + ".7.tmp");
  EXPECT_EQ(temporary_name("/d/backups/sorvik-auto-1700000000000.sqlite3", 9).string(),
            "/d/backups/sorvik-auto-1700000000000." + pid + ".9.tmp");
}

TEST(AtomicPlacement, PlacesFilledFileOrLeavesNothing) {
  TempFolder t;
  auto fill_with = [](std::string text) {
    // The text is captured by value, because the returned step runs after fill_with has ended.
    return [text](const fs::path& temp) -> Result<void> {
      SORVIK_TRY(f, platform::open_file(temp, true));
      return platform::write_all(f->get(), text);
    };
  };
  ASSERT_TRUE(place_file_atomically(t / "a.txt", fill_with("first")).has_value());
  EXPECT_EQ(*platform::read_file(t / "a.txt"), "first");
  struct stat st {};
  ASSERT_EQ(::stat((t / "a.txt").c_str(), &st), 0);
  // The mode comes from the creation of the temporary file and survives the rename, so the content
  // is never open to other users in between.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // The step fills its temporary file completely here; the refusal comes at the rename, and the
  // first content stays.
  auto refused = place_file_atomically(t / "a.txt", fill_with("second"));
  EXPECT_EQ(refused.error(), texts::target_exists);
  EXPECT_EQ(*platform::read_file(t / "a.txt"), "first");

  auto failed = place_file_atomically(
      t / "b.txt", [](const fs::path&) -> Result<void> { return sorvik::unexpected(std::string("check failed")); });
  EXPECT_EQ(failed.error(), "check failed");
  // One listing covers both failures above: neither the refused rename nor the failed step left a
  // temporary file.
  EXPECT_EQ(names_in(t.path()), (std::vector<std::string>{"a.txt"}));

  // A temporary name that is taken: the creation's error, and neither file is touched.
  write(temporary_name(t / "c.txt", 42), "someone else's");
  // The fixed stamp of 42 makes the clash certain, which the clock-based overload could not do.
  auto taken = place_file_atomically(t / "c.txt", fill_with("x"), 42);
  EXPECT_EQ(taken.error(), "File exists (os error 17)");
  // The cleanup must not run in this case, or it would delete a file this placement did not
  // create.
  EXPECT_EQ(*platform::read_file(temporary_name(t / "c.txt", 42)), "someone else's");
  EXPECT_FALSE(fs::exists(t / "c.txt"));
}

}  // namespace
}  // namespace sorvik::storage
