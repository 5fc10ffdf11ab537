import { describe, expect, test } from "vitest";
import { balance, reservedOn } from "./finance.js";
import { accountTotals, listEntries, newestFirst, recentEntries } from "./financeView.js";
import { deepFreeze, financeHistory } from "./testkit.js";

const f = deepFreeze(financeHistory());

describe("totals and lists read from the entry index", () => {
  test.each([
    ["after every entry", "2025-06-01"],
    ["the day of the last entry", "2025-03-20"],
    ["mid-month, with later entries in that month", "2025-02-14"],
    ["the first of a month", "2025-01-01"],
    ["before every entry", "2024-01-01"],
  ])("accountTotals %s agree with balance and reservedOn", (_, day) => {
    const totals = accountTotals(f, day);
    for (const a of f.accounts)
      expect([a.id, totals.get(a.id)]).toEqual([
        a.id,
        { balance: balance(f, a, day), reserved: reservedOn(f, a, day) },
      ]);
  });

  test.each([
    ["RUB", "2025-02-01", "2025-02-28"],
    ["USD", "2025-01-10", "2025-02-09"],
  ])("the month's list in %s from %s to %s is the any-dates list over the same days", (currency, from, to) => {
    const filter = { period: { from, to }, currency, account: "", kind: "", category: "", text: "" };
    const month = listEntries(f, filter);
    expect(month.length).toBeGreaterThan(10);
    expect(month).toEqual(listEntries(f, { ...filter, anyDates: true, fromDay: from, toDay: to }));
    expect(listEntries(f, { ...filter, kind: "transfer", account: "usd" })).toEqual(
      month.filter((e) => e.kind === "transfer" && (e.account === "usd" || e.to === "usd")),
    );
  });

  test("recent entries: the newest of the period on an account or a target of the currency", () => {
    const period = { from: "2025-03-01", to: "2025-03-31" };
    const inPeriod = f.entries.filter((e) => e.day >= period.from && e.day <= period.to);
    const usd = (id) => id === "usd";
    expect(recentEntries(f, period, "USD", 6)).toEqual(
      newestFirst(inPeriod.filter((e) => usd(e.account) || usd(e.to))).slice(0, 6),
    );
    expect(recentEntries(f, { from: "2024-01-01", to: "2024-01-31" }, "RUB", 6)).toEqual([]);
  });
});
