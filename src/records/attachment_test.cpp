/*
 * Checks the JSON form of Attachment: what is written, what is accepted, and the exact error text.
 * Inputs are tried both as text, where errors carry a line and column, and as a request, which may
 * see members in another order. The shared helpers expect_round_trip and expect_cases do the
 * comparing.
 */
#include "records/attachment.hpp"

#include <gtest/gtest.h>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;

TEST(WsAttachment, RoundTripsAndLeavesOutAMissingMime) {
  // The first string is in the record's field order, the second has the same members sorted by
  // key.
  expect_round_trip<Attachment>(R"({"id":"a","name":"n.png","size":10,"thumb":"","mime":"image/png"})",
                                R"({"id":"a","mime":"image/png","name":"n.png","size":10,"thumb":""})");
  expect_round_trip<Attachment>(R"({"id":"a","name":"n","size":0,"thumb":""})",
                                R"({"id":"a","name":"n","size":0,"thumb":""})");
}

TEST(WsAttachment, ReadsBothFormsWithTheirMessages) {
  // A case holds the input, the outcome for text, and a third string where a request's outcome
  // differs. Columns count from 1 and point at the last character read: the second `id` key ends
  // at column 14. For `size`, 4294967295 is the largest value that fits, and 4294967296 is
  // refused. An object may leave out `mime`, but the array form needs all five elements, with null
  // standing for none.
  expect_cases<Attachment>({
      {R"({"id":"a","name":"n","size":10,"thumb":"","mime":null})", "ok"},
      {R"(["a","n",10,"",null])", "ok"},
      {R"({"id":"a","name":"n","size":10,"thumb":"","path":{"x":[1,{}]}})", "ok"},
      {R"({})", "missing field `id` at line 1 column 2"},
      {R"({"id":"a","name":"n","thumb":""})", "missing field `size` at line 1 column 32"},
      {R"({"id":"a","name":"n","size":1})", "missing field `thumb` at line 1 column 30"},
      {R"({"id":"a","id":"b","name":"n","size":1,"thumb":""})", "duplicate field `id` at line 1 column 14",
       "ok"},  // a request keeps the last of a repeated key
      {R"({"id":"a","name":"n","size":4294967296,"thumb":""})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 38"},
      {R"({"id":"a","name":"n","size":-1,"thumb":""})",
       "invalid value: integer `-1`, expected u32 at line 1 column 30"},
      {R"({"id":"a","name":"n","size":1.0,"thumb":""})",
       "invalid type: floating point `1.0`, expected u32 at line 1 column 31"},
      {R"({"id":"a","name":"n","size":4294967295,"thumb":"","mime":5})",
       "invalid type: integer `5`, expected a string at line 1 column 58"},
      {R"(["a","n",10,""])", "invalid length 4, expected struct Attachment with 5 elements at line 1 column 15"},
      {R"(["a","n",10,"",null,1])", "trailing characters at line 1 column 21",
       "invalid length 6, expected 5 elements in sequence"},
      {R"("a")", "invalid type: string \"a\", expected struct Attachment at line 1 column 3"},
  });
}

TEST(WsAttachment, RequestOrderDecidesWhichBadMemberIsReported) {
  // Text keeps its own order; a request visits keys sorted, so `name` (sorting first) is reported.
  expect_cases<Attachment>({
      {R"({"size":"x","name":1,"id":"a","thumb":""})", "invalid type: string \"x\", expected u32 at line 1 column 11",
       "invalid type: integer `1`, expected a string"},
  });
}

}  // namespace
}  // namespace sorvik
