// The export table of all entries and its CSV text.
import { ENTRY_KINDS, categoryPath } from "./finance.js";

export const EXPORT_HEADERS = [
  "Дата",
  "Тип",
  "Сумма",
  "Валюта",
  "Счёт",
  "Категория",
  "Комментарий",
  "Получатель",
  "Зачислено",
  "Валюта получателя",
  "План",
  "Период",
  "ID",
  "Данные плана",
  "Начальный баланс",
  "Баланс получателя",
];

// The export row of one entry of the finance.
function rowMaker(finance) {
  const accounts = new Map(finance.accounts.map((a) => [a.id, a]));
  const plans = new Map(finance.plans.map((p) => [p.id, p]));
  const paths = new Map();
  const path = (id) => {
    if (!id) return "";
    if (!paths.has(id)) paths.set(id, categoryPath(finance, id));
    return paths.get(id);
  };
  const planData = new Map();
  return (e) => {
    const account = accounts.get(e.account);
    const target = e.kind === "transfer" ? accounts.get(e.to) : undefined;
    const plan = e.plan ? plans.get(e.plan) : undefined;
    if (plan && !planData.has(plan.id)) {
      planData.set(
        plan.id,
        JSON.stringify({ ...plan, category: plan.category ? path(plan.category) : "", auto: false, remind: -1 }),
      );
    }
    return [
      e.day,
      ENTRY_KINDS[e.kind]?.name ?? e.kind,
      e.amount / 100,
      account?.currency ?? "",
      account?.name ?? "",
      path(e.category),
      e.note,
      target?.name ?? "",
      target ? e.received / 100 : "",
      target?.currency ?? "",
      plan?.name ?? "",
      e.cycle ?? "",
      e.id,
      plan ? planData.get(plan.id) : "",
      (account?.opening ?? 0) / 100,
      target ? target.opening / 100 : "",
    ];
  };
}

// A header row and one row per entry, in stored order; the last four columns let an import
// rebuild accounts, plans and duplicates exactly.
export function exportRows(finance) {
  return [EXPORT_HEADERS, ...finance.entries.map(rowMaker(finance))];
}

// The same rows as `exportRows`, with `pause()` awaited between slices of entries.
export async function exportRowsInSlices(finance, pause, step = 500) {
  const rowOf = rowMaker(finance);
  const rows = [EXPORT_HEADERS];
  for (let from = 0; from < finance.entries.length; from += step) {
    const to = Math.min(finance.entries.length, from + step);
    for (let i = from; i < to; i += 1) rows.push(rowOf(finance.entries[i]));
    await pause();
  }
  return rows;
}

const FORMULA_START = /^\s*[=@+\-'\t\r]/;

function csvCell(cell) {
  if (typeof cell === "number") return String(cell).replace(".", ",");
  const text = String(cell);
  const guarded = FORMULA_START.test(text) ? "'" + text : text;
  return '"' + (guarded.includes('"') ? guarded.replaceAll('"', '""') : guarded) + '"';
}

const csvRow = (row) => {
  let line = csvCell(row[0]);
  for (let i = 1; i < row.length; i += 1) line += ";" + csvCell(row[i]);
  return line;
};

export function exportCsv(rows) {
  return "\uFEFF" + rows.map(csvRow).join("\r\n");
}

// The same text as `exportCsv`, with `pause()` awaited between slices of rows.
export async function exportCsvInSlices(rows, pause, step = 500) {
  const parts = [];
  for (let from = 0; from < rows.length; from += step) {
    parts.push(
      rows
        .slice(from, from + step)
        .map(csvRow)
        .join("\r\n"),
    );
    await pause();
  }
  return "\uFEFF" + parts.join("\r\n");
}
