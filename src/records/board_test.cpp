/*
 * Checks the JSON forms of Board and Column, with cards nested inside a board. Round trips fix the
 * written form, and the message tables fix which faults are reported, in what words and at which
 * column. Expectations are given for text and, where they differ, for requests as well. Together
 * they pin down which members may be missing, in objects and in arrays.
 */
#include "records/board.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;

TEST(WsBoard, RoundTripsWithBinOnlyWhenSet) {
  // A lane without `bin` is written without the key, not with null.
  expect_round_trip<Column>(R"({"name":"Todo","color":"","stage":"todo","collapsed":false})",
                            R"({"collapsed":false,"color":"","name":"Todo","stage":"todo"})");
  expect_round_trip<Column>(R"({"name":"Old","color":"#8062ee","stage":"done","collapsed":true,"bin":"trash"})",
                            R"({"bin":"trash","collapsed":true,"color":"#8062ee","name":"Old","stage":"done"})");
  // Here the optional `bin` is set and one lane and one card are filled in, so the nested records
  // are written and read too. In the sorted form the nested objects are sorted as well.
  expect_round_trip<Board>(
      R"({"id":"b","color":"","bin":"archive","name":"Work","symbol":"board","fav":true,)"
      R"("cols":[{"name":"A","color":"","stage":"todo","collapsed":false}],)"
      R"("items":[{"id":"t","name":"n","col":0,"tag":"","p":0,"due":"","desc":"","art":"","steps":[]}]})",
      R"({"bin":"archive","color":"","cols":[{"collapsed":false,"color":"","name":"A","stage":"todo"}],"fav":true,)"
      R"("id":"b","items":[{"art":"","col":0,"desc":"","due":"","id":"t","name":"n","p":0,"steps":[],"tag":""}],)"
      R"("name":"Work","symbol":"board"})");
  // A board read without `id` and `color` is written back with both, empty.
  auto b = json::read_text<Board>(R"({"name":"W","symbol":"s","fav":false,"cols":[],"items":[]})");
  // Stops before *b is read if the board did not parse, and prints the parser's message.
  ASSERT_TRUE(b.has_value()) << b.error();
  EXPECT_EQ(json::write_text(*b), R"({"id":"","color":"","name":"W","symbol":"s","fav":false,"cols":[],"items":[]})");
}

TEST(WsBoard, ColumnMessages) {
  // `stage` and `bin` are plain text to the reader, so even "active" and "deleted" pass. A wrong
  // type is reported as soon as it is met: {"collapsed":0} names the integer, not the missing
  // `name`. With `bin` repeated, text stops at the second key, while a request keeps the last
  // value and goes on to find `name` missing.
  expect_cases<Column>({
      {R"({"name":"A","color":"","stage":"active","collapsed":false,"bin":"deleted"})", "ok"},
      {R"({"name":"A","color":"","stage":"todo","collapsed":false,"bin":null})", "ok"},
      {R"({"name":"A","color":"","collapsed":false})", "missing field `stage` at line 1 column 41"},
      {R"({"name":"A","color":"","stage":"todo"})", "missing field `collapsed` at line 1 column 38"},
      {R"({"collapsed":0})", "invalid type: integer `0`, expected a boolean at line 1 column 14"},
      {R"({"color":null})", "invalid type: null, expected a string at line 1 column 13"},
      {R"({"bin":null,"bin":"trash"})", "duplicate field `bin` at line 1 column 17", "missing field `name`"},
      {R"(["A","","todo",false])", "invalid length 4, expected struct Column with 5 elements at line 1 column 21"},
      {R"(["A","","todo",false,null])", "ok"},
      {R"(["A","","todo",false,null,1])", "trailing characters at line 1 column 27",
       "invalid length 6, expected 5 elements in sequence"},
  });
}

TEST(WsBoard, BoardMessages) {
  // The shared ending supplies the required members except `name`, so that a case can vary just
  // the start. It is 46 characters long: after the 28 of the misspelt start, the closing brace is
  // at column 74, where the missing field is reported.
  const std::string tail = R"("symbol":"s","fav":false,"cols":[],"items":[]})";
  // Unknown keys such as "Name" are skipped, so a misspelling shows up as a missing field. In an
  // array, the length in the message is the position of the first element that is needed and
  // absent. Both [] and ["b"] therefore say 2: positions 0 and 1, `id` and `color`, fall back to
  // empty, and `bin` at 2 does not. Five elements say 5, for `fav`.
  expect_cases<Board>({
      {R"({"name":"W",)" + tail, "ok"},
      {R"({"Name":"W","favorite":true,)" + tail, "missing field `name` at line 1 column 74"},
      {R"({})", "missing field `name` at line 1 column 2"},
      {R"({"name":"W"})", "missing field `symbol` at line 1 column 12"},
      {R"({"name":"W","fav":false,"cols":[]})", "missing field `symbol` at line 1 column 34"},
      {R"({"id":null})", "invalid type: null, expected a string at line 1 column 10"},
      {R"({"fav":1})", "invalid type: integer `1`, expected a boolean at line 1 column 8"},
      {R"({"cols":null})", "invalid type: null, expected a sequence at line 1 column 12"},
      {R"({"bin":null,"bin":"trash"})", "duplicate field `bin` at line 1 column 17", "missing field `name`"},
      {R"({"items":[{"id":"t"}]})", "missing field `name` at line 1 column 20"},
      // `id` and `color` may be left off the end; `bin` after them may not.
      {R"([])", "invalid length 2, expected struct Board with 8 elements at line 1 column 2"},
      {R"(["b"])", "invalid length 2, expected struct Board with 8 elements at line 1 column 5"},
      {R"(["b","",null,"W","s"])", "invalid length 5, expected struct Board with 8 elements at line 1 column 21"},
      {R"(["b","",null,"W","s",false,[]])",
       "invalid length 7, expected struct Board with 8 elements at line 1 column 30"},
      {R"(["b","",null,"W","s",false,[],[]])", "ok"},
      {R"(["b","",null,"W","s",false,[],[],1])", "trailing characters at line 1 column 34",
       "invalid length 9, expected 8 elements in sequence"},
      {R"("b")", "invalid type: string \"b\", expected struct Board at line 1 column 3"},
  });
}

TEST(WsBoard, ANestedFailurePassesThrough) {
  // The message comes from `details` inside the card and is not reworded on the way out. Its
  // column counts from the start of the whole text: 56 characters of board, then 104 of card up to
  // the brace that closes `details`, make 160.
  expect_cases<Board>({
      {R"({"name":"W","symbol":"s","fav":false,"cols":[],"items":[)"
       R"({"id":"t","name":"n","col":0,"tag":"","p":0,"due":"","desc":"","art":"","steps":[],"details":{"time":""}}]})",
       "missing field `labels` at line 1 column 160"},
  });
}

}  // namespace
}  // namespace sorvik
