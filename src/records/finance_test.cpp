/*
 * Checks the finance records in their object and array forms, first one member record at a time
 * and then as the whole `Finance` container. The fragments at the top are accepted values of the
 * five member records; they are tested alone and then joined into one full document for the round
 * trip. Members are required and unknown keys refused, so the error cases turn on which problem is
 * met first and where it is reported.
 */
#include "records/finance.hpp"

#include <gtest/gtest.h>

#include <string>

#include "json/testing.hpp"

namespace sorvik {
namespace {

using json::testing::expect_cases;
using json::testing::expect_round_trip;

// Keys stand in record order so that the joined document can come back unchanged. The non-ASCII
// name and the negative `opening` must survive the trip as well.
constexpr const char* account =
    R"({"id":"a","name":"Карта","type":"карта","currency":"RUB","opening":-150000,"color":"#112233"})";
constexpr const char* category = R"({"id":"c","name":"Еда","parent":"","color":"#445566","icon":"cart"})";
constexpr const char* budget = R"({"id":"b","category":"","currency":"RUB","period":"2025-03","amount":2000000})";
constexpr const char* plan =
    R"({"id":"p","kind":"bill","name":"Связь","account":"a","category":"c","amount":50000,"due":"2025-03-05",)"
    R"("anchor":5,"frequency":"month","auto":true,"paused":false,"remind":-1})";
// A payment of the plan above: `plan`, `account` and `category` hold the ids of the other
// fragments, and `cycle` equals the plan's `due`. It is no transfer, so `to` is empty and
// `received` 0.
constexpr const char* entry =
    R"({"id":"e","day":"2025-03-05","kind":"expense","account":"a","to":"","amount":50000,"received":0,)"
    R"("category":"c","note":"","plan":"p","cycle":"2025-03-05"})";

TEST(PersFinance, MemberRecordForms) {
  // An unknown key fails as soon as it is read, before missing ones are looked for: `balance` ends
  // at column 19. A repeated `id` is an error in text, but the tree holds it once and fails on
  // `name` instead. The large `opening` is one above the greatest signed 64-bit value, and `1e3`
  // counts as floating point although its value is whole.
  expect_cases<Account>({
      {account, "ok"},
      {R"(["a","n","t","RUB",5,"#000000"])", "ok"},
      {R"({"id":"a","balance":1})",
       "unknown field `balance`, expected one of `id`, `name`, `type`, `currency`, `opening`, `color` at line 1 "
       "column 19"},
      {R"({"Name":"x"})",
       "unknown field `Name`, expected one of `id`, `name`, `type`, `currency`, `opening`, `color` at line 1 column 7"},
      {R"({"id":"a","id":"b"})", "duplicate field `id` at line 1 column 14", "missing field `name`"},
      {R"({"opening":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 30"},
      {R"({"opening":1e3})", "invalid type: floating point `1000.0`, expected i64 at line 1 column 14"},
      {R"(["a","n","t","RUB",5])", "invalid length 5, expected struct Account with 6 elements at line 1 column 21"},
      {R"(["a","n","t","RUB",5,"c",1])", "trailing characters at line 1 column 26",
       "invalid length 7, expected 6 elements in sequence"},
      {R"("a")", R"(invalid type: string "a", expected struct Account at line 1 column 3)"},
  });
  expect_cases<Category>({
      {category, "ok"},
      {R"({"id":"c","name":"n","parent":null})", "invalid type: null, expected a string at line 1 column 34"},
      {R"({})", "missing field `id` at line 1 column 2"},
  });
  // Three keys are missing in the second case; the first in record order is named.
  expect_cases<Budget>({
      {budget, "ok"},
      {R"({"id":"b","amount":1})", "missing field `category` at line 1 column 21"},
  });
  // `remind` fails just outside -128 to 127 and `anchor` just above 255. The case without `kind`
  // also lacks `remind`, and the earlier one in record order is named. The 11-element array lacks
  // only `remind`, and the struct's initial -1 does not fill the gap.
  expect_cases<FinancePlan>({
      {plan, "ok"},
      {R"({"remind":-129})", "invalid value: integer `-129`, expected i8 at line 1 column 14"},
      {R"({"remind":128})", "invalid value: integer `128`, expected i8 at line 1 column 13"},
      {R"({"anchor":256})", "invalid value: integer `256`, expected u8 at line 1 column 13"},
      {R"({"auto":1})", "invalid type: integer `1`, expected a boolean at line 1 column 9"},
      {R"({"id":"p","name":"n","account":"a","category":"","amount":1,"due":"","anchor":0,"frequency":"",)"
       R"("auto":false,"paused":false})",
       "missing field `kind` at line 1 column 123"},
      {R"(["p","bill","n","a","c",1,"",0,"month",false,false])",
       "invalid length 11, expected struct Plan with 12 elements at line 1 column 51"},
      {R"({"id":"p","note":""})",
       "unknown field `note`, expected one of `id`, `kind`, `name`, `account`, `category`, `amount`, `due`, "
       "`anchor`, `frequency`, `auto`, `paused`, `remind` at line 1 column 16"},
  });
  // `12.5` is refused because amounts are whole hundredths: 12.50 is written as 1250.
  expect_cases<FinanceEntry>({
      {entry, "ok"},
      {R"({"amount":12.5})", "invalid type: floating point `12.5`, expected i64 at line 1 column 14"},
      {R"({"amount":1,"amount":1})", "duplicate field `amount` at line 1 column 20", "missing field `id`"},
      {R"({"memo":""})",
       "unknown field `memo`, expected one of `id`, `day`, `kind`, `account`, `to`, `amount`, `received`, "
       "`category`, `note`, `plan`, `cycle` at line 1 column 7"},
      {R"(["e","d","income","a","",1,0,"","","p"])",
       "invalid length 10, expected struct Entry with 11 elements at line 1 column 39"},
  });
}

TEST(PersFinance, ContainerFormsAndRoundTrip) {
  // No member has a default, so 7 of 8 array elements fail though only `hidden` is missing. With
  // two entries, reading stops at the first bad one: entry `e` lacks `day` at column 22, and the
  // unknown `x` of the next is not reached.
  expect_cases<Finance>({
      {R"({"accounts":[],"categories":[],"budgets":[],"plans":[],"entries":[],"main":"","day":1,"hidden":false})",
       "ok"},
      {R"({"accounts":[],"categories":[],"budgets":[],"plans":[],"entries":[],"main":"","day":1})",
       "missing field `hidden` at line 1 column 86"},
      {R"({"accounts":[],"categories":[],"budgets":[],"plans":[],"entries":[],"hidden":false})",
       "missing field `main` at line 1 column 83"},
      {R"({"day":300})", "invalid value: integer `300`, expected u8 at line 1 column 10"},
      {R"({"hidden":0})", "invalid type: integer `0`, expected a boolean at line 1 column 11"},
      {R"({"entries":{}})", "invalid type: map, expected a sequence at line 1 column 11"},
      {R"({"entries":[{"id":"e"},{"id":"f","x":1}]})", "missing field `day` at line 1 column 22"},
      {R"({"theme":1})",
       "unknown field `theme`, expected one of `accounts`, `categories`, `budgets`, `plans`, `entries`, `main`, "
       "`day`, `hidden` at line 1 column 8"},
      {R"([[],[],[],[],[],"",0,false])", "ok"},
      {R"([[],[],[],[],[],"",0])", "invalid length 7, expected struct Finance with 8 elements at line 1 column 21"},
      {R"(7)", "invalid type: integer `7`, expected struct Finance at line 1 column 1"},
  });
  const std::string text = std::string(R"({"accounts":[)") + account + R"(],"categories":[)" + category +
                           R"(],"budgets":[)" + budget + R"(],"plans":[)" + plan + R"(],"entries":[)" + entry +
                           R"(],"main":"a","day":1,"hidden":true})";
  // In the second string nested records are sorted too: `budgets` moves ahead of `categories`, and
  // within the account `color` comes first.
  expect_round_trip<Finance>(
      text,
      R"({"accounts":[{"color":"#112233","currency":"RUB","id":"a","name":"Карта","opening":-150000,"type":"карта"}],)"
      R"("budgets":[{"amount":2000000,"category":"","currency":"RUB","id":"b","period":"2025-03"}],)"
      R"("categories":[{"color":"#445566","icon":"cart","id":"c","name":"Еда","parent":""}],"day":1,)"
      R"("entries":[{"account":"a","amount":50000,"category":"c","cycle":"2025-03-05","day":"2025-03-05","id":"e",)"
      R"("kind":"expense","note":"","plan":"p","received":0,"to":""}],"hidden":true,"main":"a",)"
      R"("plans":[{"account":"a","amount":50000,"anchor":5,"auto":true,"category":"c","due":"2025-03-05",)"
      R"("frequency":"month","id":"p","kind":"bill","name":"Связь","paused":false,"remind":-1}]})");
  // Empty and zero values are written like any other.
  expect_round_trip<Finance>(
      R"({"accounts":[],"categories":[],"budgets":[],"plans":[],"entries":[],"main":"","day":0,"hidden":false})",
      R"({"accounts":[],"budgets":[],"categories":[],"day":0,"entries":[],"hidden":false,"main":"","plans":[]})");
}

}  // namespace
}  // namespace sorvik
