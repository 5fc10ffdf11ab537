// What the finance page shows: currencies, available money, filtered entries, category groups,
// limits and plan lists. Pure functions over the finance record.
import {
  ENTRY_KINDS,
  PLAN_KINDS,
  accountOf,
  balance,
  categoryPath,
  entriesBetween,
  inCategory,
  movesUpTo,
  planProgress,
  reservedOn,
  spent,
} from "./finance.js";

const collator = new Intl.Collator("ru");

export function pageCurrencies(finance) {
  const seen = new Set();
  for (const a of finance.accounts) seen.add(a.currency);
  for (const b of finance.budgets) seen.add(b.currency);
  return [...seen];
}

export function reportCurrency(finance, choice) {
  if (choice && pageCurrencies(finance).includes(choice)) return choice;
  try {
    return accountOf(finance).currency;
  } catch {
    return finance.accounts[0]?.currency ?? "RUB";
  }
}

export const accountsIn = (finance, currency) => finance.accounts.filter((a) => a.currency === currency);

// The main account when it has the currency, else the first account of the currency, else the main one.
export function defaultAccount(finance, currency) {
  const main = finance.accounts.find((a) => a.id === finance.main);
  if (main?.currency === currency) return main.id;
  return accountsIn(finance, currency)[0]?.id ?? finance.main;
}

// Balances and reserves up to the day, from the entry index.
export function accountTotals(finance, day) {
  const totals = new Map(finance.accounts.map((a) => [a.id, { balance: a.opening, reserved: 0 }]));
  for (const [id, move] of movesUpTo(finance.entries, day)) {
    const total = totals.get(id);
    if (!total) continue;
    total.balance += move.balance;
    total.reserved += move.reserved;
  }
  return totals;
}

export function availableMoney(finance, currency, day, totals = accountTotals(finance, day)) {
  let balances = 0;
  let reserved = 0;
  for (const a of accountsIn(finance, currency)) {
    balances += totals.get(a.id)?.balance ?? balance(finance, a, day);
    reserved += totals.get(a.id)?.reserved ?? reservedOn(finance, a, day);
  }
  return { available: balances - reserved, balances, reserved };
}

// Newest day first; entries of one day keep their stored order.
export function newestFirst(entries) {
  return entries
    .map((e, i) => [e, i])
    .sort((a, b) => (a[0].day < b[0].day ? 1 : a[0].day > b[0].day ? -1 : a[1] - b[1]))
    .map(([e]) => e);
}

// The entries of the list: period, currency, account, kind, category and text, newest first.
export function listEntries(finance, filter) {
  const { query = "", anyDates, fromDay, toDay, period, currency, account, kind, category, text = "" } = filter;
  const q = query.trim();
  const accounts = new Map(finance.accounts.map((a) => [a.id, a]));
  const needle = (q || text).trim().toLowerCase();
  const out = [];
  const month = !q && !anyDates;
  for (const e of month ? entriesBetween(finance.entries, period.from, period.to) : finance.entries) {
    if (!q) {
      if (anyDates) {
        if ((fromDay && e.day < fromDay) || (toDay && e.day > toDay)) continue;
      } else if (e.day < period.from || e.day > period.to) continue;
      if (accounts.get(e.account)?.currency !== currency && accounts.get(e.to)?.currency !== currency) continue;
    }
    if (account && e.account !== account && e.to !== account) continue;
    if (kind && e.kind !== kind) continue;
    if (category === "~none" ? e.category : category && !inCategory(finance, e, category)) continue;
    if (needle) {
      const haystack = [
        e.note,
        ENTRY_KINDS[e.kind]?.name ?? "",
        e.category ? categoryPath(finance, e.category) : "",
        accounts.get(e.account)?.name ?? "",
        accounts.get(e.to)?.name ?? "",
        e.day,
      ]
        .join(" ")
        .toLowerCase();
      if (!haystack.includes(needle)) continue;
    }
    out.push(e);
  }
  return newestFirst(out);
}

// The newest entries of the period whose account or target has the currency.
export function recentEntries(finance, period, currency, count) {
  const accounts = new Map(finance.accounts.map((a) => [a.id, a]));
  const shown = entriesBetween(finance.entries, period.from, period.to).filter(
    (e) => accounts.get(e.account)?.currency === currency || accounts.get(e.to)?.currency === currency,
  );
  return newestFirst(shown).slice(0, count);
}

// Spending of the period grouped by top-level category (no category is its own group), largest first.
export function categoryGroups(finance, entries) {
  const parents = new Map(finance.categories.map((c) => [c.id, c.parent || c.id]));
  const sums = new Map();
  for (const e of entries) {
    const s = spent(e);
    if (!s) continue;
    const group = e.category ? (parents.get(e.category) ?? e.category) : "";
    sums.set(group, (sums.get(group) ?? 0) + s);
  }
  const groups = [...sums].map(([id, sum]) => ({ id, sum })).sort((a, b) => b.sum - a.sum);
  const total = groups.reduce((t, g) => t + (g.sum > 0 ? g.sum : 0), 0);
  return { groups, total, negative: groups.some((g) => g.sum < 0) };
}

// The ring's segments as cumulative percentages of the total, positive groups only.
export function ringSegments(groups, total) {
  let start = 0;
  return groups
    .filter((g) => g.sum > 0)
    .map((g) => {
      const end = start + (100 * g.sum) / total;
      const segment = { id: g.id, from: start, to: end };
      start = end;
      return segment;
    });
}

export function sortedLimits(limits) {
  return [...limits].sort((a, b) => {
    if (!a.category !== !b.category) return a.category ? 1 : -1;
    return b.used / b.amount - a.used / a.amount;
  });
}

// Permanent limits of the currency that a limit of this month replaces.
export function replacedLimits(finance, currency, month) {
  const monthly = finance.budgets.filter((b) => b.currency === currency && b.period === month);
  return finance.budgets.filter(
    (b) => b.currency === currency && !b.period && monthly.some((m) => m.category === b.category),
  );
}

export function meter(value, max) {
  const percent = max > 0 ? Math.min(100, Math.max(0, (100 * value) / max)) : value > 0 ? 100 : 0;
  const tone = value > max ? "finNeg" : value >= 0.85 * max ? "gold" : "finPos";
  return { percent, tone };
}

const TAB_KINDS = { Подписки: ["bill"], Цели: ["goal"], Долги: ["owe", "lent"] };

export function planList(finance, tab, archived) {
  const kinds = TAB_KINDS[tab] ?? [];
  return finance.plans
    .filter((p) => kinds.includes(p.kind) && !!p.paused === !!archived)
    .map((p, i) => [p, i])
    .sort((a, b) => {
      const da = a[0].due;
      const db = b[0].due;
      if (!da !== !db) return da ? -1 : 1;
      return da < db ? -1 : da > db ? 1 : a[1] - b[1];
    })
    .map(([p]) => p);
}

export const activeBills = (finance) => planList(finance, "Подписки", false);

export function categoriesByPath(finance) {
  return finance.categories
    .map((c) => ({ category: c, path: categoryPath(finance, c.id) }))
    .sort((a, b) => collator.compare(a.path, b.path));
}

export function planRemaining(finance, plan, day) {
  const progress = planProgress(finance, plan, day);
  return { progress, remaining: plan.amount - progress };
}

export const planKindName = (kind) => PLAN_KINDS[kind]?.name ?? "";
