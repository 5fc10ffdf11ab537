// The finance record after an editor's form is saved or its record deleted; the checks of the
// whole record stay with `validateFinance`, run by the page when it stores the result.
import { dayParts } from "./dates.js";
import { newEntry, parseAmount, upsert } from "./finance.js";
import { autoPay, syncPlanReminders } from "./financeRules.js";

const fail = (message) => {
  throw new Error(message);
};

const CATEGORY_KINDS = ["expense", "income", "refund"];
export const showsCategory = (kind) => CATEGORY_KINDS.includes(kind);

// The workspace to store for a new finance record: reminders of plans and automatic payments follow.
export function withFinance(workspace, finance, today) {
  return autoPay(syncPlanReminders(workspace, finance, today), today);
}

export function saveEntry(finance, base, form, today) {
  const amount = parseAmount(form.amount);
  const transfer = form.kind === "transfer";
  if (transfer && !form.target) fail("Сначала добавьте второй счёт.");
  if (form.day > today) fail("Операции доступны до сегодняшней даты. Для будущих списаний создайте подписку.");
  let received = 0;
  if (transfer) {
    const source = finance.accounts.find((a) => a.id === form.account);
    const target = finance.accounts.find((a) => a.id === form.target);
    received = source && target && source.currency !== target.currency ? parseAmount(form.received) : amount;
  }
  const entry = {
    ...base,
    kind: form.kind,
    account: form.account,
    amount,
    day: form.day,
    note: String(form.note ?? "").trim(),
    category: showsCategory(form.kind) ? (form.category ?? "") : "",
    to: transfer ? form.target : "",
    received,
  };
  return { ...finance, entries: upsert(finance.entries, entry) };
}

export function saveAccount(finance, id, form) {
  const account = {
    id,
    name: String(form.name).trim(),
    currency: form.currency,
    type: form.type,
    color: form.color,
    opening: parseAmount(form.opening, true),
  };
  return { ...finance, accounts: upsert(finance.accounts, account), main: form.main ? id : finance.main };
}

export function saveCategory(finance, id, form) {
  const name = String(form.name).trim();
  if (name.includes(" / ")) fail("Сочетание « / » используется для подкатегорий.");
  const category = { id, name, color: form.color, parent: form.parent ?? "", icon: form.icon };
  return { ...finance, categories: upsert(finance.categories, category) };
}

export function saveBudget(finance, id, form) {
  const budget = {
    id,
    category: form.category ?? "",
    period: form.period ?? "",
    currency: form.currency,
    amount: parseAmount(form.amount),
  };
  return { ...finance, budgets: upsert(finance.budgets, budget) };
}

export function savePlan(finance, id, kind, stored, form, today) {
  const due = form.due ?? "";
  const anchor = due && due !== stored?.due ? (dayParts(due)?.day ?? 1) : (stored?.anchor ?? 1);
  const bill = kind === "bill";
  const plan = {
    id,
    name: String(form.name).trim(),
    account: form.account,
    amount: parseAmount(form.amount),
    kind,
    category: bill ? (form.category ?? "") : "",
    due,
    anchor,
    frequency: form.frequency || "month",
    paused: !!form.paused,
    auto: bill && !!form.auto,
    remind: due ? Number(form.remind) : -1,
  };
  if (plan.auto && !plan.paused && plan.due && plan.due < today)
    fail("Для автозаписи выберите сегодня или следующую дату платежа.");
  let entries = finance.entries;
  if (form.issue && !stored) {
    const entry = {
      ...newEntry(plan.account, today, kind === "owe" ? "borrow" : "lend"),
      amount: plan.amount,
      plan: id,
      note: plan.name,
    };
    entries = [entry, ...entries];
  }
  return { ...finance, plans: upsert(finance.plans, plan), entries };
}

export function saveSettings(finance, form) {
  return { ...finance, main: form.main, day: Number(form.day), hidden: !!form.hidden };
}

const usesAccount = (finance, id) =>
  finance.entries.some((e) => e.account === id || e.to === id) || finance.plans.some((p) => p.account === id);

export function removeRecord(finance, type, id) {
  switch (type) {
    case "entry": {
      const entry = finance.entries.find((e) => e.id === id);
      const plan = entry?.plan && finance.plans.find((p) => p.id === entry.plan);
      if (plan?.kind === "bill" && entry.cycle > plan.due) fail("Проверьте дату платежа подписки.");
      return { ...finance, entries: finance.entries.filter((e) => e.id !== id) };
    }
    case "account": {
      if (finance.accounts.length <= 1) fail("Нужен хотя бы один счёт.");
      if (usesAccount(finance, id)) fail("У счёта есть операции или планы. Сначала перенесите их.");
      const accounts = finance.accounts.filter((a) => a.id !== id);
      return { ...finance, accounts, main: finance.main === id ? accounts[0].id : finance.main };
    }
    case "category": {
      if (
        finance.entries.some((e) => e.category === id) ||
        finance.budgets.some((b) => b.category === id) ||
        finance.plans.some((p) => p.category === id) ||
        finance.categories.some((c) => c.parent === id)
      ) {
        fail("Категория используется. Сначала перенесите связанные записи.");
      }
      return { ...finance, categories: finance.categories.filter((c) => c.id !== id) };
    }
    case "budget":
      return { ...finance, budgets: finance.budgets.filter((b) => b.id !== id) };
    case "plan": {
      const plan = finance.plans.find((p) => p.id === id);
      const used = finance.entries.some((e) => e.plan === id);
      if (plan && plan.kind !== "bill" && used) fail("У плана есть операции. Его можно скрыть, сохранив историю.");
      return {
        ...finance,
        plans: finance.plans.filter((p) => p.id !== id),
        entries: used
          ? finance.entries.map((e) => (e.plan === id ? { ...e, plan: "", cycle: "" } : e))
          : finance.entries,
      };
    }
    default:
      return finance;
  }
}

export const withHidden = (finance, hidden) => (finance.hidden === hidden ? finance : { ...finance, hidden });
