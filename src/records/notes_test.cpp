/*
 * Pins how notes and folders read and write as JSON: which texts pass, the exact message and
 * position a bad one gives, and which members are written back. The first two tests hand tables of
 * text and expected outcome to a shared checker; a third string, where given, is the outcome of
 * reading the parsed tree when that differs from reading the text. The last test covers output, in
 * declared key order and in sorted key order.
 */
#include "records/notes.hpp"

#include <gtest/gtest.h>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;

// An unknown-key message prints the record's keys in declared order, so adding, renaming or moving
// a field of the entry means changing this text too.
constexpr const char* entry_keys =
    "expected one of `id`, `title`, `folder`, `pinned`, `deleted`, `text`, `updated`, `created`, `result_note`, "
    "`result_task`, `files`, `links`";

// When several required keys are absent, the first in declared order is named, so `{}` reports
// `id`. The repeated `title` is refused in text, but the parsed tree no longer shows the repeat,
// so that path gets as far as the missing `id`.
TEST(PersNotes, EntryForms) {
  // In the array cases the length reported is the index of the first element that may not be left
  // out, not the number given. `["n1"]` holds one element, but indexes 1 to 4 have defaults, so
  // the failure says 5, the place of `text`. Once `updated` fills index 6, indexes 7 to 9 may be
  // absent and the failure moves to 10, `files`.
  expect_cases<NoteEntry>({
      {R"({"id":"n1","text":"","updated":0,"files":[],"links":[]})", "ok"},
      {R"({})", "missing field `id` at line 1 column 2"},
      {R"({"id":"n1","updated":0})", "missing field `text` at line 1 column 23"},
      {R"({"id":"n1","text":"","updated":0,"links":[]})", "missing field `files` at line 1 column 44"},
      {R"({"id":"n1","text":"","updated":0,"files":null,"links":[]})",
       "invalid type: null, expected a sequence at line 1 column 45"},
      {R"({"id":"n1","pinned":1})", "invalid type: integer `1`, expected a boolean at line 1 column 21"},
      {R"({"id":"n1","updated":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 23"},
      {R"({"id":"n1","deleted":1.5})", "invalid type: floating point `1.5`, expected u64 at line 1 column 24"},
      {R"({"title":null,"title":"x"})", "duplicate field `title` at line 1 column 21", "missing field `id`"},
      {R"({"id":"n1","Title":""})", std::string("unknown field `Title`, ") + entry_keys + " at line 1 column 18"},
      {R"({"id":"n1","resultNote":""})",
       std::string("unknown field `resultNote`, ") + entry_keys + " at line 1 column 23"},
      {R"({"id":"n1","text":"","updated":0,"result_task":{},"files":[],"links":[]})",
       "missing field `board` at line 1 column 49"},
      {R"({"id":"n1","text":"","updated":0,"files":[],"links":[{"board":"b"}]})",
       "missing field `task` at line 1 column 66"},
      {R"({"id":"n1","text":"","updated":0,"files":[{"id":"a"}],"links":[]})",
       "missing field `name` at line 1 column 52"},
      {R"(["n1"])", "invalid length 5, expected struct Entry with 12 elements at line 1 column 6"},
      {R"(["n1",null,null])", "invalid length 5, expected struct Entry with 12 elements at line 1 column 16"},
      {R"(["n1",null,null,null,null,""])",
       "invalid length 6, expected struct Entry with 12 elements at line 1 column 29"},
      {R"(["n1",null,null,null,null,"",0])",
       "invalid length 10, expected struct Entry with 12 elements at line 1 column 31"},
      {R"(["n1",null,null,null,null,"",0,null,null,null,[]])",
       "invalid length 11, expected struct Entry with 12 elements at line 1 column 49"},
      {R"(["n1",null,null,null,null,"",0,null,null,null,[],[]])", "ok"},
      {R"([])", "invalid length 0, expected struct Entry with 12 elements at line 1 column 2"},
  });
}

// A short array passes only if the elements left off have defaults: `parent` at index 2 may go,
// `name` at index 1 may not, hence length 1.
TEST(PersNotes, FolderForms) {
  expect_cases<Folder>({
      {R"({"id":"f1","name":"Work","parent":null})", "ok"},
      {R"({"id":"f1","name":"Work","color":"red"})",
       "unknown field `color`, expected one of `id`, `name`, `parent` at line 1 column 32"},
      {R"(["f1","Work"])", "ok"},
      {R"(["f1"])", "invalid length 1, expected struct Folder with 3 elements at line 1 column 6"},
      {R"({"name":"x"})", "missing field `id` at line 1 column 12"},
  });
}

TEST(PersNotes, WritesOnlyPresentOptions) {
  expect_round_trip<NoteEntry>(R"({"id":"a","text":"","updated":0,"files":[],"links":[]})",
                               R"({"files":[],"id":"a","links":[],"text":"","updated":0})");
  // Presence decides what is written, not the value: an empty title, `false` and a zero `deleted`
  // all come back. The second text holds the same members in byte order of their keys.
  expect_round_trip<NoteEntry>(
      R"({"id":"a","title":"","folder":"f","pinned":false,"deleted":0,"text":"t","updated":2,"created":1,)"
      R"("result_note":"n","result_task":{"board":"b","task":"t"},)"
      R"("files":[{"id":"x","name":"x.png","size":3,"thumb":""}],"links":[{"board":"b","task":"u"}]})",
      R"({"created":1,"deleted":0,"files":[{"id":"x","name":"x.png","size":3,"thumb":""}],"folder":"f","id":"a",)"
      R"("links":[{"board":"b","task":"u"}],"pinned":false,"result_note":"n","result_task":{"board":"b","task":"t"},)"
      R"("text":"t","title":"","updated":2})");
  // null options read as none and are not written back.
  auto r = json::read_text<NoteEntry>(R"({"id":"a","deleted":null,"text":"","updated":0,"files":[],"links":[]})");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_EQ(json::write_text(*r), R"({"id":"a","text":"","updated":0,"files":[],"links":[]})");
  // Both texts are equal here because `id`, `name`, `parent` are already in byte order.
  expect_round_trip<Folder>(R"({"id":"f","name":"Work"})", R"({"id":"f","name":"Work"})");
  expect_round_trip<Folder>(R"({"id":"f","name":"Work","parent":"p"})", R"({"id":"f","name":"Work","parent":"p"})");
}

}  // namespace
}  // namespace sorvik
