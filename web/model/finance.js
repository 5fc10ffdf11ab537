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

export function periodSummary(finance, currency, day, offset = 0) {
  const { from, to } = financeMonth(day, finance.day, offset);
  const accounts = new Set(finance.accounts.filter((a) => a.currency === currency).map((a) => a.id));
  const entries = finance.entries.filter((e) => accounts.has(e.account) && e.day >= from && e.day <= to);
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
