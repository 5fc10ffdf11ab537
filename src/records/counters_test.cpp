/*
 * Checks the accepted forms, the errors and the written text of the event counter record. The
 * cases extend one shared JSON prefix with further members and a closing brace, or use short texts
 * of their own.
 */
#include "records/counters.hpp"

#include <gtest/gtest.h>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;

// Left without its closing brace so that a test can append members. It has each required field,
// and lacks just the optional `cover`.
constexpr const char* full =
    R"({"id":"c","name":"Отпуск","note":"","day":"2025-07-01","time":"","mode":"until","repeat":"once",)"
    R"("unit":"days","start":"","pinned":true,"icon":"sun","color":"#aabbcc")";

TEST(PersCounter, Forms) {
  const std::string all = full;
  // Columns count bytes: the six Cyrillic letters of the name take twelve, which puts the end of
  // `emoji` at 179. Among several missing fields the first in record order is named, so `note`
  // comes before `time`. The array form may stop before `cover`, so twelve elements pass, while
  // eleven fail at `color`, position 11.
  expect_cases<Counter>({
      {all + "}", "ok"},
      {all + R"(,"cover":null})", "ok"},
      {all + R"(,"emoji":"x"})",
       "unknown field `emoji`, expected one of `id`, `name`, `note`, `day`, `time`, `mode`, `repeat`, `unit`, "
       "`start`, `pinned`, `icon`, `color`, `cover` at line 1 column 179"},
      {R"({"id":"c","name":"n","day":"d"})", "missing field `note` at line 1 column 31"},
      {R"({"name":"n","time":""})", "missing field `id` at line 1 column 22"},
      {R"({"pinned":"true"})", R"(invalid type: string "true", expected a boolean at line 1 column 16)"},
      {R"({"time":null})", "invalid type: null, expected a string at line 1 column 12"},
      {R"({"day":"a","day":5})", "duplicate field `day` at line 1 column 16",
       R"(invalid type: integer `5`, expected a string)"},
      {R"(["c","n","","d","","until","once","days","",false,"i","#000000"])", "ok"},
      {R"(["c","n","","d","","until","once","days","",false,"i"])",
       "invalid length 11, expected struct Counter with 13 elements at line 1 column 54"},
  });
  // Without a cover the key must not appear in either written form; with one, as in the next
  // check, it is written last in record order but after `color` when sorted.
  expect_round_trip<Counter>(
      all + "}", R"({"color":"#aabbcc","day":"2025-07-01","icon":"sun","id":"c","mode":"until",)"
                 R"("name":"Отпуск","note":"","pinned":true,"repeat":"once","start":"","time":"","unit":"days"})");
  expect_round_trip<Counter>(
      all + R"(,"cover":"data:image/jpeg;base64,/9j/"})",
      R"({"color":"#aabbcc","cover":"data:image/jpeg;base64,/9j/","day":"2025-07-01","icon":"sun",)"
      R"("id":"c","mode":"until","name":"Отпуск","note":"","pinned":true,"repeat":"once","start":"",)"
      R"("time":"","unit":"days"})");
}

}  // namespace
}  // namespace sorvik
