import { describe, expect, test } from "vitest";
import { defaultFinance } from "./finance.js";
import { autoPay, guessCategory, payPlan, quickAmount, syncPlanReminders, validateFinance } from "./financeRules.js";
import { deepFreeze, financeSample, workspace } from "./testkit.js";

describe("quickAmount", () => {
  test.each([
    ["+250 кофе", { amount: 25000, kind: "income", note: "кофе", monthly: false }],
    ["\u2212350 кофе каждый месяц", { amount: 35000, kind: "expense", note: "кофе", monthly: true }],
    ["- 1 200,5 Обед Каждый Месяц", { amount: 120050, kind: "expense", note: "Обед", monthly: true }],
    [
      "+1\u00a0000 зарплата каждый месяц",
      { amount: 100000, kind: "income", note: "зарплата каждый месяц", monthly: false },
    ],
    ["-12.5", { amount: 1250, kind: "expense", note: "", monthly: false }],
    ["350 кофе каждый месяц", null],
    ["-0 ничего", null],
    ["-12,345", null],
    ["-350кофе", null],
    ["кофе", null],
  ])("quickAmount(%j)", (text, expected) => expect(quickAmount(text)).toEqual(expected));
});

describe("validateFinance", () => {
  const base = financeSample();
  const bill = {
    id: "bill",
    kind: "bill",
    name: "Музыка",
    account: "card",
    category: "cat6",
    amount: 29900,
    due: "2025-04-05",
    frequency: "month",
    anchor: 5,
    remind: 1,
    paused: false,
    auto: true,
  };
  const pay = (fields) => ({
    id: "p" + Math.random(),
    kind: "expense",
    day: "2025-03-05",
    account: "card",
    amount: 29900,
    note: "",
    category: "",
    to: "",
    received: 0,
    plan: "bill",
    cycle: "2025-03-05",
    ...fields,
  });
  const change = (fields) => ({ ...base, ...fields });
  test("a valid finance comes back unchanged", () => {
    const f = deepFreeze(change({ plans: [...base.plans, bill], entries: [...base.entries, pay({})] }));
    expect(validateFinance(f)).toBe(f);
  });

  test.each([
    ["no main account", { main: "gone" }, "Счёт больше не доступен."],
    ["day 29", { day: 29 }, "Выберите начало месяца с 1 по 28 число."],
    ["duplicate ids", { accounts: [...base.accounts, { ...base.accounts[1] }] }, "Повторяющийся идентификатор."],
    [
      "an unknown currency",
      { accounts: [{ ...base.accounts[0], currency: "rub" }, ...base.accounts.slice(1)] },
      "Проверьте данные счёта.",
    ],
    [
      "a grandchild category",
      { categories: [...base.categories, { id: "deep", name: "Глубже", icon: "", color: "", parent: "sub" }] },
      "У категории есть подкатегории. Сначала перенесите их.",
    ],
    [
      "an account name twice",
      { accounts: [...base.accounts, { ...base.accounts[1], id: "card2", name: " карта " }] },
      "Такое название уже есть.",
    ],
    ["a budget of 0", { budgets: [{ ...base.budgets[0], amount: 0 }] }, "Проверьте лимит бюджета и его категорию."],
    [
      "a budget month 13",
      { budgets: [{ ...base.budgets[0], period: "2025-13" }] },
      "Проверьте лимит бюджета и его категорию.",
    ],
    [
      "the same limit twice",
      { budgets: [base.budgets[0], { ...base.budgets[0], id: "b9" }] },
      "Такой лимит уже задан. Измените существующий.",
    ],
    ["a bill without due day", { plans: [{ ...bill, due: "" }] }, "Проверьте сумму, счёт, категорию и дату плана."],
    [
      "an entry on a missing account",
      { entries: [pay({ plan: "", cycle: "", account: "zz" })] },
      "Проверьте дату, сумму, счёт и категорию операции.",
    ],
    [
      "a RUB transfer with another received amount",
      { entries: [{ ...base.entries[2], to: "cash", received: 29999 }] },
      "Выберите разные счета и укажите сумму зачисления.",
    ],
    [
      "a transfer to itself",
      { entries: [{ ...base.entries[2], to: "card" }] },
      "Выберите разные счета и укажите сумму зачисления.",
    ],
    [
      "an expense with a target",
      { entries: [{ ...base.entries[0], to: "cash" }] },
      "Получатель нужен только для перевода.",
    ],
    [
      "a payment of a goal",
      { entries: [{ ...base.entries[3], kind: "pay" }] },
      "Операция не соответствует плану или счёту.",
    ],
    [
      "a bill paid twice for one cycle",
      { plans: [bill], entries: [pay({ id: "x1" }), pay({ id: "x2" })] },
      "Платёж за этот период уже записан. Выберите следующую дату списания.",
    ],
    [
      "a bill paid for its current due day",
      { plans: [bill], entries: [pay({ cycle: "2025-04-05" })] },
      "Платёж за этот период уже записан. Выберите следующую дату списания.",
    ],
    ["a plan kind without plan", { entries: [{ ...base.entries[3], plan: "" }] }, "Укажите связанный план."],
    [
      "sums past 2^53",
      {
        accounts: base.accounts.map((a) => ({ ...a, opening: 999999999999 })),
        entries: Array.from({ length: 9100 }, (_, i) => ({ ...base.entries[1], id: "big" + i, amount: 999999999999 })),
      },
      "Суммы слишком велики для точного расчёта.",
    ],
    [
      "a goal over its amount",
      { plans: [{ ...base.plans[0], amount: 1000000 }], entries: [{ ...base.entries[3], amount: 1200000 }] },
      "Сумма выходит за пределы цели или остатка долга.",
    ],
  ])("%s", (_, fields, message) => expect(() => validateFinance(change(fields))).toThrow(message));

  test("a paused bill may be paid for its current due day", () => {
    expect(() =>
      validateFinance(change({ plans: [{ ...bill, paused: true }], entries: [pay({ cycle: "2025-04-05" })] })),
    ).not.toThrow();
  });
});

describe("plans", () => {
  const bill = {
    id: "bill",
    kind: "bill",
    name: "Музыка",
    account: "cash",
    category: "cat6",
    amount: 29900,
    due: "2025-01-05",
    frequency: "month",
    anchor: 5,
    remind: 1,
    paused: false,
    auto: true,
  };
  const withFinance = (finance, reminders = []) =>
    deepFreeze(workspace([], { reminders, personal: { ...workspace([]).personal, finance } }));

  test("a monthly bill with anchor 31 moves to the end of February, then to 31 March", () => {
    const f = { ...defaultFinance(), plans: [{ ...bill, due: "2025-01-31", anchor: 31 }] };
    const once = payPlan(f, f.plans[0], "2025-01-31");
    expect(once.plans[0].due).toBe("2025-02-28");
    expect(once.entries[0]).toMatchObject({
      kind: "expense",
      day: "2025-01-31",
      amount: 29900,
      plan: "bill",
      cycle: "2025-01-31",
      note: "Музыка",
      category: "cat6",
    });
    expect(payPlan(once, once.plans[0], "2025-02-28", true).plans[0].due).toBe("2025-03-31");
  });

  test("autoPay records every due payment up to today and moves the reminder", () => {
    const ws = withFinance({ ...defaultFinance(), plans: [bill] }, [
      { id: "finance/bill", name: "Подписка · Музыка", at: "2025-01-04T09:00" },
      { id: "finance/bill/later/x", name: "Подписка · Музыка", at: "2025-01-04T10:00" },
    ]);
    const next = autoPay(ws, "2025-03-20");
    const f = next.personal.finance;
    expect(f.entries.map((e) => e.day)).toEqual(["2025-03-05", "2025-02-05", "2025-01-05"]);
    expect(f.plans[0].due).toBe("2025-04-05");
    expect(next.reminders).toEqual([{ id: "finance/bill", name: "Подписка · Музыка", at: "2025-04-04T09:00" }]);
    expect(autoPay(next, "2025-03-20")).toBe(next);
  });

  test("syncPlanReminders drops the reminder of a reached goal and of a paused bill", () => {
    const goal = {
      id: "g",
      kind: "goal",
      name: "Отпуск",
      account: "cash",
      category: "",
      amount: 1000,
      due: "2025-06-01",
      frequency: "month",
      anchor: 1,
      remind: 3,
      paused: false,
      auto: false,
    };
    const empty = withFinance(defaultFinance());
    const withGoal = syncPlanReminders(empty, { ...defaultFinance(), plans: [goal] }, "2025-03-01");
    expect(withGoal.reminders).toEqual([{ id: "finance/g", at: "2025-05-29T09:00", name: "Цель · Отпуск" }]);
    const reserve = {
      id: "r",
      kind: "reserve",
      day: "2025-03-01",
      account: "cash",
      amount: 1000,
      note: "",
      category: "",
      to: "",
      received: 0,
      plan: "g",
      cycle: "",
    };
    const reached = syncPlanReminders(withGoal, { ...withGoal.personal.finance, entries: [reserve] }, "2025-03-01");
    expect(reached.reminders).toEqual([]);
    expect(syncPlanReminders(reached, reached.personal.finance, "2025-03-01")).toBe(reached);
    expect(() => syncPlanReminders(empty, { ...defaultFinance(), day: 0 }, "2025-03-01")).toThrow(
      "Выберите начало месяца с 1 по 28 число.",
    );
  });

  test.each([
    ["купил кофе", "cat1"],
    ["такси в аэропорт", "cat2"],
    ["такси домой", "cat3"],
    ["Подписка на музыку", "cat6"],
    ["продукты и хлеб", "cat0"],
    ["что-то", ""],
  ])("guessCategory(%s)", (note, id) => expect(guessCategory(defaultFinance().categories, note)).toBe(id));
});
