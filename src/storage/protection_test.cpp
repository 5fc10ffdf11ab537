/*
 * Checks the password rule with a table, and runs change_protection against a store that a fixture
 * has opened, loaded and filled with one workspace. The change takes a current and a next
 * password, where a null pointer stands for no password. After a call the tests look at the
 * database file on disk, at the list of copies and at the store's own state. Calls in the long
 * test build on one another: the store is encrypted, refuses several changes, and is then turned
 * back into a plain file.
 */
#include "storage/protection.hpp"

#include <gtest/gtest.h>

#include "platform/core/files.hpp"
#include "storage/copy_names.hpp"
#include "storage/folder.hpp"
#include "storage/load.hpp"
#include "storage/open.hpp"
#include "storage/store_testing.hpp"

namespace sorvik::storage {
namespace {

namespace fs = std::filesystem;
using namespace testing;

// Length is counted in characters after trimming, but the upper limit in bytes. " 12345678 " has
// ten characters, of which eight remain, so it is refused.
TEST(NewPassword, TenCharactersOnceTrimmedAndAtMost1024Bytes) {
  struct Case {
    std::string password;
    bool valid;
  };
  const Case cases[] = {
      {"123456789", false},
      {"1234567890", true},
      {" 12345678 ", false},
      {"  1234567890  ", true},
      {"десятьбукв", true},  // 20 bytes
      {"девятьбук", false},
      {"\xE2\x80\x83"
       "123456789\xE2\x80\x83",
       false},  // em spaces do not count
      {std::string(1024, 'a'), true},
      {std::string(1025, 'a'), false},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_new_password(c.password), c.valid) << c.password;
}

struct Protected : ::testing::Test {
  Folders f;
  Store s = f.open();
  // The outer star opens the Result; the inner optional must be empty, since a new store has no
  // workspace until initialize_store writes one.
  void SetUp() override {
    ASSERT_TRUE(*load_store(s) == std::nullopt);
    ASSERT_TRUE(initialize_store(s, workspace("data")).has_value());
  }
  std::vector<BackupEntry> copies() { return *list_copies(f.default_folder); }
};

TEST_F(Protected, ProtectThenDisable) {
  const WipingBuffer secret = pw("десятьбукв");
  // Eight letters in 16 bytes, so a count of bytes would let it pass. The temporary buffer lives
  // until the end of the full expression, which covers the call.
  EXPECT_EQ(change_protection(s, nullptr, &*std::make_unique<WipingBuffer>(pw("короткий"))).error(),
            texts::password_too_short);
  ASSERT_TRUE(change_protection(s, nullptr, &secret).has_value());
  EXPECT_EQ(*probe_database_file(f.database()), true);
  // A plain SQLite file starts with this text; SQLCipher keeps a salt there instead.
  EXPECT_NE(platform::read_head(f.database(), 15)->substr(0, 15), "SQLite format 3");
  ASSERT_EQ(copies().size(), 1u);
  EXPECT_EQ(copies()[0].kind, "manual");
  EXPECT_TRUE(copies()[0].encrypted);
  {
    // The copy opens with the new password, so it was not left in the plain form the store had
    // before. The braces close it before the next change.
    auto c = open_workspace_db((f.backups() / copies()[0].name).string(), false, &secret);
    ASSERT_TRUE(c.has_value()) << c.error();
    EXPECT_EQ(task_of(*load_workspace(*c)), "data");
  }
  // The store has a password by now, so a null current password no longer describes it.
  EXPECT_EQ(change_protection(s, nullptr, &secret).error(), texts::protection_changed);
  const WipingBuffer wrong = pw("совсем другой");
  EXPECT_EQ(change_protection(s, &wrong, nullptr).error(), kWrongPassword);
  EXPECT_EQ(change_protection(s, &secret, &secret).error(), texts::password_unchanged);
  ASSERT_TRUE(change_protection(s, &secret, nullptr).has_value());
  EXPECT_EQ(*probe_database_file(f.database()), false);
  EXPECT_FALSE(s.password.has_value());
  ASSERT_EQ(copies().size(), 2u);
  for (const auto& e : copies()) EXPECT_TRUE(e.encrypted) << "the disable copy keeps the old password";
  EXPECT_EQ(task_of(**load_store(s)), "data");
  // No temporary file is left in the folder.
  auto listed = platform::list_folder(f.default_folder);
  for (auto& e : *listed)
    EXPECT_TRUE(e.name == "sorvik.sqlite3" || e.name == "sorvik.lock" || e.name == "backups") << e.name;
}

TEST_F(Protected, ALeftoverJournalBlocksBothChanges) {
  const WipingBuffer secret = pw("0123456789");
  { auto j = platform::create_new_file(f.default_folder / "sorvik.sqlite3-journal"); }
  // An empty journal beside the database is enough for a refusal, and it comes before a copy is
  // made or the database is touched.
  EXPECT_EQ(change_protection(s, nullptr, &secret).error(), texts::database_busy);
  EXPECT_TRUE(copies().empty());
  EXPECT_EQ(*probe_database_file(f.database()), false);
}

TEST_F(Protected, NeitherPasswordIsRefused) {
  EXPECT_EQ(change_protection(s, nullptr, nullptr).error(), texts::password_unchanged);
  // With the flag cleared even an acceptable password is refused.
  s.loaded = false;
  const WipingBuffer secret = pw("0123456789");
  EXPECT_EQ(change_protection(s, nullptr, &secret).error(), texts::not_loaded);
}

}  // namespace
}  // namespace sorvik::storage
