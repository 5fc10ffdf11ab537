/*
 * Pins the stored form of the whole personal record: required members, exact error texts and
 * positions, the nesting limit and the written key order. Stored text goes through
 * `parse_personal_document`, which reports a line and column, while the request path first parses
 * a value tree and reads the record from that, so its messages carry no position and a few inputs
 * end differently. Most tests compare one outcome string per input, so any change to a message, a
 * column or the order of fields shows up here. The closing test joins both paths on one full
 * document.
 */
#include "records/personal.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::text_outcome;
using json::testing::tree_outcome;

// The order is that of the record's table, which is also the order of elements in the array form.
// A field added or moved there changes this list and the index numbers expected below.
constexpr const char* all_keys =
    "expected one of `canvases`, `counters`, `habits`, `diary`, `finance`, `start`, `inbox`, `archive`, "
    "`folders`, `notes`, `days`, `important`, `layout`, `timer`, `intervals`, `cycle`, `focus`, `sessions`, `kest`";
// These are the spellings accepted for `start`, in table order, as an unknown-variant message
// prints them.
constexpr const char* starts =
    "expected one of `board`, `today`, `inbox`, `notes`, `focus`, `finance`, `diary`, `habits`, `counters`, "
    "`canvas`, `calendar`, `reminders`";
// Kept without a position, because the text path appends one that depends on where the diary ends,
// while a tree failure has none.
constexpr const char* no_diary = "data did not match any variant of untagged enum Diary";

// The five required members; a test appends more before the closing brace.
const std::string base = R"({"start":"today","inbox":[],"notes":[],"days":{},"sessions":[])";

// Folds success and failure into one string, so a table can hold passing and failing inputs alike
// and a mismatch prints the actual message.
std::string document_outcome(const std::string& text) {
  auto r = parse_personal_document(text);
  return r.has_value() ? std::string("ok") : r.error();
}

// Members with an omission rule vanish when empty or none. `focus` and `kest` have no such rule,
// so they may be missing on input yet are written as `null`.
TEST(PersPersonal, SmallestDocumentAndItsWrittenForm) {
  auto r = parse_personal_document(R"({"start":"board","inbox":[],"notes":[],"days":{},"sessions":[]})");
  ASSERT_TRUE(r.has_value()) << r.error();
  EXPECT_TRUE(r->canvases.empty() && r->counters.empty() && r->habits.empty() && r->archive.empty());
  EXPECT_TRUE(r->folders.empty() && r->important.empty());
  EXPECT_FALSE(r->diary || r->finance || r->layout || r->timer || r->intervals || r->cycle || r->focus || r->kest);
  EXPECT_EQ(json::write_text(*r),
            R"({"start":"board","inbox":[],"notes":[],"days":{},"focus":null,"sessions":[],"kest":null})");
  // Same members, but placed by key bytes, which moves `start` from first to last.
  EXPECT_EQ(json::write_sorted(*r),
            R"({"days":{},"focus":null,"inbox":[],"kest":null,"notes":[],"sessions":[],"start":"board"})");
}

// Each column follows from where the reader stood. `base` is 62 bytes, so `,"archive":null` ends
// at column 77, while a repeated `inbox` is refused right after its key at column 70, before its
// value is read. A default covers only a missing key: `null` for `archive` still fails, because a
// list does not accept it.
TEST(PersPersonal, StoredDocumentFailuresWithTheirPositions) {
  const std::string keys = all_keys;
  const std::string miss = no_diary;
  // For short arrays the number is the index of the first element that cannot be left off.
  // `[[],[],[]]` gives 5, since `diary` and `finance` at 3 and 4 have defaults and `start` does
  // not. With 16 elements the failure is at 16, `focus`: as an optional member it may be missing
  // as a key but not as an element. With 18 it is `kest`.
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "missing field `start` at line 1 column 2"},
      {R"({"inbox":[],"notes":[],"days":{},"sessions":[]})", "missing field `start` at line 1 column 47"},
      {R"({"start":"today"})", "missing field `inbox` at line 1 column 17"},
      {R"({"start":"today","inbox":[],"notes":[]})", "missing field `days` at line 1 column 39"},
      {R"({"version":2,"start":"today"})", "unknown field `version`, " + keys + " at line 1 column 10"},
      {"{\n  \"start\": \"today\",\n  \"Start\": 1\n}", "unknown field `Start`, " + keys + " at line 3 column 9"},
      {R"({"start":"canvases"})", "unknown variant `canvases`, " + std::string(starts) + " at line 1 column 19"},
      {R"({"start":null})", "expected value at line 1 column 10"},
      {R"({"start":{"today":1}})", "invalid type: integer `1`, expected unit at line 1 column 19"},
      {R"({"start":{"today":null,"inbox":null}})", "expected value at line 1 column 22"},
      {base + R"(,"archive":null})", "invalid type: null, expected a sequence at line 1 column 77"},
      {base + R"(,"important":null})", "invalid type: null, expected a map at line 1 column 79"},
      {base + R"(,"canvases":null})", "invalid type: null, expected a sequence at line 1 column 78"},
      {R"({"start":"today","inbox":[],"notes":[],"days":{"2025-01-01":null},"sessions":[]})",
       "invalid type: null, expected a sequence at line 1 column 64"},
      {base + R"(,"cycle":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 73"},
      {base + R"(,"cycle":2.0})", "invalid type: floating point `2.0`, expected u32 at line 1 column 74"},
      // The untagged diary fails just after its value, where the holder stops.
      {base + R"(,"diary":1})", miss + " at line 1 column 72"},
      {base + R"(,"diary":true,"kest":null})", miss + " at line 1 column 75"},
      {base + R"(,"diary":{"version":2,"books":[],"x":1}})", miss + " at line 1 column 101"},
      {base + R"(,"diary":{"version":1,"salt":"s","wrapped":"w","body":"b","files":[],"books":[]}})",
       miss + " at line 1 column 142"},
      // A key given twice in stored text is refused, whatever its values.
      {base + R"(,"inbox":[]})", "duplicate field `inbox` at line 1 column 70"},
      {base + R"(,"focus":null,"focus":null})", "duplicate field `focus` at line 1 column 83"},
      // The array form needs all 19 elements.
      {R"([[],[],[],null,null,"today"])",
       "invalid length 6, expected struct Personal with 19 elements at line 1 "
       "column 28"},
      {R"([[],[],[]])", "invalid length 5, expected struct Personal with 19 elements at line 1 column 10"},
      {R"([[],[],[],null,null,"today",[],[],[],[],{},{},null,null,null,null])",
       "invalid length 16, expected struct Personal with 19 elements at line 1 column 66"},
      {R"([[],[],[],null,null,"today",[],[],[],[],{},{},null,null,null,null,null,[]])",
       "invalid length 18, expected struct Personal with 19 elements at line 1 column 74"},
      {R"([[],[],[],null,null,"today",[],[],[],[],{},{},null,null,null,null,null,[],null,1])",
       "trailing characters at line 1 column 80"},
      {R"(null)", "invalid type: null, expected struct Personal at line 1 column 4"},
      {base + "} x", "trailing characters at line 1 column 65"},
  };
  // The input is printed on a mismatch, as the table rows have no names of their own.
  for (const auto& [text, error] : cases) EXPECT_EQ(document_outcome(text), error) << text;
}

// Two strings mean text and tree agree apart from the position; a third gives the tree's own
// outcome. Repeated keys are the main difference: text refuses the second `start` or `inbox`,
// while the parsed tree holds one value for the key and the reader never sees a repeat. An array
// of 20 elements also differs, since text stops after 19 and finds something other than the
// bracket, while the tree reader can count them all.
TEST(PersPersonal, RequestPathReadsTheParsedTree) {
  const std::string keys = all_keys;
  expect_cases<Personal>({
      {base + "}", "ok"},
      {R"([[],[],[],null,null,"today",[],[],[],[],{},{},null,null,null,null,null,[],null])", "ok"},
      {R"({"start":{"today":{}},"inbox":[],"notes":[],"days":{},"sessions":[]})",
       "invalid type: map, expected unit at line 1 column 18", "ok"},  // a buffered copy takes {} as the unit
      {R"({"start":null})", "expected value at line 1 column 10", "invalid type: null, expected string or map"},
      {R"({"start":"today","start":"notes"})", "duplicate field `start` at line 1 column 24", "missing field `inbox`"},
      {base + R"(,"inbox":[{"id":"a","text":"","updated":0,"files":[],"links":[]}]})",
       "duplicate field `inbox` at line 1 column 70", "ok"},
      {R"({"theme":1})", "unknown field `theme`, " + keys + " at line 1 column 8"},
      {R"([[],[],[],null,null,"today",[],[],[],[],{},{},null,null,null,null,null,[],null,1])",
       "trailing characters at line 1 column 80", "invalid length 20, expected 19 elements in sequence"},
      {base + R"(,"diary":{"version":2,"books":[],"books":[]}})", std::string(no_diary) + " at line 1 column 106",
       "ok"},
  });
}

// A data error raised without a position stands where its reader gave up, before any recovery
// moves on: just after the key for a repeated or unknown key, just after the value otherwise.
// White space and line feeds after that point never move it.
TEST(PersPersonal, DataErrorsStandWhereTheReaderGaveUp) {
  const std::string keys = all_keys;
  // `{"start":"board"` is 16 bytes and `,"start"` adds 8, so the second key ends at column 24
  // however the colon and value are spaced, or even if they are absent.
  const std::string dup = "duplicate field `start` at line 1 column 24";
  const std::string unknown = "unknown field `zz`, " + keys;
  const std::string miss = no_diary;
  // The array form up to the diary; `true` for the diary ends at byte 14.
  const std::string head = "[[],[],[],true";
  // These hold only while a failure is given its position before the reader skips ahead to close
  // the brackets. Were that order reversed, spaces, line feeds or later members would shift the
  // column. In the nested cases the innermost reader places the failure, and the outer ones leave
  // that position alone.
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {R"({"start":"board","start":"today"})", dup},
      {R"({"start":"board","start" : "today"})", dup},
      {"{\"start\":\"board\",\"start\"\n: \"today\"}", dup},
      {"{\"start\":\"board\",\"start\"\r\n\t:\"today\"}", dup},
      {R"({"start":"board","start"})", dup},
      {R"({"start":"board","start" })", dup},
      {R"({"inbox":[],"zz":1})", unknown + " at line 1 column 16"},
      {R"({"inbox":[] ,"zz"   :1})", unknown + " at line 1 column 17"},
      {"{\"inbox\":[]\n,\"zz\"\n:1}", unknown + " at line 2 column 5"},
      {R"({"inbox":[] ,"zz"   :1, "start":"board"})", unknown + " at line 1 column 17"},
      {head + "]", miss + " at line 1 column 14"},
      {head + " ]", miss + " at line 1 column 14"},
      {head + " , null]", miss + " at line 1 column 14"},
      {head + "\n,\nnull]", miss + " at line 1 column 14"},
      {head + ",null,\"today\"]", miss + " at line 1 column 14"},
      {base + R"(,"diary":true})", miss + " at line 1 column 75"},
      {base + R"(,"diary":true   })", miss + " at line 1 column 75"},
      {base + ",\"diary\":true\n}", miss + " at line 1 column 75"},
      {base + R"(,"diary":true , "kest":null})", miss + " at line 1 column 75"},
      // Inside a list inside a map, each reader places its own error the same way.
      {R"({"start":"today","inbox":[],"notes":[],"days":{"d":[{"board":"b","board" :"c"}]},"sessions":[]})",
       "duplicate field `board` at line 1 column 72"},
      {R"({"start":"today","inbox":[],"notes":[],"days":{"d":[{"board":"b","task":"t","x" : 1} ]},"sessions":[]})",
       "unknown field `x`, expected `board` or `task` at line 1 column 79"},
      // A missing field stands just after the closing brace, a short array after its bracket.
      {R"({"start":"today","inbox":[],"notes":[],"days":{"d":[{"board":"b"}  ]},"sessions":[]})",
       "missing field `task` at line 1 column 65"},
      {R"({"start":"board" })", "missing field `inbox` at line 1 column 18"},
      {"[[],[],[]\n]", "invalid length 5, expected struct Personal with 19 elements at line 2 column 1"},
  };
  for (const auto& [text, error] : cases) EXPECT_EQ(document_outcome(text), error) << text;
}

TEST(PersPersonal, NestingLimit) {
  // The document is one level; a diary of 127 more goes past the 128 that a reader allows.
  const std::string deep = base + R"(,"diary":)" + std::string(127, '[') + std::string(127, ']') + "}";
  // The text before the diary value is 71 bytes, so the 127th bracket sits at column 198. With the
  // document's own brace it would be level 128, and it is refused on opening, before the diary can
  // be judged.
  EXPECT_EQ(document_outcome(deep), "recursion limit exceeded at line 1 column 198");
  // The tree path fails while parsing, before the record reader starts, which the `parse:` prefix
  // shows.
  EXPECT_EQ(tree_outcome<Personal>(deep), "parse: recursion limit exceeded at line 1 column 198");
  const std::string fits = base + R"(,"diary":)" + std::string(126, '[') + std::string(126, ']') + "}";
  // One level fewer gets through: 1 + 126 = 127. The failure is now about the diary's shape and
  // stands after all 252 brackets, at 71 + 252 = 323.
  EXPECT_EQ(document_outcome(fits), std::string(no_diary) + " at line 1 column 323");
}

// Unlike record fields, a map key given twice is accepted and the later value replaces the earlier
// one, so task `3` survives for 2024-05-02 and `2` is lost.
TEST(PersPersonal, DayMapsKeepTheirKeysInOrder) {
  auto r = parse_personal_document(
      R"({"start":"today","inbox":[],"notes":[],)"
      R"("days":{"2024-05-02":[{"board":"b","task":"2"}],"2024-05-01":[],"2024-05-02":[{"board":"b","task":"3"}]},)"
      R"("important":{},"sessions":[]})");
  ASSERT_TRUE(r.has_value()) << r.error();
  // Dates come out ascending because the member is a `std::map`, not because the output is sorted;
  // the other keys keep their declared order. The empty `important` was read but is left out.
  EXPECT_EQ(
      json::write_text(*r),
      R"({"start":"today","inbox":[],"notes":[],"days":{"2024-05-01":[],"2024-05-02":[{"board":"b","task":"3"}]},)"
      R"("focus":null,"sessions":[],"kest":null})");
}

// Every member present, so every writer rule is seen in both orders.
const std::string full =
    R"({"canvases":[{"id":"s","name":"Холст","camera":{"x":0.0,"y":0.0,"zoom":1.0},"items":[)"
    R"({"id":"i","x":1.5,"y":2.0,"w":3.0,"h":4.0,"color":3,"finish":"solid","content":{"kind":"task","ref":{"board":"b","task":"t"}}}]}],)"
    R"("counters":[{"id":"c","name":"n","note":"","day":"2025-01-01","time":"","mode":"since","repeat":"once",)"
    R"("unit":"days","start":"","pinned":false,"icon":"i","color":"#000000"}],)"
    R"("habits":[{"id":"h","name":"n","group":"","kind":"count","unit":"шт","color":"red",)"
    R"("plans":[{"from":"2025-01-01","goal":2.0,"days":[0,1,2,3,4,5,6],"step":1,"anchor":"2025-01-01"}],)"
    R"("pauses":[{"from":"2025-01-05"}],"log":{"2025-01-02":{"skip":false,"value":2.0,"note":""}}}],)"
    R"("diary":{"version":1,"salt":"s","wrapped":"w","body":"b","files":[]},)"
    R"("finance":{"accounts":[],"categories":[],"budgets":[],"plans":[],"entries":[],"main":"","day":1,"hidden":false},)"
    R"("start":"notes",)"
    R"("inbox":[{"id":"e1","text":"идея","updated":5,"files":[],"links":[]}],)"
    R"("archive":[{"id":"e0","text":"t","updated":4,"result_note":"n1","files":[],"links":[]}],)"
    R"("folders":[{"id":"f","name":"Работа"}],)"
    R"("notes":[{"id":"n1","title":"","folder":"f","text":"t","updated":6,"created":1,"files":[],"links":[]}],)"
    R"("days":{"2025-01-02":[{"board":"b","task":"t"}]},"important":{"2025-01-02":[{"board":"b","task":"t"}]},)"
    R"("layout":{"left":["plan"],"right":["timer"]},"timer":{"run":"r","since":0,"elapsed":30},)"
    R"("intervals":{"mode":"work","work":25,"short":5,"long":15,"every":4},"cycle":0,)"
    R"("focus":{"board":"b","task":"t"},"sessions":[{"id":"x","run":"r","task":null,"started":1,"seconds":30}],)"
    R"("kest":{"skin":"Мята","hat":"Очки"}})";

// A new member of the record should be added to `full` as well, in its declared place, or the
// checks here will not exercise its writer.
TEST(PersPersonal, FullDocumentRoundTrips) {
  auto r = parse_personal_document(full);
  ASSERT_TRUE(r.has_value()) << r.error();
  // Byte equality works because `full` is compact and lists its keys in declared order. It also
  // shows that `"cycle":0` is kept: the omission rule asks whether a value is present, not whether
  // it is zero.
  EXPECT_EQ(json::write_text(*r), full);
  auto tree = json::parse(full);
  ASSERT_TRUE(tree.has_value());
  // Buffered mode is the one used for storage requests; it accepts a little more than the plain
  // value mode, such as `{}` for a unit.
  auto request = json::read_value<Personal>(*tree, json::Mode::buffered);
  ASSERT_TRUE(request.has_value()) << request.error();
  // Equality is member by member through the defaulted operator, so this covers nested records
  // too.
  EXPECT_TRUE(*request == *r);
  // The sorted form is the parsed tree written back.
  EXPECT_EQ(json::write_sorted(*r), json::to_text(*tree));
  // And a text written sorted reads as the same record.
  auto again = parse_personal_document(json::write_sorted(*r));
  ASSERT_TRUE(again.has_value()) << again.error();
  // Key order carries no meaning in the object form, so the sorted text must give back an equal
  // record.
  EXPECT_TRUE(*again == *r);
}

}  // namespace
}  // namespace sorvik
