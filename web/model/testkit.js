// Helpers shared by the model's tests.
import { shiftDay } from "./dates.js";
import { defaultFinance } from "./finance.js";
import { makeColumn } from "./records.js";

export function deepFreeze(value) {
  if (value && typeof value === "object" && !Object.isFrozen(value)) {
    Object.freeze(value);
    for (const key of Object.keys(value)) deepFreeze(value[key]);
  }
  return value;
}

// A local moment from its components, so tests read the same in every time zone.
export const at = (y, mo, d, h = 12, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();

let counter = 0;
export function task(fields = {}) {
  counter += 1;
  return {
    id: `t${counter}`,
    name: `Задача ${counter}`,
    col: 0,
    tag: "",
    p: 2,
    due: "",
    desc: "",
    art: "",
    steps: [],
    ...fields,
  };
}

export function board(fields = {}) {
  return {
    id: fields.id ?? "b1",
    name: "Доска",
    symbol: "board",
    fav: false,
    color: "",
    cols: [makeColumn("К выполнению", "todo"), makeColumn("В работе", "doing"), makeColumn("Готово", "done")],
    items: [],
    ...fields,
  };
}

export function workspace(boards, fields = {}) {
  return {
    version: 1,
    boards,
    current: 0,
    reminders: [],
    design: {
      intro: "done",
      cardWidth: 300,
      light: false,
      compact: false,
      covers: true,
      key: "#8062ee",
      hidden: false,
    },
    personal: { start: "board", days: {}, notes: [], inbox: [], focus: null, sessions: [], kest: null },
    ...fields,
  };
}

export const details = (fields = {}) => ({ labels: [], lists: [], comments: [], files: [], time: "", ...fields });

// Finance data with an entry of every kind, budgets and a goal.
export function financeSample() {
  const f = defaultFinance();
  return {
    ...f,
    accounts: [
      ...f.accounts,
      { id: "card", name: "Карта", type: "Карта", currency: "RUB", opening: 100000, color: "#35b698" },
      { id: "usd", name: "Доллары", type: "Наличные", currency: "USD", opening: 0, color: "#e19051" },
    ],
    categories: [...f.categories, { id: "sub", name: "Кофейни", icon: "coffee", color: "#9076ea", parent: "cat1" }],
    plans: [
      {
        id: "goal",
        kind: "goal",
        name: "Отпуск",
        account: "card",
        category: "",
        amount: 1000000,
        due: "",
        frequency: "month",
        anchor: 1,
        remind: -1,
        paused: false,
        auto: false,
      },
    ],
    entries: [
      {
        id: "e1",
        kind: "expense",
        day: "2025-03-02",
        account: "card",
        amount: 5000,
        note: "",
        category: "sub",
        to: "",
        received: 0,
        plan: "",
        cycle: "",
      },
      {
        id: "e2",
        kind: "income",
        day: "2025-03-03",
        account: "cash",
        amount: 20000,
        note: "",
        category: "cat7",
        to: "",
        received: 0,
        plan: "",
        cycle: "",
      },
      {
        id: "e3",
        kind: "transfer",
        day: "2025-03-04",
        account: "card",
        amount: 30000,
        note: "",
        category: "",
        to: "usd",
        received: 300,
        plan: "",
        cycle: "",
      },
      {
        id: "e4",
        kind: "reserve",
        day: "2025-03-05",
        account: "card",
        amount: 40000,
        note: "",
        category: "",
        to: "",
        received: 0,
        plan: "goal",
        cycle: "",
      },
      {
        id: "e5",
        kind: "refund",
        day: "2025-03-06",
        account: "card",
        amount: 1000,
        note: "",
        category: "cat1",
        to: "",
        received: 0,
        plan: "",
        cycle: "",
      },
      {
        id: "e6",
        kind: "expense",
        day: "2025-04-01",
        account: "card",
        amount: 7000,
        note: "",
        category: "cat0",
        to: "",
        received: 0,
        plan: "",
        cycle: "",
      },
    ],
    budgets: [
      { id: "b1", currency: "RUB", category: "cat1", period: "", amount: 100000 },
      { id: "b2", currency: "RUB", category: "cat1", period: "2025-03", amount: 8000 },
      { id: "b3", currency: "RUB", category: "", period: "", amount: 500000 },
    ],
  };
}

// Four hundred entries of every money kind over five calendar months, stored out of day order,
// with one entry on an account that is gone and one transfer to it.
export function financeHistory() {
  const f = financeSample();
  const kinds = ["expense", "income", "transfer", "refund", "reserve", "release", "pay", "expense"];
  const accounts = ["cash", "card", "usd"];
  const entries = [];
  for (let i = 0; i < 400; i += 1) {
    const kind = kinds[i % kinds.length];
    const account = accounts[i % 3];
    const day = shiftDay("2025-03-20", -((i * 37) % 150));
    entries.push({
      id: "h" + i,
      kind,
      day,
      account,
      amount: 100 + ((i * 7919) % 90000),
      note: "Запись " + i,
      category: kind === "transfer" ? "" : ["", "cat0", "cat1", "sub"][i % 4],
      to: kind === "transfer" ? accounts[(i + 1) % 3] : "",
      received: kind === "transfer" ? 50 + i : 0,
      plan: "",
      cycle: "",
    });
  }
  entries.push({ ...entries[0], id: "lost", account: "gone", day: "2025-02-11" });
  entries.push({ ...entries[2], id: "lostTo", to: "gone", day: "2025-03-11" });
  return { ...f, entries };
}
