// Personal finance: accounts, categories, budgets, plans, money operations and the settings of
// the finance views. Every key is required and always written. Money is in hundredths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "json/record.hpp"

namespace sorvik {

// In the array form an account is its six values in this order: `["a","n","t","RUB",5,"#000000"]`
// has an `opening` of 5, that is 0.05.
struct Account {
  std::string id;
  std::string name;
  std::string type;  // the front-end's display word
  std::string currency;
  // Signed, so an account can start below zero: -150000 is -1500.00.
  std::int64_t opening = 0;
  std::string color;
  bool operator==(const Account&) const = default;
};

// A top-level category still carries the `parent` key with an empty string; null is refused, as
// the member is a plain string.
struct Category {
  std::string id;
  std::string name;
  std::string parent;  // empty at the top level
  std::string color;
  std::string icon;
  bool operator==(const Category&) const = default;
};

// Empty strings stand for the wide meaning, but their keys must still be present in JSON. With
// `category` empty, a month in `period` and `amount` 2000000, the budget is 20000.00 for all
// expenses of that month.
struct Budget {
  std::string id;
  std::string category;  // empty: all expenses
  std::string currency;
  std::string period;  // empty: every month; else YYYY-MM
  std::int64_t amount = 0;
  bool operator==(const Budget&) const = default;
};

// A bill, debt, loan or goal; its messages say "struct Plan", like the habit plan's.
struct FinancePlan {
  std::string id;
  // A plain string, so the type does not hold it to these four words.
  std::string kind;  // bill, owe, lent, goal
  std::string name;
  std::string account;
  std::string category;
  std::int64_t amount = 0;
  std::string due;
  // The type holds it to 0 through 255; 256 fails on reading with an error that expects u8.
  std::uint8_t anchor = 0;  // day of the month
  std::string frequency;
  // The underscore keeps clear of the C++ keyword; the JSON key is `auto`.
  bool auto_ = false;
  bool paused = false;
  // Signed for the sake of -1; reading takes -128 to 127. The initial value serves plans made in
  // code, since JSON without `remind` is an error.
  std::int8_t remind = -1;  // days before `due`; -1 for none
  bool operator==(const FinancePlan&) const = default;
};

// A money operation; its messages say "struct Entry", like the notes entry's.
struct FinanceEntry {
  std::string id;
  std::string day;
  std::string kind;
  std::string account;
  std::string to;  // the receiving account of a transfer
  std::int64_t amount = 0;
  // Kept apart from `amount` because the two accounts may have different currencies. An expense
  // has no receiving account: 500.00 spent is `amount` 50000, `to` empty and `received` 0.
  std::int64_t received = 0;  // credited to `to`, in its currency
  std::string category;
  std::string note;
  std::string plan;
  std::string cycle;  // the bill period that a payment settles
  bool operator==(const FinanceEntry&) const = default;
};

// The lists refer to one another by id text: an entry names its account, category and plan that
// way. Nothing in these declarations checks that an id exists, so code that follows one has to
// expect no match.
struct Finance {
  std::vector<Account> accounts;
  std::vector<Category> categories;
  std::vector<Budget> budgets;
  std::vector<FinancePlan> plans;
  std::vector<FinanceEntry> entries;
  std::string main;      // the main account's id
  // The key is required in JSON, so 1 is just the start value of a `Finance` made in code; 0 is
  // accepted on reading.
  std::uint8_t day = 1;  // first day of the finance month
  bool hidden = false;
  bool operator==(const Finance&) const = default;
};

}  // namespace sorvik

// The field order fixes the order of written text, the positions of the array form, the list in
// unknown-field messages and which missing key is named first. Moving a field changes how arrays
// are read, though objects still read the same. No field has `or_default()`, which makes all six
// required, and `Unknown::refuse` turns a key such as `balance` into an error.
template <>
inline constexpr auto sorvik::json::record<sorvik::Account> =
    sorvik::json::Record{"Account",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("id", &sorvik::Account::id),
                         sorvik::json::field("name", &sorvik::Account::name),
                         sorvik::json::field("type", &sorvik::Account::type),
                         sorvik::json::field("currency", &sorvik::Account::currency),
                         sorvik::json::field("opening", &sorvik::Account::opening),
                         sorvik::json::field("color", &sorvik::Account::color)};

template <>
inline constexpr auto sorvik::json::record<sorvik::Category> =
    sorvik::json::Record{"Category",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("id", &sorvik::Category::id),
                         sorvik::json::field("name", &sorvik::Category::name),
                         sorvik::json::field("parent", &sorvik::Category::parent),
                         sorvik::json::field("color", &sorvik::Category::color),
                         sorvik::json::field("icon", &sorvik::Category::icon)};

template <>
inline constexpr auto sorvik::json::record<sorvik::Budget> =
    sorvik::json::Record{"Budget",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("id", &sorvik::Budget::id),
                         sorvik::json::field("category", &sorvik::Budget::category),
                         sorvik::json::field("currency", &sorvik::Budget::currency),
                         sorvik::json::field("period", &sorvik::Budget::period),
                         sorvik::json::field("amount", &sorvik::Budget::amount)};

// Messages show the name given here, as in `expected struct Plan with 12 elements`, not the C++
// type. `remind` comes last and has no default, so an array of 11 elements is refused.
template <>
inline constexpr auto sorvik::json::record<sorvik::FinancePlan> =
    sorvik::json::Record{"Plan",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("id", &sorvik::FinancePlan::id),
                         sorvik::json::field("kind", &sorvik::FinancePlan::kind),
                         sorvik::json::field("name", &sorvik::FinancePlan::name),
                         sorvik::json::field("account", &sorvik::FinancePlan::account),
                         sorvik::json::field("category", &sorvik::FinancePlan::category),
                         sorvik::json::field("amount", &sorvik::FinancePlan::amount),
                         sorvik::json::field("due", &sorvik::FinancePlan::due),
                         sorvik::json::field("anchor", &sorvik::FinancePlan::anchor),
                         sorvik::json::field("frequency", &sorvik::FinancePlan::frequency),
                         sorvik::json::field("auto", &sorvik::FinancePlan::auto_),
                         sorvik::json::field("paused", &sorvik::FinancePlan::paused),
                         sorvik::json::field("remind", &sorvik::FinancePlan::remind)};

// A field added here makes stored entries without it unreadable, unless it gets `or_default()`.
template <>
inline constexpr auto sorvik::json::record<sorvik::FinanceEntry> =
    sorvik::json::Record{"Entry",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("id", &sorvik::FinanceEntry::id),
                         sorvik::json::field("day", &sorvik::FinanceEntry::day),
                         sorvik::json::field("kind", &sorvik::FinanceEntry::kind),
                         sorvik::json::field("account", &sorvik::FinanceEntry::account),
                         sorvik::json::field("to", &sorvik::FinanceEntry::to),
                         sorvik::json::field("amount", &sorvik::FinanceEntry::amount),
                         sorvik::json::field("received", &sorvik::FinanceEntry::received),
                         sorvik::json::field("category", &sorvik::FinanceEntry::category),
                         sorvik::json::field("note", &sorvik::FinanceEntry::note),
                         sorvik::json::field("plan", &sorvik::FinanceEntry::plan),
                         sorvik::json::field("cycle", &sorvik::FinanceEntry::cycle)};

// The member records are described above this one, since an explicit specialization has to be
// declared before a use would instantiate the general template.
template <>
inline constexpr auto sorvik::json::record<sorvik::Finance> =
    sorvik::json::Record{"Finance",
                         sorvik::json::Unknown::refuse,
                         sorvik::json::field("accounts", &sorvik::Finance::accounts),
                         sorvik::json::field("categories", &sorvik::Finance::categories),
                         sorvik::json::field("budgets", &sorvik::Finance::budgets),
                         sorvik::json::field("plans", &sorvik::Finance::plans),
                         sorvik::json::field("entries", &sorvik::Finance::entries),
                         sorvik::json::field("main", &sorvik::Finance::main),
                         sorvik::json::field("day", &sorvik::Finance::day),
                         sorvik::json::field("hidden", &sorvik::Finance::hidden)};

// Compiled once, in finance.cpp.
template <>
struct sorvik::json::Codec<sorvik::Finance> : sorvik::json::Compiled<sorvik::Finance> {};
// Keeps files that include this header from instantiating the codec themselves; they link to the
// one in finance.cpp. It covers `Finance` only: `Account` and the other member records have no
// such line.
extern template struct sorvik::json::Compiled<sorvik::Finance>;
