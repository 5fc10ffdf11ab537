/*
 * Checks that a diary value, which has no tag, is read as the record it fits, a `Vault` or else a
 * `Shelf`, and is written back as that record alone. A value that fits neither gives one shared
 * message whatever was wrong inside it, while broken syntax keeps its own message.
 */
#include "records/diary.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;

constexpr const char* no_match = "data did not match any variant of untagged enum Diary";

TEST(PersDiary, TriesTheVaultThenTheShelf) {
  auto vault = json::read_text<Diary>(R"({"version":1,"salt":"s","wrapped":"w","body":"b","files":[]})");
  ASSERT_TRUE(vault.has_value()) << vault.error();
  EXPECT_TRUE(std::holds_alternative<Vault>(*vault));
  // The second element tells the array forms apart: a vault has a string there, a shelf a list.
  // `legacy` has a default, so two elements make a full shelf.
  auto shelf = json::read_text<Diary>(R"([2,[]])");
  ASSERT_TRUE(shelf.has_value()) << shelf.error();
  EXPECT_TRUE(std::holds_alternative<Shelf>(*shelf));
  auto array_vault = json::read_text<Diary>(R"([1,"s","w","b",[]])");
  ASSERT_TRUE(array_vault.has_value()) << array_vault.error();
  EXPECT_TRUE(std::holds_alternative<Vault>(*array_vault));

  // At the top the failure stands just after the value (see the personal document's tests for holders).
  const std::string miss = std::string(no_match);
  // Each miss column is the length of the value, as in `{"version":2}` with 13. Both records
  // refuse unknown keys, so a stray `name` spoils a good vault, and 300 overflows the 8-bit
  // `version`. The inner failure never shows: a slot without its `vault` gives the same message as
  // a bare number.
  expect_cases<Diary>({
      {R"({"version":2,"books":[],"legacy":null})", "ok"},
      {R"({"version":2})", miss + " at line 1 column 13"},
      {R"(1)", miss + " at line 1 column 1"},
      {R"({"version":1,"salt":"s","wrapped":"w","body":"b","files":[],"name":"x"})", miss + " at line 1 column 71"},
      {R"({"version":300,"salt":"s","wrapped":"w","body":"b","files":[]})", miss + " at line 1 column 62"},
      {R"({"version":1,"salt":"s","wrapped":"w","body":"b"})", miss + " at line 1 column 49"},
      {R"({"version":2,"books":[{"id":"d"}]})", miss + " at line 1 column 34"},
      {R"({"version":2,"books":[{"id":"d","vault":[1,"s","w","b",[]],"x":1}]})", miss + " at line 1 column 67"},
      // Vault and shelf keys together fit neither.
      {R"({"version":1,"salt":"s","wrapped":"w","body":"b","files":[],"books":[]})", miss + " at line 1 column 71"},
      // Stored text keeps a repeated key, which neither record accepts; a request keeps the last.
      {R"({"version":2,"books":[],"books":[]})", miss + " at line 1 column 35", "ok"},
      // Syntax inside the value is reported as such, before any variant is tried.
      {R"({"version":2,"books":[})", "expected value at line 1 column 23", "parse: expected value at line 1 column 23"},
  });
}

TEST(PersDiary, WritesTheHeldRecordWithoutWrapper) {
  expect_round_trip<Diary>(R"({"version":1,"salt":"s","wrapped":"w","body":"b","files":[]})",
                           R"({"body":"b","files":[],"salt":"s","version":1,"wrapped":"w"})");
  expect_round_trip<Diary>(R"({"version":2,"books":[]})", R"({"books":[],"version":2})");
  // Slot `d1` has no name and its key is left out, while `d2` keeps its own; likewise `legacy`
  // appears here but not in the shelf above, which has none.
  expect_round_trip<Diary>(
      R"({"version":2,"books":[{"id":"d1","vault":{"version":1,"salt":"","wrapped":"w","body":"b",)"
      R"("files":[{"id":"f","name":"f.bin","size":9,"thumb":""}]}},{"id":"d2","name":"Сны","vault":)"
      R"({"version":1,"salt":"s","wrapped":"w","body":"b","files":[]}}],)"
      R"("legacy":{"version":1,"salt":"s","wrapped":"w","body":"old","files":[]}})",
      R"({"books":[{"id":"d1","vault":{"body":"b","files":[{"id":"f","name":"f.bin","size":9,"thumb":""}],)"
      R"("salt":"","version":1,"wrapped":"w"}},{"id":"d2","name":"Сны","vault":{"body":"b","files":[],)"
      R"("salt":"s","version":1,"wrapped":"w"}}],"legacy":{"body":"old","files":[],"salt":"s","version":1,)"
      R"("wrapped":"w"},"version":2})");
}

}  // namespace
}  // namespace sorvik
