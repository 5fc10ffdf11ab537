import { describe, expect, test } from "vitest";
import {
  amountText,
  balance,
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
import { deepFreeze, financeSample } from "./testkit.js";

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
