import { describe, expect, test } from "vitest";
import {
  amountText,
  balance,
  entriesBetween,
  entryIndex,
  entryIndexInSlices,
  categoryPath,
  financeDayText,
  financeMonth,
  inCategory,
  isFinanceDay,
  moneyText,
  parseAmount,
  periodSummary,
  planProgress,
  reservedOn,
  shiftMonths,
  upsert,
} from "./finance.js";
import { deepFreeze, financeHistory, financeSample } from "./testkit.js";

const TWO = "Введите сумму с точностью до двух знаков после запятой.";
const POSITIVE = "Проверьте сумму. Для операции она должна быть больше нуля.";

describe("amounts", () => {
  test.each([
    ["\u22121 234,5", true, -123450],
    ["1 234,5", false, 123450],
    ["12", false, 1200],
    ["0,05", false, 5],
    ["-0", true, 0],
    ["9999999999,99", false, 999999999999],
    [" 7.1 ", false, 710],
  ])("parseAmount(%j) = %i", (text, allow, kopecks) => expect(parseAmount(text, allow)).toBe(kopecks));

  test.each([
    ["\u22121 234,5", false, POSITIVE],
    ["0", false, POSITIVE],
    ["12,345", false, TWO],
    ["12345678901", false, TWO],
    ["1,2,3", false, TWO],
    ["abc", true, TWO],
    ["", false, TWO],
  ])("parseAmount(%j) fails", (text, allow, message) => expect(() => parseAmount(text, allow)).toThrow(message));

  test.each([
    [150000, "1500"],
    [150050, "1500,50"],
    [5, "0,05"],
    [-123450, "-1234,50"],
    [0, "0"],
  ])("amountText(%i) = %s", (kopecks, text) => expect(amountText(kopecks)).toBe(text));

  test("moneyText", () => {
    expect(moneyText(150050, "RUB")).toBe("1\u00a0500,5\u00a0₽");
    expect(moneyText(100, "USD", true)).toBe("••••");
  });
});

describe("months and days", () => {
  test.each([
    ["2025-03-05", 10, 0, { from: "2025-02-10", to: "2025-03-09" }],
    ["2025-03-10", 10, 0, { from: "2025-03-10", to: "2025-04-09" }],
    ["2025-03-05", 1, 0, { from: "2025-03-01", to: "2025-03-31" }],
    ["2025-01-20", 28, -1, { from: "2024-11-28", to: "2024-12-27" }],
    ["2024-12-31", 5, 1, { from: "2025-01-05", to: "2025-02-04" }],
  ])("financeMonth(%s, %i, %i)", (day, start, offset, expected) =>
    expect(financeMonth(day, start, offset)).toEqual(expected),
  );

  test.each([
    ["2025-01-31", 1, 31, "2025-02-28"],
    ["2025-02-28", 1, 31, "2025-03-31"],
    ["2024-02-29", 12, 29, "2025-02-28"],
    ["2025-03-15", -3, undefined, "2024-12-15"],
  ])("shiftMonths(%s, %i, %s)", (day, n, anchor, expected) => expect(shiftMonths(day, n, anchor)).toBe(expected));

  test("finance days", () => {
    expect([
      isFinanceDay("1900-01-01"),
      isFinanceDay("1899-12-31"),
      isFinanceDay("9998-12-31"),
      isFinanceDay("9999-01-01"),
    ]).toEqual([true, false, true, false]);
    expect(financeDayText("2025-03-05")).toMatch(/^5 мар/);
    expect(financeDayText("2025-03-05", true)).toContain("2025");
  });
});

describe("balances and summaries", () => {
  const f = deepFreeze(financeSample());
  test("balance, reserves, plan progress and category paths", () => {
    expect(balance(f, "card", "2025-03-31")).toBe(100000 - 5000 - 30000 + 1000);
    expect(balance(f, f.accounts[2], "2025-03-31")).toBe(300);
    expect(balance(f, "card", "2025-03-03")).toBe(95000);
    expect(reservedOn(f, "card", "2025-03-31")).toBe(40000);
    expect(planProgress(f, f.plans[0], "2025-03-31")).toBe(40000);
    expect(categoryPath(f, "sub")).toBe("Кафе / Кофейни");
    expect(categoryPath(f, "zzz")).toBe("Без категории");
    expect(inCategory(f, f.entries[0], "cat1")).toBe(true);
    expect(inCategory(f, f.entries[0], "cat0")).toBe(false);
  });

  test("periodSummary: income, spending net of refunds, a monthly budget replacing the standing one", () => {
    const s = periodSummary(f, "RUB", "2025-03-15");
    expect([s.from, s.to, s.income, s.expense, s.net]).toEqual(["2025-03-01", "2025-03-31", 20000, 4000, 16000]);
    expect(s.limits.map((l) => [l.id, l.used])).toEqual([
      ["b2", 4000],
      ["b3", 4000],
    ]);
    expect(periodSummary(f, "RUB", "2025-04-15").limits.map((l) => l.id)).toEqual(["b1", "b3"]);
  });

  test("upsert replaces by id or puts the record first", () => {
    const list = deepFreeze([{ id: "a" }, { id: "b" }]);
    expect(upsert(list, list[1])).toBe(list);
    expect(upsert(list, { id: "b", x: 1 })).toEqual([{ id: "a" }, { id: "b", x: 1 }]);
    expect(upsert(list, { id: "c" }).map((r) => r.id)).toEqual(["c", "a", "b"]);
  });
});

describe("the entry index", () => {
  const f = deepFreeze(financeHistory());
  const walked = (from, to) => f.entries.filter((e) => e.day >= from && e.day <= to);

  test.each([
    ["one calendar month", "2025-02-01", "2025-02-28"],
    ["a financial month over two calendar months", "2025-01-10", "2025-02-09"],
    ["one day", "2025-03-11", "2025-03-11"],
    ["three months across a year's end", "2024-12-15", "2025-02-15"],
    ["before every entry", "2024-01-01", "2024-06-30"],
  ])("entriesBetween over %s keeps the stored order of a full walk", (_, from, to) => {
    expect(entriesBetween(f.entries, from, to)).toEqual(walked(from, to));
  });

  test.each([1, 10, 28])("periodSummary with the month starting on the %i matches a full walk", (start) => {
    const g = { ...f, day: start };
    for (const offset of [0, -1, -3]) {
      const s = periodSummary(g, "RUB", "2025-03-15", offset);
      const rub = new Set(["cash", "card"]);
      expect(s.entries).toEqual(walked(s.from, s.to).filter((e) => rub.has(e.account)));
      expect(s.income).toBe(s.entries.filter((e) => e.kind === "income").reduce((t, e) => t + e.amount, 0));
    }
  });

  test("built once per entries list and rebuilt for a changed list", () => {
    expect(entryIndex(f.entries)).toBe(entryIndex(f.entries));
    const added = { ...f.entries[0], id: "new", day: "2025-03-12", kind: "income", account: "cash", amount: 777 };
    const g = { ...f, entries: upsert(f.entries, added) };
    expect(periodSummary(g, "RUB", "2025-03-15").income - periodSummary(f, "RUB", "2025-03-15").income).toBe(777);
  });

  test("built ahead in slices: the same months, and the page then reuses it", async () => {
    const entries = [...f.entries];
    let pauses = 0;
    const ahead = await entryIndexInSlices(entries, async () => (pauses += 1), 50);
    expect(pauses).toBe(Math.ceil(entries.length / 50));
    expect(entryIndex(entries)).toBe(ahead);
    const fresh = entryIndex([...entries]);
    expect(ahead.keys).toEqual(fresh.keys);
    expect([...ahead.months]).toEqual([...fresh.months]);
  });

  test("a slice build that finds the page's index finished meanwhile gives that one", async () => {
    const entries = [...f.entries];
    let built;
    const ahead = await entryIndexInSlices(entries, async () => (built ??= entryIndex(entries)), 50);
    expect(ahead).toBe(built);
  });
});
