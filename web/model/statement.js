// The statement import: a CSV or XLSX table turned into new entries, with the accounts, categories
// and plans they name.
import { addDays } from "./dates.js";
import { ENTRY_KINDS, PALETTE, accountOf, isFinanceDay, newEntry, parseAmount } from "./finance.js";
import { validateFinance } from "./financeRules.js";
import { newId } from "./ids.js";
import { worksheet, xmlText } from "./xlsx.js";
import { errorText } from "./errors.js";

const MAX_FILE = 10485760;
const MAX_ROWS = 30001;
const MAX_FIELDS = 128;
const MAX_CELLS = 650000;
const MAX_TEXT = 32767;
const TOO_LARGE = "Слишком большая таблица.";

const GUARDED = /^'\s*[=+\-@'\t\r]/;

// Rows of a CSV text. Blank lines add no row and count toward no limit.
export function parseCsv(input) {
  const text = input.charCodeAt(0) === 0xfeff ? input.slice(1) : input;
  const firstEnd = text.search(/[\r\n]/);
  const first = firstEnd < 0 ? text : text.slice(0, firstEnd);
  const delimiter = first.includes(";") ? ";" : first.includes("\t") ? "\t" : ",";
  const d = delimiter.charCodeAt(0);
  const rows = [];
  let cells = 0;
  let row = [];
  let field = "";
  let blank = true;
  const endField = () => {
    if (field.length > MAX_TEXT || row.length >= MAX_FIELDS) throw new Error(TOO_LARGE);
    if (field.charCodeAt(0) === 39 && GUARDED.test(field)) field = field.slice(1);
    if (blank && field.trim()) blank = false;
    row.push(field);
    field = "";
  };
  const endRow = () => {
    if (!blank) {
      if (rows.length >= MAX_ROWS) throw new Error(TOO_LARGE);
      cells += row.length;
      if (cells > MAX_CELLS) throw new Error(TOO_LARGE);
      rows.push(row);
    }
    row = [];
    blank = true;
  };
  const n = text.length;
  let i = 0;
  let pending = false;
  while (i < n) {
    const c = text.charCodeAt(i);
    pending = true;
    if (c === 34 && field === "") {
      // A quoted part: up to the closing quote, doubled quotes giving one.
      i += 1;
      for (;;) {
        const q = text.indexOf('"', i);
        if (q < 0) throw new Error("Незакрытые кавычки в CSV.");
        field += text.slice(i, q);
        if (field.length > MAX_TEXT) throw new Error(TOO_LARGE);
        if (text.charCodeAt(q + 1) === 34) {
          field += '"';
          i = q + 2;
        } else {
          i = q + 1;
          break;
        }
      }
      // A quoted empty text still made a field.
      if (field === "") field = "";
      continue;
    }
    if (c === d) {
      endField();
      i += 1;
      continue;
    }
    if (c === 13 || c === 10) {
      endField();
      endRow();
      pending = false;
      i += c === 13 && text.charCodeAt(i + 1) === 10 ? 2 : 1;
      continue;
    }
    // Ordinary text up to the next delimiter, quote or line break.
    let j = i + 1;
    while (j < n) {
      const x = text.charCodeAt(j);
      if (x === d || x === 13 || x === 10) break;
      j += 1;
    }
    field += text.slice(i, j);
    if (field.length > MAX_TEXT) throw new Error(TOO_LARGE);
    i = j;
  }
  if (pending) {
    endField();
    endRow();
  }
  return rows;
}

export async function readTable(file) {
  if (file.size > MAX_FILE) throw new Error("Максимальный размер файла — 10 МБ.");
  const name = String(file.name ?? "").toLowerCase();
  const bytes = new Uint8Array(await file.arrayBuffer());
  if (name.endsWith(".xlsx")) return worksheet(bytes);
  if (!name.endsWith(".csv")) throw new Error("Выберите XLSX или CSV.");
  let text = new TextDecoder("utf-8").decode(bytes);
  if (text.includes("\ufffd")) {
    // Some programs put a UTF-8 mark before windows-1251 text; the mark is no part of the table.
    const marked = bytes[0] === 0xef && bytes[1] === 0xbb && bytes[2] === 0xbf;
    text = new TextDecoder("windows-1251").decode(marked ? bytes.subarray(3) : bytes);
  }
  return parseCsv(text);
}

export const normalizeName = (text) =>
  String(text ?? "")
    .trim()
    .toLowerCase()
    .replaceAll("ё", "е");

// A workbook leaves out the characters XML cannot hold, so names and notes read from one are
// matched after the same cleaning and an exported workbook finds its own accounts and entries
// again. A CSV keeps every character and is matched as it is.
const matchers = (workbook) => {
  const clean = workbook ? (text) => xmlText(String(text ?? "")) : (text) => String(text ?? "");
  return {
    matchName: (text) => normalizeName(clean(text)),
    matchKey: (e) => entryKey({ ...e, note: clean(e.note).trim() }),
  };
};

const FIELDS = {
  id: ["ID"],
  day: ["Дата", "Дата операции", "date"],
  amount: ["Сумма", "Сумма операции", "amount"],
  kind: ["Тип", "type"],
  account: ["Счёт", "account"],
  currency: ["Валюта", "currency"],
  opening: ["Начальный баланс"],
  note: ["Комментарий", "Описание", "note", "description"],
  category: ["Категория", "category"],
  to: ["Получатель", "to"],
  toCurrency: ["Валюта получателя"],
  toOpening: ["Баланс получателя"],
  received: ["Зачислено", "received"],
  plan: ["План"],
  planData: ["Данные плана"],
  cycle: ["Период"],
};

export function entryKey(e) {
  return JSON.stringify([e.day, e.kind, e.account, e.amount, e.category, e.note, e.to, e.received, e.plan, e.cycle]);
}

const PLAN_DATA_KINDS = ["goal", "bill", "lent", "owe"];
const PLAN_FREQUENCIES = ["week", "month", "year"];

function kindOf(wanted) {
  return Object.keys(ENTRY_KINDS).find((k) => normalizeName(ENTRY_KINDS[k].name) === wanted || k === wanted);
}

// The column of each field in the header row, -1 where the table has none.
function columnsOf(header) {
  const headers = header.map((h) => normalizeName(h));
  const column = {};
  for (const [field, names] of Object.entries(FIELDS)) {
    const wanted = names.map(normalizeName);
    column[field] = headers.findIndex((h) => wanted.includes(h));
  }
  if (column.day < 0 || column.amount < 0) throw new Error("Нужны столбцы «Дата» и «Сумма».");
  return column;
}

// Names are normalised once each; the cache is bounded so that a huge table cannot grow it.
function nameCache(matchName) {
  const names = new Map();
  return (text) => {
    let n = names.get(text);
    if (n === undefined) {
      n = matchName(text);
      if (names.size < 10000) names.set(text, n);
    }
    return n;
  };
}

function rowDay(written, today) {
  const dotted = /^(\d{2})\.(\d{2})\.(\d{4})$/.exec(written);
  const day = dotted ? `${dotted[3]}-${dotted[2]}-${dotted[1]}` : written;
  if (!isFinanceDay(day)) throw new Error("Нужна дата ГГГГ-ММ-ДД или ДД.ММ.ГГГГ.");
  if (day > today) throw new Error("Операции с будущей датой недоступны.");
  return day;
}

function rowAmount(text) {
  let amountText = text;
  if (amountText.startsWith("+")) amountText = amountText.slice(1);
  if (amountText.startsWith("\u2212")) amountText = "-" + amountText.slice(1);
  return parseAmount(amountText, true);
}

function planData(text) {
  const data = JSON.parse(text);
  if (
    !data ||
    typeof data !== "object" ||
    !PLAN_DATA_KINDS.includes(data.kind) ||
    !PLAN_FREQUENCIES.includes(data.frequency) ||
    !Number.isInteger(data.anchor) ||
    data.anchor < 1 ||
    data.anchor > 31
  )
    throw new Error("Неверные данные плана.");
  return data;
}

// The accounts, categories and plans the import works on: those of the workspace, and the new
// ones the rows name, made once each.
function importTargets(finance, account, normal, matchName) {
  const accounts = [...finance.accounts];
  const categories = [...finance.categories];
  const plans = [...finance.plans];
  const work = { ...finance, accounts, categories, plans };
  const accountByName = new Map(accounts.map((a) => [matchName(a.name), a]));
  const planByName = new Map(plans.map((p) => [matchName(p.name), p]));

  const importAccount = (name, currency, opening) => {
    let found = name ? accountByName.get(normal(name)) : accountOf(work, account);
    if (found) {
      if (currency && found.currency !== currency) throw new Error("Валюта не совпадает со счётом " + found.name);
      return found;
    }
    found = {
      id: newId(),
      name,
      type: "Другое",
      currency: currency || accountOf(work, account).currency,
      opening: opening ? parseAmount(opening, true) : 0,
      color: PALETTE[accounts.length % PALETTE.length],
    };
    accounts.push(found);
    accountByName.set(matchName(name), found);
    return found;
  };

  const importCategory = (path) => {
    let parent = "";
    for (const part of String(path ?? "")
      .split(" / ")
      .map((p) => p.trim())
      .filter(Boolean)) {
      const wanted = normal(part);
      let found = categories.find((c) => (c.parent || "") === parent && normal(c.name) === wanted);
      if (!found) {
        found = { id: newId(), name: part, icon: "tag", color: PALETTE[categories.length % PALETTE.length], parent };
        categories.push(found);
      }
      parent = found.id;
    }
    return parent;
  };

  // A plan named and not yet known is made from the row's plan data, paused.
  const importPlan = (name, dataText, accountId) => {
    let plan = planByName.get(normal(name));
    if (plan) return plan;
    const data = planData(dataText);
    plan = {
      id: newId(),
      kind: data.kind,
      name,
      account: accountId,
      category: importCategory(typeof data.category === "string" ? data.category : ""),
      amount: data.amount,
      due: typeof data.due === "string" ? data.due : "",
      frequency: data.frequency,
      anchor: data.anchor,
      remind: -1,
      paused: true,
      auto: false,
    };
    plans.push(plan);
    planByName.set(normal(name), plan);
    return plan;
  };

  return { work, importAccount, importCategory, importPlan };
}

// Tells a row already in the workspace or earlier in the table: by its ID when it has one, else
// by its contents, each existing entry matching one row at most.
function duplicateCheck(entries, matchKey) {
  // Existing entries by id; their keys are made only when a row needs them.
  const byId = new Map(entries.map((e) => [e.id, e]));
  const addedKeys = new Map();
  let unused = null;
  const unusedKeys = () => {
    if (!unused) {
      unused = new Map();
      for (const e of entries) {
        const key = matchKey(e);
        unused.set(key, (unused.get(key) ?? 0) + 1);
      }
    }
    return unused;
  };
  const keyOf = (id) => addedKeys.get(id) ?? (byId.has(id) ? matchKey(byId.get(id)) : undefined);
  return (entry, id) => {
    const key = matchKey(entry);
    const known = id ? keyOf(id) : undefined;
    if (known !== undefined) {
      if (known !== key) throw new Error("Есть другая операция с тем же ID. Проверьте выписку.");
      return true;
    }
    if (!id && unusedKeys().get(key) > 0) {
      unused.set(key, unused.get(key) - 1);
      return true;
    }
    if (id) addedKeys.set(id, key);
    return false;
  };
}

// One row's entry, with the accounts, categories and plan it names.
function rowEntry(cell, today, targets, normal) {
  const { importAccount, importCategory, importPlan } = targets;
  const day = rowDay(cell("day").split(/[\sT]/)[0], today);
  const amount = rowAmount(cell("amount"));
  const kindText = cell("kind");
  const kind = kindText ? kindOf(normal(kindText)) : amount < 0 ? "expense" : "income";
  if (!kind || amount === 0) throw new Error("Проверьте тип и сумму операции.");
  const source = importAccount(cell("account"), cell("currency").toUpperCase(), cell("opening"));
  const entry = {
    ...newEntry(source.id, day, kind),
    note: cell("note"),
    amount: Math.abs(amount),
    category: importCategory(cell("category")),
  };
  if (kind === "transfer") {
    const toName = cell("to");
    if (!toName) throw new Error("Не указан счёт получателя.");
    const target = importAccount(toName, cell("toCurrency").toUpperCase(), cell("toOpening"));
    entry.to = target.id;
    entry.received = target.currency === source.currency ? entry.amount : parseAmount(cell("received"));
  }
  const planName = cell("plan");
  if (planName) {
    entry.plan = importPlan(planName, cell("planData"), source.id).id;
    entry.cycle = cell("cycle");
  }
  const id = cell("id");
  if (id) entry.id = id;
  return entry;
}

// New entries from a table whose first row holds the headers. Rows are reported by their place in
// the table, the header being row 1. A table read from a workbook carries `workbook`.
export function importRows(finance, rows, account, now = Date.now()) {
  if (rows.length < 2 || rows.length > MAX_ROWS) throw new Error("Нужны заголовки и от 1 до 30 000 операций.");
  const column = columnsOf(rows[0]);
  const today = addDays(0, now);
  const { matchName, matchKey } = matchers(rows.workbook === true);
  const normal = nameCache(matchName);
  const targets = importTargets(finance, account, normal, matchName);
  const isDuplicate = duplicateCheck(finance.entries, matchKey);
  const added = [];
  let skipped = 0;
  for (let r = 1; r < rows.length; r += 1) {
    const row = rows[r];
    const cell = (field) => (column[field] < 0 ? "" : String(row[column[field]] ?? "").trim());
    try {
      const entry = rowEntry(cell, today, targets, normal);
      if (isDuplicate(entry, cell("id"))) skipped += 1;
      else added.push(entry);
    } catch (error) {
      throw new Error("Строка " + (r + 1) + " · " + errorText(error));
    }
  }
  const result = validateFinance({ ...targets.work, entries: [...added, ...finance.entries] });
  return { finance: result, added, skipped };
}
