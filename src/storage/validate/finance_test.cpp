/*
 * Runs the finance validation on one sound set of records and on copies of it with a small change
 * each, comparing the exact message that comes back. `base` builds the records, `outcome` turns a
 * result into text, and a table of rows pairs each change with its message. As validation stops at
 * the first broken rule, a message also shows which stage answered. A separate test drives the
 * bound on all sums to its edge.
 */
#include "storage/validate/finance.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace sorvik::storage {
namespace {

// Two rouble accounts and a dollar one; a bill, a debt and a goal with entries that settle them.
Finance base() {
  // The rows below address these records by position, for example accounts[0], plans[1] or
  // entries[6], so changing the order here changes what they test.
  Finance f;
  f.main = "rub";
  f.day = 1;
  f.accounts = {{"rub", "Карта", "card", "RUB", 100'000, ""},
                {"cash", "Наличные", "cash", "RUB", -5'000, ""},
                {"usd", "Доллары", "card", "USD", 0, ""}};
  f.categories = {{"food", "Еда", "", "", ""}, {"cafe", "Кафе", "food", "", ""}};
  f.budgets = {{"b1", "food", "RUB", "2025-03", 10'000}};
  // The bill falls due on 2025-04-01, so the March cycle paid by `e2` lies before it and the April
  // cycle does not.
  f.plans = {
      {"bill", "bill", "Связь", "rub", "", 500, "2025-04-01", 1, "month", false, false, 3},
      {"debt", "owe", "Долг", "rub", "", 100, "", 1, "month", false, false, -1},
      {"goal", "goal", "Отпуск", "rub", "", 1'000, "2025-12-31", 1, "year", false, false, -1},
  };
  // The entries leave the debt at 60 of 100 and the goal at 300 of 1,000, which gives the rows
  // room to push either past a limit. `e6` crosses currencies, so its two sums may differ; `e7`
  // stays in roubles and its sums must match.
  f.entries = {
      {"e1", "2025-03-01", "income", "rub", "", 50'000, 0, "", "", "", ""},
      {"e2", "2025-03-02", "expense", "rub", "", 500, 0, "", "", "bill", "2025-03-01"},
      {"e3", "2025-03-03", "borrow", "rub", "", 100, 0, "", "", "debt", ""},
      {"e4", "2025-03-04", "pay", "rub", "", 60, 0, "", "", "debt", ""},
      {"e5", "2025-03-05", "reserve", "rub", "", 300, 0, "", "", "goal", ""},
      {"e6", "2025-03-06", "transfer", "rub", "usd", 9'000, 100, "", "", "", ""},
      {"e7", "2025-03-07", "transfer", "rub", "cash", 1'000, 1'000, "", "", "", ""},
  };
  return f;
}

// Gives "ok" or the error text, so that success and failure can be compared in a single column.
std::string outcome(const Finance& f) {
  auto r = validate_finance(f);
  return r ? std::string("ok") : r.error();
}

// `what` labels a failing row in the output, and `message` is the full expected text or "ok".
struct Row {
  const char* what;
  std::function<void(Finance&)> mutate;
  const char* message;
};

TEST(ValidateFinance, Rules) {
  // Several stages give one message for many causes, so a row proves its own rule only if its
  // change breaks nothing else under the same message.
  const char* accounts = "Проверьте счета и начало финансового месяца";
  const char* categories = "Проверьте категории финансов";
  const char* budgets = "Проверьте лимиты бюджета";
  const char* plans = "Проверьте подписки, долги и цели";
  const char* entries = "Проверьте финансовые операции";
  const char* transfer = "Проверьте перевод между счетами";
  const char* by_plan = "Проверьте операцию по плану";
  const char* balance = "Проверьте остаток по долгу или цели";
  const Row rows[] = {
      {"the base", [](Finance&) {}, "ok"},
      {"day 28", [](Finance& f) { f.day = 28; }, "ok"},
      {"day 29", [](Finance& f) { f.day = 29; }, accounts},
      {"day 0", [](Finance& f) { f.day = 0; }, accounts},
      {"main names no account", [](Finance& f) { f.main = "eur"; }, accounts},
      {"no accounts at all",
       [](Finance& f) {
         // A fresh Finance has no records at all. The day is made valid again so that it cannot be
         // the reason for the refusal.
         f = Finance{};
         f.day = 1;
       },
       accounts},
      {"account ids repeat", [](Finance& f) { f.accounts[2].id = "rub"; }, accounts},
      {"account name blank", [](Finance& f) { f.accounts[0].name = " "; }, accounts},
      {"currency in small letters", [](Finance& f) { f.accounts[0].currency = "rub"; }, accounts},
      {"currency of two letters", [](Finance& f) { f.accounts[0].currency = "RU"; }, accounts},
      {"opening 999,999,999,999", [](Finance& f) { f.accounts[0].opening = 999'999'999'999; }, "ok"},
      {"opening -999,999,999,999", [](Finance& f) { f.accounts[0].opening = -999'999'999'999; }, "ok"},
      {"opening 10^12", [](Finance& f) { f.accounts[0].opening = 1'000'000'000'000; }, accounts},
      {"category ids repeat", [](Finance& f) { f.categories[1].id = "food"; }, categories},
      {"category name blank", [](Finance& f) { f.categories[0].name = ""; }, categories},
      {"category parent missing", [](Finance& f) { f.categories[1].parent = "drink"; }, categories},
      {"category its own parent", [](Finance& f) { f.categories[0].parent = "food"; }, categories},
      {"three levels",
       [](Finance& f) {
         // "cafe" already lies under "food", so this would be a third level.
         f.categories.push_back({"espresso", "Эспрессо", "cafe", "", ""});
       },
       categories},
      {"budget amount 0", [](Finance& f) { f.budgets[0].amount = 0; }, budgets},
      {"budget amount 10^12", [](Finance& f) { f.budgets[0].amount = 1'000'000'000'000; }, budgets},
      {"two budgets alike",
       [](Finance& f) {
         // The id and the amount are new; category, currency and period match `b1`, and that alone
         // makes it a repeat.
         f.budgets.push_back({"b2", "food", "RUB", "2025-03", 1});
       },
       budgets},
      {"two budgets of other periods",
       [](Finance& f) {
         // Another month gives another key, so the same category and currency may have a second
         // budget.
         f.budgets.push_back({"b2", "food", "RUB", "2025-04", 1});
       },
       "ok"},
      {"budget ids repeat",
       [](Finance& f) {
         // The empty period makes the key new, which leaves the repeated id as the only fault.
         f.budgets.push_back({"b1", "food", "RUB", "", 1});
       },
       budgets},
      {"budget period month 13", [](Finance& f) { f.budgets[0].period = "2025-13"; }, budgets},
      {"budget period 1899", [](Finance& f) { f.budgets[0].period = "1899-12"; }, budgets},
      {"budget period with a day", [](Finance& f) { f.budgets[0].period = "2025-03-01"; }, budgets},
      {"budget category missing", [](Finance& f) { f.budgets[0].category = "drink"; }, budgets},
      {"budget for all expenses", [](Finance& f) { f.budgets[0].category = ""; }, "ok"},
      {"plan ids repeat", [](Finance& f) { f.plans[1].id = "bill"; }, plans},
      {"bill without due", [](Finance& f) { f.plans[0].due = ""; }, plans},
      {"debt without due", [](Finance& f) { f.plans[1].due = ""; }, "ok"},
      {"due in 9999", [](Finance& f) { f.plans[2].due = "9999-01-01"; }, plans},
      {"plan of a missing account", [](Finance& f) { f.plans[0].account = "eur"; }, plans},
      {"plan kind loan", [](Finance& f) { f.plans[0].kind = "loan"; }, plans},
      {"plan frequency day", [](Finance& f) { f.plans[0].frequency = "day"; }, plans},
      {"plan anchor 32", [](Finance& f) { f.plans[0].anchor = 32; }, plans},
      {"plan remind 31", [](Finance& f) { f.plans[0].remind = 31; }, plans},
      {"plan remind -2", [](Finance& f) { f.plans[0].remind = -2; }, plans},
      {"entry ids repeat", [](Finance& f) { f.entries[1].id = "e1"; }, entries},
      {"entry amount 0", [](Finance& f) { f.entries[0].amount = 0; }, entries},
      {"entry on a missing account", [](Finance& f) { f.entries[0].account = "eur"; }, entries},
      {"entry day 9999", [](Finance& f) { f.entries[0].day = "9999-01-01"; }, entries},
      {"entry category missing", [](Finance& f) { f.entries[0].category = "drink"; }, entries},
      {"transfer in one currency, amounts differ", [](Finance& f) { f.entries[6].received = 999; }, transfer},
      {"transfer between currencies", [](Finance& f) { f.entries[5].received = 1; }, "ok"},
      {"transfer to itself", [](Finance& f) { f.entries[6].to = "rub"; }, transfer},
      {"transfer to a missing account", [](Finance& f) { f.entries[6].to = "eur"; }, transfer},
      {"transfer receiving 0", [](Finance& f) { f.entries[5].received = 0; }, transfer},
      {"expense with a receiving account", [](Finance& f) { f.entries[1].to = "cash"; }, "Лишний счёт зачисления"},
      {"income with a received sum", [](Finance& f) { f.entries[0].received = 1; }, "Лишний счёт зачисления"},
      {"pay on a goal", [](Finance& f) { f.entries[3].plan = "goal"; }, by_plan},
      {"plan missing", [](Finance& f) { f.entries[3].plan = "loan"; }, "Не найден план операции"},
      {"plan of another account", [](Finance& f) { f.entries[3].account = "cash"; }, "Не найден план операции"},
      {"expense with no plan",
       [](Finance& f) {
         // Income, refund, expense and transfer may stand without a plan; the next row shows that
         // "pay" may not.
         f.entries.push_back({"x", "2025-03-09", "expense", "rub", "", 1, 0, "", "", "", ""});
       },
       "ok"},
      {"pay with no plan",
       [](Finance& f) {
         f.entries.push_back({"x", "2025-03-09", "pay", "rub", "", 1, 0, "", "", "", ""});
       },
       "Нет связанного плана"},
      {"unknown kind with no plan", [](Finance& f) { f.entries[0].kind = "gift"; }, "Нет связанного плана"},
      {"bill paid twice for one cycle",
       [](Finance& f) {
         // The cycle is early enough for the bill, and the id is new, so it is the payment already
         // made by `e2` that rules this one out.
         f.entries.push_back({"x", "2025-03-09", "expense", "rub", "", 500, 0, "", "", "bill", "2025-03-01"});
       },
       by_plan},
      {"bill paid for its due cycle", [](Finance& f) { f.entries[1].cycle = "2025-04-01"; }, by_plan},
      {"paused bill paid for its due cycle",
       [](Finance& f) {
         // The same cycle is refused in an earlier row; pausing the bill lifts the need to lie
         // before the due date.
         f.entries[1].cycle = "2025-04-01";
         f.plans[0].paused = true;
       },
       "ok"},
      {"bill payment without a cycle", [](Finance& f) { f.entries[1].cycle = ""; }, by_plan},
      {"income on a bill", [](Finance& f) { f.entries[1].kind = "income"; }, by_plan},
      {"debt of 100 paid 60 and 50",
       [](Finance& f) {
         // Either payment is fine alone, but 60 + 50 = 110 is more than the 100 of the plan.
         f.entries.push_back({"x", "2025-03-09", "pay", "rub", "", 50, 0, "", "", "debt", ""});
       },
       balance},
      {"goal reserve 300, release 400",
       [](Finance& f) {
         // 300 - 400 leaves -100, and a final balance may not be negative.
         f.entries.push_back({"x", "2025-03-09", "release", "rub", "", 400, 0, "", "", "goal", ""});
       },
       balance},
      {"goal below zero on the way only",
       [](Finance& f) {
         // Placed first, the release takes the balance to -200 before the reserve of 300 brings it
         // to 100. This passes because balances are judged after the last entry.
         f.entries.insert(f.entries.begin(), {"x", "2025-03-01", "release", "rub", "", 200, 0, "", "", "goal", ""});
       },
       "ok"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Every row starts from a new base, so changes never add up from row to row.
    Finance f = base();
    row.mutate(f);
    EXPECT_EQ(outcome(f), row.message);
  }
}

// The bound counts every opening and every sum, and speaks at the first entry that crosses it.
TEST(ValidateFinance, SumsStayBelowTwoToTheFiftyThird) {
  Finance f = base();
  // Without the base entries, the openings and the transfers added here are the only sums in the
  // total.
  f.entries.clear();
  // The two openings have opposite signs and would cancel if added as they are; by magnitude they
  // give 1,999,999,999,998.
  f.accounts[0].opening = -999'999'999'999;
  f.accounts[1].opening = 999'999'999'999;
  std::uint64_t total = 2 * 999'999'999'999ULL;
  int n = 0;
  // Mirrors the validator's total: every transfer adds twice 999,999,999,999. The openings use one
  // such step and 4,503 steps fit below the bound, so the loop adds 4,502 transfers and leaves no
  // room for another.
  while (total + 2 * 999'999'999'999ULL <= 9'007'199'254'740'991ULL) {
    f.entries.push_back({"e" + std::to_string(n++), "2025-03-01", "transfer", "rub", "usd", 999'999'999'999,
                         999'999'999'999, "", "", "", ""});
    total += 2 * 999'999'999'999ULL;
  }
  EXPECT_EQ(outcome(f), "ok");
  f.entries.push_back(f.entries.back());
  // A repeated id would be refused with another message before the sums are looked at.
  f.entries.back().id = "last";
  // Its amount of 0 would give the message for bad entries if validation got this far.
  f.entries.push_back({"after", "2025-03-01", "income", "rub", "", 0, 0, "", "", "", ""});
  EXPECT_EQ(outcome(f), "Слишком большие суммы");  // before the bad `after` is reached
}

}  // namespace
}  // namespace sorvik::storage
