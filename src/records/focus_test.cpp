/*
 * Pins the JSON forms of the focus records: which texts are accepted, the exact error for each
 * refused one, and the texts written back. The tables go through expect_cases, where each row
 * pairs an input with "ok" or a full message, and a third string gives a second expected outcome
 * where the two differ. Expected columns depend on exact input spacing, so editing an input
 * usually means recounting its column. The round trips then list each record twice, in field order
 * and with sorted keys.
 */
#include "records/focus.hpp"

#include <gtest/gtest.h>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;

// A missing key is reported at the closing brace, since only there is it known to be absent:
// `{"id":"s1","started":1}` is 23 bytes long, hence column 23. A bad number is placed at its last
// digit instead. 4294967296 is 2^32, one more than a u32 holds, and 30.0 is refused although it is
// whole, because integer fields take no floating form.
TEST(PersFocus, SessionForms) {
  // In the array form `run` may be missing but `task` may not, so `["s1"]` passes over index 1 and
  // fails at index 2 with "invalid length 2".
  expect_cases<Session>({
      {R"({"id":"s1","started":1700000000000,"seconds":60})", "ok"},
      {R"({"id":"s1","task":null,"run":null,"started":1,"seconds":60})", "ok"},
      {R"({"id":"s1","started":1})", "missing field `seconds` at line 1 column 23"},
      {R"({"seconds":1})", "missing field `id` at line 1 column 13"},
      {R"({"id":"s1","started":1,"seconds":2,"note":""})",
       "unknown field `note`, expected one of `id`, `run`, `task`, `started`, `seconds` at line 1 column 41"},
      {R"({"id":"s1","started":1,"seconds":4294967296})",
       "invalid value: integer `4294967296`, expected u32 at line 1 column 43"},
      {R"({"id":"s1","started":-1,"seconds":1})", "invalid value: integer `-1`, expected u64 at line 1 column 23"},
      {R"({"id":"s1","started":1.5,"seconds":1})",
       "invalid type: floating point `1.5`, expected u64 at line 1 column 24"},
      {R"({"id":"s1","started":1,"seconds":30.0})",
       "invalid type: floating point `30.0`, expected u32 at line 1 column 37"},
      {R"({"id":"s1","task":{"board":"b"},"started":1,"seconds":1})", "missing field `task` at line 1 column 31"},
      {R"([])", "invalid length 0, expected struct Session with 5 elements at line 1 column 2"},
      {R"(["s1"])", "invalid length 2, expected struct Session with 5 elements at line 1 column 6"},
      {R"(["s1",null])", "invalid length 2, expected struct Session with 5 elements at line 1 column 11"},
      {R"(["s1",null,null,1])", "invalid length 4, expected struct Session with 5 elements at line 1 column 18"},
      {R"(["s1",null,null,1,2])", "ok"},
      {R"(["s1",null,null,1,2,3])", "trailing characters at line 1 column 21",
       "invalid length 6, expected 5 elements in sequence"},
      {R"(5)", "invalid type: integer `5`, expected struct Session at line 1 column 1"},
  });
}

// Only the shape is tested here: the mode "break" and a work length of 0 both read. Keys match by
// exact case, so `Mode` is unknown.
TEST(PersFocus, IntervalsAndTimerForms) {
  expect_cases<Intervals>({
      {R"({"mode":"work","work":25,"short":5,"long":15,"every":4})", "ok"},
      {R"({"mode":"break","work":0,"short":5,"long":15,"every":100})", "ok"},  // values are the check's
      {R"({"mode":"work","work":25,"short":5,"long":15})", "missing field `every` at line 1 column 45"},
      {R"({"Mode":"work"})",
       "unknown field `Mode`, expected one of `mode`, `work`, `short`, `long`, `every` at line 1 column 7"},
      {R"(["work",25,5,15])", "invalid length 4, expected struct Intervals with 5 elements at line 1 column 16"},
  });
  // The first five fields have defaults, so `["r"]` gets as far as `since` at index 5 and reports
  // length 5. A repeated key is an error in the first outcome even when its earlier value was
  // null, yet "ok" in the second.
  expect_cases<Timer>({
      {R"({"since":0,"elapsed":0})", "ok"},
      {R"({"run":null,"mode":null,"limit":null,"ready":null,"review":null,"since":1,"elapsed":2})", "ok"},
      {R"({"elapsed":0})", "missing field `since` at line 1 column 13"},
      {R"({"since":1,"since":2,"elapsed":0})", "duplicate field `since` at line 1 column 18", "ok"},
      {R"({"run":null,"run":"a","since":1,"elapsed":0})", "duplicate field `run` at line 1 column 17", "ok"},
      {R"({"ready":1,"since":0,"elapsed":0})", "invalid type: integer `1`, expected a boolean at line 1 column 10"},
      {R"({"limit":-5,"since":0,"elapsed":0})", "invalid value: integer `-5`, expected u32 at line 1 column 11"},
      {R"({"pause":1})",
       "unknown field `pause`, expected one of `run`, `mode`, `limit`, `ready`, `review`, `since`, `elapsed` at "
       "line 1 column 8"},
      {R"(["r"])", "invalid length 5, expected struct Timer with 7 elements at line 1 column 5"},
      {R"(["r","work",1500,false,null,1700000000000])",
       "invalid length 6, expected struct Timer with 7 elements at line 1 column 42"},
      {R"([null,null,null,null,null,0,0])", "ok"},
  });
}

// Fields that hold none leave no key, while a present false such as `ready` is still written.
TEST(PersFocus, WritesOnlyWhatIsPresent) {
  expect_round_trip<Timer>(R"({"since":0,"elapsed":0})", R"({"elapsed":0,"since":0})");
  expect_round_trip<Timer>(R"({"run":"r","mode":"work","limit":1500,"ready":false,"review":5,"since":0,"elapsed":9})",
                           R"({"elapsed":9,"limit":1500,"mode":"work","ready":false,"review":5,"run":"r","since":0})");
  // No field of Intervals is optional, so all five keys appear in both texts.
  expect_round_trip<Intervals>(R"({"mode":"work","work":25,"short":5,"long":15,"every":4})",
                               R"({"every":4,"long":15,"mode":"work","short":5,"work":25})");
  // A session without a task still writes the key.
  expect_round_trip<Session>(R"({"id":"s","task":null,"started":1,"seconds":2})",
                             R"({"id":"s","seconds":2,"started":1,"task":null})");
  // With both optional fields filled, the sorted text also orders the keys of the nested task.
  expect_round_trip<Session>(R"({"id":"s","run":"r","task":{"board":"b","task":"t"},"started":1,"seconds":2})",
                             R"({"id":"s","run":"r","seconds":2,"started":1,"task":{"board":"b","task":"t"}})");
}

}  // namespace
}  // namespace sorvik
