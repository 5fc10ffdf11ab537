// Personal finance in kopecks (integers): vocabularies, amounts, balances and period summaries.
import { newId } from "./ids.js";
import { addDays, dayParts, dayText, isDay, monthDay, shiftDay } from "./dates.js";
import { shortDay } from "./dateTexts.js";

export const CURRENCIES = [
  "RUB",
  "USD",
  "EUR",
  "BYN",
  "KZT",
  "UAH",
  "GEL",
  "AMD",
  "CNY",
  "GBP",
  "PLN",
  "TRY",
  "AED",
  "CHF",
  "CAD",
  "AUD",
  "UZS",
  "KGS",
  "RSD",
  "THB",
  "INR",
];
export const ACCOUNT_TYPES = ["Карта", "Наличные", "Накопительный", "Кредитный", "Другое"];
export const ENTRY_KINDS = {
  expense: { name: "Расход", sign: -1 },
  income: { name: "Доход", sign: 1 },
  transfer: { name: "Перевод", sign: -1 },
  refund: { name: "Возврат", sign: 1 },
  reserve: { name: "Отложено", sign: 0 },
  release: { name: "Из накоплений", sign: 0 },
  pay: { name: "Вернул долг", sign: -1 },
  collect: { name: "Мне вернули", sign: 1 },
  borrow: { name: "Взял в долг", sign: 1 },
  lend: { name: "Дал в долг", sign: -1 },
};
export const PLAN_KINDS = {
  bill: { name: "Подписка", entries: ["expense"] },
  goal: { name: "Цель", entries: ["reserve", "release"] },
  owe: { name: "Я должен", entries: ["pay", "borrow"] },
  lent: { name: "Мне должны", entries: ["collect", "lend"] },
};
export const FREQUENCIES = { week: "Каждую неделю", month: "Каждый месяц", year: "Каждый год" };
export const PALETTE = ["#9076ea", "#35b698", "#e19051", "#629cea", "#ef728d", "#bc83dc", "#44b4d2", "#8daa52"];
export const MAX_AMOUNT = 999999999999;

const DEFAULT_CATEGORIES = [
  ["Продукты", "cart"],
  ["Кафе", "coffee"],
  ["Транспорт", "plane"],
  ["Дом", "home"],
  ["Здоровье", "heart"],
  ["Развлечения", "game"],
  ["Подписки", "repeat"],
  ["Зарплата", "wallet"],
  ["Другое", "tag"],
];

export function defaultFinance() {
  return {
    accounts: [{ id: "cash", name: "Наличные", type: "Наличные", currency: "RUB", opening: 0, color: PALETTE[0] }],
    categories: DEFAULT_CATEGORIES.map(([name, icon], i) => ({
      id: "cat" + i,
      name,
      icon,
      color: PALETTE[i % PALETTE.length],
      parent: "",
    })),
    entries: [],
    budgets: [],
    plans: [],
    main: "cash",
    day: 1,
    hidden: false,
  };
}

export const financeOf = (personal) => personal?.finance ?? defaultFinance();

const AMOUNT_FORMAT = "Введите сумму с точностью до двух знаков после запятой.";
const AMOUNT_POSITIVE = "Проверьте сумму. Для операции она должна быть больше нуля.";

export function parseAmount(text, allowAny = false) {
  let t = String(text ?? "").trim();
  if (t.startsWith("\u2212")) t = "-" + t.slice(1);
  t = t.replace(/\s+/g, "").replace(",", ".");
  const m = /^(-?)(\d{1,10})(?:\.(\d{1,2}))?$/.exec(t);
  if (!m) throw new Error(AMOUNT_FORMAT);
  const value = (Number(m[2]) * 100 + Number((m[3] ?? "").padEnd(2, "0"))) * (m[1] ? -1 : 1);
  if ((!allowAny && value <= 0) || Math.abs(value) > MAX_AMOUNT) throw new Error(AMOUNT_POSITIVE);
  return value === 0 ? 0 : value;
}

export function amountText(kopecks) {
  const sign = kopecks < 0 ? "-" : "";
  const abs = Math.abs(kopecks);
  const cents = abs % 100;
  return sign + Math.floor(abs / 100) + (cents ? "," + String(cents).padStart(2, "0") : "");
}

const moneyFormats = new Map();
export function moneyText(kopecks, currency, hidden = false) {
  if (hidden) return "••••";
  let format = moneyFormats.get(currency);
  if (!format) {
    format = new Intl.NumberFormat("ru-RU", {
      style: "currency",
      currency,
      minimumFractionDigits: 0,
      maximumFractionDigits: 2,
    });
    moneyFormats.set(currency, format);
  }
  return format.format(kopecks / 100);
}

export const isFinanceDay = (text) => isDay(text) && text >= "1900-01-01" && text <= "9998-12-31";

export function shiftMonths(day, n, anchor) {
  return monthDay(day, n, anchor ?? dayParts(day)?.day);
}

export function financeMonth(day, start, offset = 0) {
  const p = dayParts(day);
  const back = p.day < start ? -1 : 0;
  const from = monthDay(dayText(p.year, p.month, 1), back + offset, start);
  const to = shiftDay(monthDay(from, 1, start), -1);
  return { from, to };
}

export const financeDayText = (day, withYear = false) => (dayParts(day) ? shortDay(day, withYear) : day);

export function accountOf(finance, id = finance.main) {
  const account = finance.accounts.find((a) => a.id === id);
  if (!account) throw new Error("Счёт больше не доступен.");
  return account;
}

export function categoryPath(finance, id) {
  const category = finance.categories.find((c) => c.id === id);
  if (!category) return "Без категории";
  const parent = category.parent && finance.categories.find((c) => c.id === category.parent);
  return parent ? `${parent.name} / ${category.name}` : category.name;
}

export function inCategory(finance, entry, category) {
  if (!category || entry.category === category) return true;
  return finance.categories.some((c) => c.id === entry.category && c.parent === category);
}

export function spent(entry) {
  if (entry.kind === "expense") return entry.amount;
  if (entry.kind === "refund") return -entry.amount;
  return 0;
}

const idOf = (value) => (typeof value === "string" ? value : value.id);
const today = () => addDays(0);

export function balance(finance, account, day = today()) {
  const id = idOf(account);
  const record = finance.accounts.find((a) => a.id === id);
  let sum = record?.opening ?? 0;
  for (const entry of finance.entries) {
    if (entry.day > day) continue;
    if (entry.account === id) sum += (ENTRY_KINDS[entry.kind]?.sign ?? 0) * entry.amount;
    if (entry.kind === "transfer" && entry.to === id) sum += entry.received;
  }
  return sum;
}

const PLAN_EFFECT = { reserve: 1, release: -1, pay: 1, collect: 1 };

export function planProgress(finance, plan, day = today()) {
  let sum = 0;
  for (const entry of finance.entries) {
    if (entry.plan === plan.id && entry.day <= day) sum += (PLAN_EFFECT[entry.kind] ?? 0) * entry.amount;
  }
  return sum;
}

export function reservedOn(finance, account, day = today()) {
  const id = idOf(account);
  let sum = 0;
  for (const entry of finance.entries) {
    if (entry.account !== id || entry.day > day) continue;
    if (entry.kind === "reserve") sum += entry.amount;
    if (entry.kind === "release") sum -= entry.amount;
  }
  return sum;
}

// The entries grouped by calendar month (the first seven characters of the day), built once per
// entries list and kept while that list lives: a month's figures then read one or two months of
// entries instead of all of them. A month holds the positions of its entries in stored order and,
// per account, what they add to the balance and to the reserve.
const indexes = new WeakMap();
const monthKey = (day) => (typeof day === "string" ? day.slice(0, 7) : "");

function moveOf(moves, id) {
  let move = moves.get(id);
  if (!move) moves.set(id, (move = { balance: 0, reserved: 0 }));
  return move;
}

function addMove(moves, e) {
  const source = moveOf(moves, e.account);
  source.balance += (ENTRY_KINDS[e.kind]?.sign ?? 0) * e.amount;
  if (e.kind === "reserve") source.reserved += e.amount;
  if (e.kind === "release") source.reserved -= e.amount;
  if (e.kind === "transfer") moveOf(moves, e.to).balance += e.received;
}

function indexEntry(months, e, at) {
  const key = monthKey(e.day);
  let month = months.get(key);
  if (!month) months.set(key, (month = { at: [], moves: new Map() }));
  month.at.push(at);
  addMove(month.moves, e);
}

function keep(entries, months) {
  const index = { months, keys: [...months.keys()].sort() };
  indexes.set(entries, index);
  return index;
}

export function entryIndex(entries) {
  const known = indexes.get(entries);
  if (known) return known;
  const months = new Map();
  for (let i = 0; i < entries.length; i += 1) indexEntry(months, entries[i], i);
  return keep(entries, months);
}

// The same, built ahead in slices with `pause` between them; one the page built meanwhile wins.
export async function entryIndexInSlices(entries, pause, step = 4000) {
  const months = new Map();
  for (let from = 0; from < entries.length; from += step) {
    if (indexes.has(entries)) return indexes.get(entries);
    const to = Math.min(entries.length, from + step);
    for (let i = from; i < to; i += 1) indexEntry(months, entries[i], i);
    await pause();
  }
  return indexes.get(entries) ?? keep(entries, months);
}

// The entries from one day to another, both included, in stored order.
export function entriesBetween(entries, from, to) {
  const { months, keys } = entryIndex(entries);
  const first = monthKey(from);
  const last = monthKey(to);
  let at = [];
  let parts = 0;
  for (const key of keys) {
    if (key < first || key > last) continue;
    const month = months.get(key).at;
    at = parts ? at.concat(month) : month;
    parts += 1;
  }
  if (parts > 1) at.sort((a, b) => a - b);
  const out = [];
  for (const i of at) {
    const e = entries[i];
    if (e.day >= from && e.day <= to) out.push(e);
  }
  return out;
}

// What the entries up to the day add to each account's balance and reserve, by account id: whole
// months before the day's month as indexed, that month entry by entry.
export function movesUpTo(entries, day) {
  const { months, keys } = entryIndex(entries);
  const current = monthKey(day);
  const moves = new Map();
  for (const key of keys) {
    if (key > current) break;
    const month = months.get(key);
    if (key === current) {
      for (const at of month.at) if (!(entries[at].day > day)) addMove(moves, entries[at]);
      continue;
    }
    for (const [id, move] of month.moves) {
      const sum = moveOf(moves, id);
      sum.balance += move.balance;
      sum.reserved += move.reserved;
    }
  }
  return moves;
}

export function periodSummary(finance, currency, day, offset = 0) {
  const { from, to } = financeMonth(day, finance.day, offset);
  const accounts = new Set(finance.accounts.filter((a) => a.currency === currency).map((a) => a.id));
  const entries = entriesBetween(finance.entries, from, to).filter((e) => accounts.has(e.account));
  const income = entries.reduce((sum, e) => sum + (e.kind === "income" ? e.amount : 0), 0);
  const expense = entries.reduce((sum, e) => sum + spent(e), 0);
  const month = from.slice(0, 7);
  const budgets = finance.budgets.filter((b) => b.currency === currency && (!b.period || b.period === month));
  const limits = budgets
    .filter((b) => b.period || !budgets.some((o) => o.period && o.category === b.category))
    .map((b) => ({
      ...b,
      used: entries.filter((e) => inCategory(finance, e, b.category)).reduce((sum, e) => sum + spent(e), 0),
    }));
  return { from, to, entries, income, expense, net: income - expense, limits };
}

export function newEntry(account, day = today(), kind = "expense") {
  return {
    id: newId(),
    kind,
    day,
    account,
    amount: 0,
    note: "",
    category: "",
    to: "",
    received: 0,
    plan: "",
    cycle: "",
  };
}

export function upsert(list, record) {
  const at = list.findIndex((item) => item.id === record.id);
  if (at < 0) return [record, ...list];
  if (list[at] === record) return list;
  return list.map((item, i) => (i === at ? record : item));
}
