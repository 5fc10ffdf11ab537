/*
 * Pins down which file names count as backup copies and how the copies of a storage folder are
 * listed. The first test feeds names to the parser and builds names the other way round; the other
 * two lay out real files in a temporary folder and compare the listing with what must come back.
 * The listing rests on the naming rules, so a change to the accepted kinds or digit count shows in
 * both parts.
 */
#include "storage/copy_names.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/files.hpp"
#include "platform/core/testing_folder.hpp"

namespace sorvik::storage {
namespace {

namespace fs = std::filesystem;
using platform::TempFolder;

TEST(CopyNames, OnlyKnownKindsAndThirteenDigits) {
  struct Case {
    std::string_view name;
    std::string_view kind;  // empty: not a copy
    std::uint64_t at;
  };
  // The stamp must have thirteen digits: three or fourteen are refused, while leading zeros are
  // fine, so 0000000000001 reads as 1. Kind and prefix are case-sensitive, and nothing may follow
  // the extension.
  const Case cases[] = {
      {"sorvik-auto-1700000000000.sqlite3", "auto", 1700000000000},
      {"sorvik-alpha14-0000000000001.sqlite3", "alpha14", 1},
      {"sorvik-counters-1700000000000.sqlite3", "counters", 1700000000000},
      {"sorvik-v05-1700000000000.sqlite3", "v05", 1700000000000},
      {"sorvik-auto-170.sqlite3", "", 0},
      {"sorvik-auto-17000000000000.sqlite3", "", 0},
      {"sorvik-auto-170000000000x.sqlite3", "", 0},
      {"sorvik-Manual-1700000000000.sqlite3", "", 0},
      {"sorvik-weekly-1700000000000.sqlite3", "", 0},
      {"sorvik-auto-1700000000000.sqlite", "", 0},
      {"Sorvik-auto-1700000000000.sqlite3", "", 0},
      {"sorvik-1700000000000.sqlite3", "", 0},
      {"sorvik-.sqlite3", "", 0},
      {"sorvik-auto-1700000000000.sqlite3-journal", "", 0},
  };
  for (const Case& c : cases) {
    auto got = parse_copy_name(c.name);
    if (c.kind.empty()) {
      EXPECT_FALSE(got.has_value()) << c.name;
    } else {
      ASSERT_TRUE(got.has_value()) << c.name;
      EXPECT_EQ(got->kind, c.kind);
      EXPECT_EQ(got->at, c.at);
    }
  }
  EXPECT_EQ(copy_file_name("manual", 1700000000123), "sorvik-manual-1700000000123.sqlite3");
  // Without the padding a small stamp would give a name the parser refuses.
  EXPECT_EQ(copy_file_name("auto", 5), "sorvik-auto-0000000000005.sqlite3");
}

TEST(CopyListing, NewestFirstAndOnlyPlainFilesWithCopyNames) {
  TempFolder t;
  EXPECT_TRUE(list_copies(t.path())->empty()) << "no backups folder";
  ASSERT_TRUE(platform::make_folder(t / "backups").has_value());
  auto put = [&](const std::string& name, std::string_view bytes) {
    auto f = platform::create_new_file(t / "backups" / name);
    ASSERT_TRUE(platform::write_all(f->get(), bytes).has_value());
  };
  // The explicit length keeps the header's closing zero byte, so the content is 16 + 4 = 20 bytes.
  const std::string plain = std::string("SQLite format 3\0", 16) + "page";
  put("sorvik-auto-1700000000000.sqlite3", plain);
  // Thirty-two bytes without the SQLite header are reported as encrypted.
  put("sorvik-manual-1700000000500.sqlite3", std::string(32, 'k'));
  put("sorvik-auto-1700000000000.3.4.tmp", plain);
  put("sorvik-upgrade-170.sqlite3", plain);
  put("sorvik-nightly-1700000000001.sqlite3", plain);
  put("notes.txt", "x");
  // Five bytes are too few to hold the header, yet the copy is still listed, as not encrypted.
  put("sorvik-import-1600000000000.sqlite3", "short");
  // The folder and the link below carry valid copy names with stamps newer than the manual copy,
  // so either one would head the list if it were let in.
  ASSERT_EQ(::mkdir((t / "backups" / "sorvik-auto-1700000000900.sqlite3").c_str(), 0700), 0);
  ASSERT_EQ(
      ::symlink("sorvik-auto-1700000000000.sqlite3", (t / "backups" / "sorvik-auto-1700000000800.sqlite3").c_str()), 0);
  auto got = list_copies(t.path());
  ASSERT_TRUE(got.has_value()) << got.error();
  std::vector<BackupEntry> want = {
      {"sorvik-manual-1700000000500.sqlite3", "manual", 1700000000500, 32, true},
      {"sorvik-auto-1700000000000.sqlite3", "auto", 1700000000000, plain.size(), false},
      {"sorvik-import-1600000000000.sqlite3", "import", 1600000000000, 5, false},
  };
  EXPECT_EQ(*got, want);
}

TEST(CopyListing, AnUnreadableFolderFailsTheListing) {
  TempFolder t;
  // A file in the place of the folder is an error, unlike a missing folder, which gives an empty
  // list.
  auto f = platform::create_new_file(t / "backups");
  auto got = list_copies(t.path());
  ASSERT_FALSE(got.has_value());
  EXPECT_EQ(got.error(), "Not a directory (os error 20)");
}

}  // namespace
}  // namespace sorvik::storage
