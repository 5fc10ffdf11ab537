import { expect, test } from "vitest";
import { defaultFinance } from "./finance.js";
import { validateFinance } from "./financeRules.js";
import { removeRecord, saveAccount, saveCategory, saveEntry, savePlan, withFinance } from "./financeEdits.js";

const TODAY = "2025-03-10";
const withUsd = () => {
  const f = defaultFinance();
  f.accounts.push(
    { id: "card", name: "Карта", type: "Карта", currency: "RUB", opening: 0, color: "#000000" },
    { id: "usd", name: "Доллары", type: "Карта", currency: "USD", opening: 0, color: "#000000" },
  );
  return f;
};
const entryForm = (more) => ({
  kind: "expense",
  account: "cash",
  target: "card",
  amount: "100",
  day: TODAY,
  note: " обед ",
  category: "cat1",
  received: "",
  ...more,
});
const bill = (more) => ({
  name: "Кино",
  account: "cash",
  amount: "399",
  due: "2025-03-31",
  category: "cat6",
  frequency: "month",
  auto: false,
  remind: "1",
  paused: false,
  ...more,
});

test("a new account marked as main becomes main, and is put first", () => {
  const f = saveAccount(defaultFinance(), "new", {
    name: " Вклад ",
    currency: "EUR",
    type: "Накопительный",
    color: "#111111",
    opening: "-5,5",
    main: true,
  });
  expect(f.main).toBe("new");
  expect(f.accounts[0]).toEqual({
    id: "new",
    name: "Вклад",
    currency: "EUR",
    type: "Накопительный",
    color: "#111111",
    opening: -550,
  });
});

test.each([
  [
    "a transfer within one currency credits the amount",
    entryForm({ kind: "transfer", received: "7" }),
    { to: "card", received: 10000, category: "" },
  ],
  [
    "a transfer to another currency credits the received field",
    entryForm({ kind: "transfer", target: "usd", received: "1,5" }),
    { to: "usd", received: 150 },
  ],
  [
    "an expense keeps its category and a trimmed note",
    entryForm(),
    { category: "cat1", note: "обед", to: "", received: 0 },
  ],
])("%s", (_, form, expected) => {
  const f = saveEntry(withUsd(), { id: "e" }, form, TODAY);
  expect(f.entries[0]).toMatchObject({ id: "e", amount: 10000, ...expected });
  expect(validateFinance(f)).toBe(f);
});

test.each([
  ["a transfer without target", entryForm({ kind: "transfer", target: "" }), "Сначала добавьте второй счёт."],
  [
    "a day after today",
    entryForm({ day: "2025-03-11" }),
    "Операции доступны до сегодняшней даты. Для будущих списаний создайте подписку.",
  ],
  ["a bad amount", entryForm({ amount: "0" }), "Проверьте сумму. Для операции она должна быть больше нуля."],
])("an entry with %s fails", (_, form, message) => {
  expect(() => saveEntry(withUsd(), { id: "e" }, form, TODAY)).toThrow(message);
});

test("a category name with ' / ' fails", () => {
  expect(() =>
    saveCategory(defaultFinance(), "c", { name: "Дом / Сад", color: "#000000", parent: "", icon: "tag" }),
  ).toThrow("Сочетание « / » используется для подкатегорий.");
});

test("a bill's anchor follows a changed due day and stays when the day is unchanged", () => {
  const stored = {
    id: "p",
    kind: "bill",
    name: "Кино",
    account: "cash",
    category: "",
    amount: 39900,
    due: "2025-03-31",
    frequency: "month",
    anchor: 31,
    remind: 1,
    paused: false,
    auto: false,
  };
  const base = { ...defaultFinance(), plans: [stored] };
  expect(savePlan(base, "p", "bill", stored, bill(), TODAY).plans[0].anchor).toBe(31);
  expect(savePlan(base, "p", "bill", stored, bill({ due: "2025-04-15" }), TODAY).plans[0].anchor).toBe(15);
  expect(savePlan(defaultFinance(), "n", "goal", undefined, bill({ due: "" }), TODAY).plans[0]).toMatchObject({
    anchor: 1,
    remind: -1,
    category: "",
    auto: false,
  });
});

test("an automatic bill due yesterday saves only when paused", () => {
  const form = bill({ due: "2025-03-09", auto: true });
  expect(() => savePlan(defaultFinance(), "p", "bill", undefined, form, TODAY)).toThrow(
    "Для автозаписи выберите сегодня или следующую дату платежа.",
  );
  expect(savePlan(defaultFinance(), "p", "bill", undefined, { ...form, paused: true }, TODAY).plans[0].paused).toBe(
    true,
  );
});

test("a new debt with the issue box records the money received today", () => {
  const f = savePlan(
    defaultFinance(),
    "d",
    "owe",
    undefined,
    { name: "Другу", account: "cash", amount: "5000", due: "", issue: true },
    TODAY,
  );
  expect(f.entries[0]).toMatchObject({ kind: "borrow", day: TODAY, amount: 500000, plan: "d", note: "Другу" });
  expect(validateFinance(f)).toBe(f);
});

test("deleting a bill keeps its payments as plain expenses; goals with entries stay", () => {
  const ws = { personal: {}, reminders: [] };
  let f = savePlan(defaultFinance(), "p", "bill", undefined, bill({ due: TODAY }), TODAY);
  f = withFinance(ws, f, TODAY).personal.finance;
  const paid = {
    ...f,
    entries: [
      {
        id: "x",
        kind: "expense",
        day: TODAY,
        account: "cash",
        amount: 39900,
        note: "Кино",
        category: "cat6",
        to: "",
        received: 0,
        plan: "p",
        cycle: TODAY,
      },
    ],
    plans: f.plans.map((p) => ({ ...p, due: "2025-04-10" })),
  };
  const removed = removeRecord(paid, "plan", "p");
  expect(removed.plans).toEqual([]);
  expect(removed.entries[0]).toMatchObject({ plan: "", cycle: "", kind: "expense" });
  const goal = {
    ...paid,
    plans: [{ ...paid.plans[0], kind: "goal" }],
    entries: [{ ...paid.entries[0], kind: "reserve" }],
  };
  expect(() => removeRecord(goal, "plan", "p")).toThrow("У плана есть операции. Его можно скрыть, сохранив историю.");
});

test.each([
  ["the last account", { ...defaultFinance() }, "account", "cash", "Нужен хотя бы один счёт."],
  [
    "an account with entries",
    { ...withUsd(), entries: [{ id: "e", kind: "transfer", to: "usd", account: "card" }] },
    "account",
    "usd",
    "У счёта есть операции или планы. Сначала перенесите их.",
  ],
  [
    "a category with a child",
    { ...defaultFinance(), categories: [...defaultFinance().categories, { id: "s", name: "x", parent: "cat0" }] },
    "category",
    "cat0",
    "Категория используется. Сначала перенесите связанные записи.",
  ],
])("deleting %s fails", (_, f, type, id, message) => {
  expect(() => removeRecord(f, type, id)).toThrow(message);
});

test("deleting the main account makes the first remaining one main", () => {
  expect(removeRecord(withUsd(), "account", "cash")).toMatchObject({ main: "card" });
});
