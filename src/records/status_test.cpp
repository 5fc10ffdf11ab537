/*
 * Pins the JSON form of the storage records and the names their requests go by. The first test
 * writes filled-in records with `write_sorted` and `write_text` and compares whole strings, so a
 * renamed or added member shows up. The second looks names up with `match_tag` and checks both the
 * tag found and the error that lists the known names.
 */
#include "records/status.hpp"

#include <gtest/gtest.h>

namespace sorvik {
namespace {

TEST(WsStatus, AnswersAreWrittenSorted) {
  // The initializers go by position, so moving a member in the struct changes which key a value
  // lands under. An empty `backups` is still written, as `[]`.
  StorageStatus s{true, "/data", "/opt/sorvik/SorvikData", false, true, false, {}};
  EXPECT_EQ(json::write_sorted(s),
            R"({"backups":[],"encrypted":true,"folder":"/data","otherEncrypted":false,"otherExists":false,)"
            R"("otherFolder":"/opt/sorvik/SorvikData","portable":true})");
  s.backups.push_back({"sorvik-auto-1.sqlite3", "auto", 1700000000000, 4096, true});
  EXPECT_EQ(json::write_text(s.backups[0]),
            R"({"name":"sorvik-auto-1.sqlite3","kind":"auto","at":1700000000000,"size":4096,"encrypted":true})");
  EXPECT_EQ(json::write_sorted(s.backups[0]),
            R"({"at":1700000000000,"encrypted":true,"kind":"auto","name":"sorvik-auto-1.sqlite3","size":4096})");
  // Distinct numbers from 1 to 10 make two swapped counters visible.
  CopyContents c{true, 1, 2, 3, 4, false, 5, 6, 7, 8, 9, 10, true};
  EXPECT_EQ(json::write_sorted(c),
            R"({"boards":5,"canvases":3,"counters":2,"diary":true,"files":10,"finance":false,"habits":1,"inbox":8,)"
            R"("legacy":true,"notes":7,"plans":9,"tasks":6,"transactions":4})");
}

TEST(WsStatus, RequestTags) {
  EXPECT_EQ(*json::match_tag<StorageTag>("initialize"), StorageTag::initialize);
  // Counted from zero, `initialize` is fifth among the names, hence 4.
  EXPECT_EQ(static_cast<int>(*json::match_tag<StorageTag>("initialize")), 4);
  EXPECT_EQ(*json::match_tag<StorageTag>("switch"), StorageTag::switch_);
  EXPECT_EQ(json::match_tag<StorageTag>("Info").error(),
            "unknown variant `Info`, expected one of `info`, `load`, `openFolder`, `attachment`, `initialize`, `save`, "
            "`backup`, `inspect`, `restore`, `protect`, `unlock`, `changePassword`, `disableEncryption`, `switch`");
  EXPECT_EQ(*json::match_tag<CalendarsTag>("saveHistory"), CalendarsTag::saveHistory);
  EXPECT_EQ(json::match_tag<CalendarsTag>("").error(),
            "unknown variant ``, expected one of `list`, `preferences`, `configure`, `saveHistory`, `cache`, `fetch`, "
            "`add`, `refresh`, `edit`, `remove`");
}

}  // namespace
}  // namespace sorvik
