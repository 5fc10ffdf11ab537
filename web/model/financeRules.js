// The checks every finance change must pass, plan payments and the reminders plans keep.
import { shiftDay } from "./dates.js";
import {
  CURRENCIES,
  MAX_AMOUNT,
  PLAN_KINDS,
  categoryPath,
  isFinanceDay,
  newEntry,
  parseAmount,
  planProgress,
  shiftMonths,
} from "./finance.js";

const blank = (text) => !String(text ?? "").trim();
const isAmount = (value) => Number.isInteger(value) && value > 0 && value <= MAX_AMOUNT;
const fail = (message) => {
  throw new Error(message);
};
const nameKey = (text) => String(text).trim().toLowerCase();

function unique(list, key = (item) => item.id) {
  const seen = new Set();
  for (const item of list) {
    const k = key(item);
    if (seen.has(k)) return false;
    seen.add(k);
  }
  return true;
}

export function validateFinance(finance) {
  const accounts = new Map(finance.accounts.map((a) => [a.id, a]));
  const categories = new Map(finance.categories.map((c) => [c.id, c]));
  const plans = new Map(finance.plans.map((p) => [p.id, p]));
  if (!accounts.has(finance.main)) fail("Счёт больше не доступен.");
  if (!Number.isInteger(finance.day) || finance.day < 1 || finance.day > 28)
    fail("Выберите начало месяца с 1 по 28 число.");
  for (const list of [finance.accounts, finance.categories, finance.entries, finance.plans, finance.budgets]) {
    if (!unique(list)) fail("Повторяющийся идентификатор.");
  }
  for (const a of finance.accounts) {
    if (
      blank(a.name) ||
      !CURRENCIES.includes(a.currency) ||
      !Number.isInteger(a.opening) ||
      Math.abs(a.opening) > MAX_AMOUNT
    ) {
      fail("Проверьте данные счёта.");
    }
  }
  for (const c of finance.categories) {
    const parent = c.parent ? categories.get(c.parent) : null;
    if (blank(c.name) || (c.parent && (!parent || parent.parent)))
      fail("У категории есть подкатегории. Сначала перенесите их.");
  }
  if (
    !unique(finance.accounts, (a) => nameKey(a.name)) ||
    !unique(finance.categories, (c) => nameKey(categoryPath(finance, c.id))) ||
    !unique(finance.plans, (p) => nameKey(p.name))
  )
    fail("Такое название уже есть.");
  for (const b of finance.budgets) {
    if (
      !isAmount(b.amount) ||
      (b.category && !categories.has(b.category)) ||
      !CURRENCIES.includes(b.currency) ||
      (b.period && !isFinanceDay(b.period + "-01"))
    )
      fail("Проверьте лимит бюджета и его категорию.");
  }
  if (!unique(finance.budgets, (b) => JSON.stringify([b.currency, b.period, b.category]))) {
    fail("Такой лимит уже задан. Измените существующий.");
  }
  for (const p of finance.plans) {
    if (
      blank(p.name) ||
      !isAmount(p.amount) ||
      !accounts.has(p.account) ||
      (p.category && !categories.has(p.category)) ||
      (p.due && !isFinanceDay(p.due)) ||
      (p.kind === "bill" && !p.due)
    )
      fail("Проверьте сумму, счёт, категорию и дату плана.");
  }
  const paid = new Set();
  const sums = new Map();
  let total = finance.accounts.reduce((sum, a) => sum + Math.abs(a.opening), 0);
  for (const e of finance.entries) {
    if (
      !isFinanceDay(e.day) ||
      !isAmount(e.amount) ||
      !accounts.has(e.account) ||
      (e.category && !categories.has(e.category))
    ) {
      fail("Проверьте дату, сумму, счёт и категорию операции.");
    }
    if (e.kind === "transfer") {
      const target = accounts.get(e.to);
      if (
        !target ||
        e.to === e.account ||
        !isAmount(e.received) ||
        (target.currency === accounts.get(e.account).currency && e.received !== e.amount)
      ) {
        fail("Выберите разные счета и укажите сумму зачисления.");
      }
    } else if (e.to || e.received) fail("Получатель нужен только для перевода.");
    if (e.plan) {
      const plan = plans.get(e.plan);
      if (!plan || plan.account !== e.account || !PLAN_KINDS[plan.kind]?.entries.includes(e.kind)) {
        fail("Операция не соответствует плану или счёту.");
      }
      if (plan.kind === "bill") {
        const key = JSON.stringify([plan.id, e.cycle]);
        if (!isFinanceDay(e.cycle) || paid.has(key) || !(plan.paused || plan.due > e.cycle)) {
          fail("Платёж за этот период уже записан. Выберите следующую дату списания.");
        }
        paid.add(key);
      } else if (e.kind !== "borrow" && e.kind !== "lend") {
        sums.set(plan.id, (sums.get(plan.id) ?? 0) + (e.kind === "release" ? -e.amount : e.amount));
      }
    } else if (!["expense", "income", "refund", "transfer"].includes(e.kind)) fail("Укажите связанный план.");
    total += e.amount + (e.received || 0);
  }
  if (!Number.isSafeInteger(total)) fail("Суммы слишком велики для точного расчёта.");
  for (const [id, sum] of sums) {
    if (sum < 0 || sum > plans.get(id).amount) fail("Сумма выходит за пределы цели или остатка долга.");
  }
  return finance;
}

const PAY_KIND = { bill: "expense", owe: "pay", lent: "collect", goal: "reserve" };

function nextPlanDue(plan) {
  if (!plan.due) return plan.due;
  if (plan.frequency === "week") return shiftDay(plan.due, 7);
  return shiftMonths(plan.due, plan.frequency === "year" ? 12 : 1, plan.anchor);
}

export function payPlan(finance, plan, day, withoutEntry = false) {
  const moved = { ...plan, due: nextPlanDue(plan) };
  const plans = finance.plans.map((p) => (p.id === plan.id ? moved : p));
  if (withoutEntry) return { ...finance, plans };
  const entry = {
    ...newEntry(plan.account, day, PAY_KIND[plan.kind] ?? "expense"),
    category: plan.category,
    amount: plan.amount,
    plan: plan.id,
    cycle: plan.due,
    note: plan.name,
  };
  return { ...finance, plans, entries: [entry, ...finance.entries] };
}

const reminderId = (id) => "finance/" + id;

function wantsReminder(finance, plan, today) {
  return (
    !!plan &&
    !!plan.due &&
    !plan.paused &&
    plan.remind >= 0 &&
    (plan.kind === "bill" || planProgress(finance, plan, today) < plan.amount)
  );
}

export function syncPlanReminders(workspace, finance, today) {
  const old = workspace.personal.finance;
  const oldPlans = new Map((old?.plans ?? []).map((p) => [p.id, p]));
  const newPlans = new Map(finance.plans.map((p) => [p.id, p]));
  let reminders = workspace.reminders;
  for (const id of new Set([...oldPlans.keys(), ...newPlans.keys()])) {
    const before = oldPlans.get(id);
    const after = newPlans.get(id);
    const wanted = wantsReminder(finance, after, today);
    if (before === after && wantsReminder(old, before, today) === wanted) continue;
    const own = reminderId(id);
    reminders = reminders.filter((r) => r.id !== own && !r.id.startsWith(own + "/later/"));
    if (wanted) {
      reminders = [
        ...reminders,
        {
          id: own,
          at: shiftDay(after.due, -after.remind) + "T09:00",
          name: `${PLAN_KINDS[after.kind]?.name ?? ""} · ${after.name}`,
        },
      ];
    }
  }
  validateFinance(finance);
  const same =
    reminders.length === workspace.reminders.length && reminders.every((r, i) => r === workspace.reminders[i]);
  if (finance === old && same) return workspace;
  return {
    ...workspace,
    personal: { ...workspace.personal, finance },
    reminders: same ? workspace.reminders : reminders,
  };
}

export function autoPay(workspace, today) {
  let finance = workspace.personal.finance;
  if (!finance) return workspace;
  const start = finance;
  for (const plan of start.plans) {
    if (plan.kind !== "bill" || plan.paused || !plan.auto || !plan.due || plan.due > today) continue;
    for (let times = 0; times < 500; times += 1) {
      const current = finance.plans.find((p) => p.id === plan.id);
      if (!current.due || current.due > today) break;
      finance = payPlan(finance, current, current.due);
    }
  }
  return finance === start ? workspace : syncPlanReminders(workspace, finance, today);
}

export function quickAmount(text) {
  let t = String(text ?? "").trim();
  if (t.startsWith("\u2212")) t = "-" + t.slice(1);
  const m = /^([+-])\s*(\d{1,3}(?:[ \u00a0\u202f]\d{3})+|\d+)(?:[.,](\d{1,2}))?(?:\s+([\s\S]*))?$/.exec(t);
  if (!m) return null;
  let amount;
  try {
    amount = parseAmount(m[2] + (m[3] ? "," + m[3] : ""));
  } catch {
    return null;
  }
  const kind = m[1] === "+" ? "income" : "expense";
  let note = (m[4] ?? "").trim();
  let monthly = false;
  if (kind === "expense") {
    const ending = /(^|\s+)каждый месяц$/i.exec(note);
    if (ending) {
      monthly = true;
      note = note.slice(0, ending.index).trim();
    }
  }
  return { amount, kind, note, monthly };
}

const GUESSES = [
  ["Кафе", ["кофе", "обед", "пицц"]],
  ["Транспорт", ["такси", "метро", "бензин"]],
  ["Подписки", ["подписк"]],
  ["Зарплата", ["зарплат"]],
];

export function guessCategory(categories, note) {
  const text = String(note ?? "").toLowerCase();
  const direct = categories.find((c) => c.name && text.includes(c.name.toLowerCase()));
  if (direct) return direct.id;
  for (const [name, words] of GUESSES) {
    if (!words.some((word) => text.includes(word))) continue;
    const category = categories.find((c) => c.name === name);
    if (category) return category.id;
  }
  return "";
}
