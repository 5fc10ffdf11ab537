/*
 * Validates the finance records in stages, each resting on the ones before: accounts and
 * categories are indexed first, then budgets and plans are checked against them, then entries
 * against all of these. The first broken rule ends the run with its message. While entries are
 * read, two running results build up, a total of all sums and a balance per plan; the balances are
 * judged only once the last entry is in.
 */
#include "storage/validate/finance.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "storage/validate/checks.hpp"

namespace sorvik::storage {
namespace {

using Ids = std::unordered_set<std::string_view>;

constexpr std::int64_t kMaxAmount = 999'999'999'999;
constexpr std::uint64_t kMaxTotal = 9'007'199'254'740'991;  // 2^53 - 1: still exact in the page's numbers

sorvik::unexpected<std::string> fail(const char* message) { return sorvik::unexpected(std::string(message)); }

bool currency_code(std::string_view c) {
  if (c.size() != 3) return false;
  for (char ch : c)
    if (ch < 'A' || ch > 'Z') return false;
  return true;
}

bool amount(std::int64_t v) { return v >= 1 && v <= kMaxAmount; }
bool opening(std::int64_t v) { return v >= -kMaxAmount && v <= kMaxAmount; }

// Comparing as text is right only after `parse_date` has fixed the width at ten characters, hence
// the order of the tests.
bool date_in_range(std::string_view d) { return parse_date(d) && d >= "1900-01-01" && d <= "9998-12-31"; }

// Subtracting in unsigned arithmetic avoids the overflow that negating the lowest int64 would
// cause: -5 gives 5, and -2^63 gives 2^63.
std::uint64_t magnitude(std::int64_t v) {
  return v < 0 ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

// Sums saturate, so the bound is met however many records there are.
void add(std::uint64_t& total, std::uint64_t v) { total = v > UINT64_MAX - total ? UINT64_MAX : total + v; }

// Keys are views of the ids and values point at the records, so the Finance must outlive the maps
// and stay unchanged meanwhile.
struct Maps {
  std::unordered_map<std::string_view, const Account*> accounts;
  std::unordered_map<std::string_view, const Category*> categories;
  std::unordered_map<std::string_view, const FinancePlan*> plans;
  // An empty id means no category and passes.
  bool category(std::string_view id) const { return id.empty() || categories.contains(id); }
};

Result<void> check_plans(const Finance& f, const Maps& m) {
  for (const FinancePlan& p : f.plans) {
    const std::string& k = p.kind;
    // Only a bill must have a due date; the other kinds may leave it empty, but one that is given
    // must be in range.
    bool ok = non_empty(p.id) && not_blank(p.name) && m.accounts.contains(p.account) && m.category(p.category) &&
              amount(p.amount) && (k == "owe" || k == "bill" || k == "goal" || k == "lent") &&
              (p.frequency == "month" || p.frequency == "week" || p.frequency == "year") && p.anchor >= 1 &&
              p.anchor <= 31 && p.remind >= -1 && p.remind <= 30 &&
              (k == "bill" ? date_in_range(p.due) : p.due.empty() || date_in_range(p.due));
    if (!ok) return fail("Проверьте подписки, долги и цели");
  }
  return {};
}

Result<void> check_plan_balances(const std::unordered_map<std::string_view, std::int64_t>& balances, const Maps& m) {
  // `at` cannot throw here, as a balance is only started for a plan found in the map.
  for (const auto& [id, balance] : balances)
    if (balance < 0 || balance > m.plans.at(id)->amount) return fail("Проверьте остаток по долгу или цели");
  return {};
}

// What an entry of `entry_kind` adds to the balance of a plan of `plan_kind`; none when the two
// do not belong together.
std::optional<std::int64_t> balance_change(std::string_view plan_kind, const FinanceEntry& e) {
  // Zero and none differ: "borrow" on an "owe" plan belongs there but moves nothing, while "pay"
  // on a "goal" is a mismatch. A debt of 100 with a borrow of 100 and a pay of 60 thus ends at 60.
  const std::string& k = e.kind;
  if (plan_kind == "owe") {
    if (k == "pay") return e.amount;
    if (k == "borrow") return 0;
  } else if (plan_kind == "bill") {
    if (k == "expense") return 0;
  } else if (plan_kind == "goal") {
    if (k == "reserve") return e.amount;
    // The caller has already held the amount to 1..kMaxAmount, so the negation cannot overflow.
    if (k == "release") return -e.amount;
  } else if (plan_kind == "lent") {
    if (k == "lend") return 0;
    if (k == "collect") return e.amount;
  }
  return std::nullopt;
}

}  // namespace

Result<void> validate_finance(const Finance& f) {
  Maps m;

  // 1. Accounts and the first day of the finance month.
  {
    bool ok = f.day >= 1 && f.day <= 28 && !f.accounts.empty();
    for (const Account& a : f.accounts) {
      ok = ok && m.accounts.emplace(a.id, &a).second && non_empty(a.id) && not_blank(a.name) &&
           currency_code(a.currency) && opening(a.opening);
    }
    if (!ok || !m.accounts.contains(f.main)) return fail("Проверьте счета и начало финансового месяца");
  }

  // 2. Categories nest at most two levels.
  for (const Category& c : f.categories)
    if (!m.categories.emplace(c.id, &c).second) return fail("Проверьте категории финансов");
  // This needs the map complete, since a parent may stand later in the list than its child. A
  // category that is its own parent fails too, because the parent found then has a parent.
  for (const Category& c : f.categories) {
    bool ok = non_empty(c.id) && not_blank(c.name);
    if (ok && !c.parent.empty()) {
      auto parent = m.categories.find(c.parent);
      ok = parent != m.categories.end() && parent->second->parent.empty();
    }
    if (!ok) return fail("Проверьте категории финансов");
  }

  // 3. Budgets: one per category, currency and period.
  {
    Ids ids;
    std::unordered_set<std::string> keys;
    for (const Budget& b : f.budgets) {
      std::string key;
      // Each part is preceded by its length, as in "4:food3:RUB7:2025-03", so different triples
      // cannot run together into the same key.
      for (const std::string* part : {&b.category, &b.currency, &b.period}) {
        key += std::to_string(part->size());
        key += ':';
        key += *part;
      }
      // Adding "-01" makes a month into a date that can be tested: "2025-13" fails as a month, and
      // "2025-03-01" fails as it becomes too long. An empty period is accepted.
      bool ok = non_empty(b.id) && ids.insert(b.id).second && keys.insert(std::move(key)).second &&
                m.category(b.category) && currency_code(b.currency) && amount(b.amount) &&
                (b.period.empty() || date_in_range(b.period + "-01"));
      if (!ok) return fail("Проверьте лимиты бюджета");
    }
  }

  // 4. Plans.
  for (const FinancePlan& p : f.plans)
    if (!m.plans.emplace(p.id, &p).second) return fail("Проверьте подписки, долги и цели");
  if (auto r = check_plans(f, m); !r) return r;

  // 5. Entries.
  std::uint64_t total = 0;
  // Openings count by magnitude, so a debit and a credit do not cancel out.
  for (const Account& a : f.accounts) add(total, magnitude(a.opening));
  UniqueTexts ids(f.entries.size());
  std::unordered_set<std::string> paid;  // bill plan and cycle
  std::unordered_map<std::string_view, std::int64_t> balances;
  for (const FinanceEntry& e : f.entries) {
    auto account = m.accounts.find(e.account);
    bool ok = non_empty(e.id) && ids.insert(e.id) && date_in_range(e.day) && account != m.accounts.end() &&
              amount(e.amount) && m.category(e.category);
    if (!ok) return fail("Проверьте финансовые операции");

    if (e.kind == "transfer") {
      auto to = m.accounts.find(e.to);
      // Within one currency the sum received must equal the sum sent; between currencies both only
      // have to be valid amounts.
      bool sound = e.to != e.account && to != m.accounts.end() && amount(e.received) &&
                   (to->second->currency != account->second->currency || e.received == e.amount);
      if (!sound) return fail("Проверьте перевод между счетами");
    } else if (!e.to.empty() || e.received != 0) {
      return fail("Лишний счёт зачисления");
    }

    // A transfer counts with both of its sums, so 1,000 sent and 1,000 received add 2,000. Other
    // kinds add nothing here, as their `received` was just required to be 0.
    add(total, magnitude(e.amount));
    add(total, magnitude(e.received));
    if (total > kMaxTotal) return fail("Слишком большие суммы");

    if (!e.plan.empty()) {
      auto plan = m.plans.find(e.plan);
      if (plan == m.plans.end() || plan->second->account != e.account) return fail("Не найден план операции");
      const FinancePlan& p = *plan->second;
      auto change = balance_change(p.kind, e);
      if (change && p.kind == "bill") {
        std::string key = std::to_string(p.id.size()) + ':' + p.id + e.cycle;
        // A bill is paid once per cycle, and for cycles before its due date unless paused. With
        // due 2025-04-01, cycle 2025-03-01 fits and 2025-04-01 fits only while paused.
        bool fits = date_in_range(e.cycle) && (p.paused || e.cycle < p.due) && paid.insert(std::move(key)).second;
        if (!fits) change.reset();
      }
      if (!change) return fail("Проверьте операцию по плану");
      // A new key starts at zero. The sum cannot overflow, because each amount is already in
      // `total`, which was held below 2^53 above.
      balances[p.id] += *change;
    } else if (e.kind != "income" && e.kind != "refund" && e.kind != "expense" && e.kind != "transfer") {
      // Kinds such as "pay" or "reserve" end here when no plan is given, and so does an unknown
      // kind.
      return fail("Нет связанного плана");
    }
  }

  // 6. Only the final balance of each plan counts.
  return check_plan_balances(balances, m);
}

}  // namespace sorvik::storage
