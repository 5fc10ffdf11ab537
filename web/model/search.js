// Deadline classes, the filter predicate with its text search, and the sort orders.
import { addDays, dayDate, timeOf } from "./dates.js";
import { shortDay } from "./dateTexts.js";
import { checklistCount, taskDetails } from "./records.js";

export const DEADLINE_NAMES = {
  "": "Любой срок",
  late: "Просрочено",
  today: "Сегодня",
  tomorrow: "Завтра",
  week: "Ближайшие 7 дней",
  empty: "Без срока",
  range: "Диапазон дат",
};

export const SORT_NAMES = {
  "": "Вручную",
  due: "Сначала ближайшие",
  latest: "Сначала дальние",
  high: "Сначала важные",
  low: "Сначала низкий приоритет",
  az: "Название · А–Я",
  za: "Название · Я–А",
  progress: "Прогресс · по убыванию",
};

export const emptyFilter = () => ({ query: "", tag: "", level: "" });

// The stored form of a filter: `query`, `tag` and `level` always as texts, `more` as a list
// of texts, every other set condition as text.
export function filterRecord(filter) {
  const record = emptyFilter();
  for (const [key, value] of Object.entries(filter ?? {})) {
    if (key === "more") {
      const more = Array.isArray(value) ? value.filter((name) => typeof name === "string" && name) : [];
      if (more.length) record.more = more;
    } else if (key === "query" || key === "tag" || key === "level") {
      record[key] = value === undefined || value === null ? "" : String(value);
    } else if (value !== undefined && value !== null && value !== "") {
      record[key] = String(value);
    }
  }
  return record;
}

export function dateContext(now = Date.now()) {
  const date = new Date(now);
  return {
    today: addDays(0, date),
    yesterday: addDays(-1, date),
    tomorrow: addDays(1, date),
    end: addDays(6, date),
    minute: timeOf(date),
  };
}

const taskTime = (task) => task.details?.time ?? "";

export function isOverdue(task, finished, today, minute) {
  if (finished || !task.due) return false;
  if (task.due < today) return true;
  const time = taskTime(task);
  return task.due === today && !!time && time <= minute;
}

export function deadlineClass(task, finished, now, context = dateContext(now)) {
  if (!task.due) return "empty";
  if (isOverdue(task, finished, context.today, context.minute)) return "late";
  if (task.due === context.today) return "today";
  if (task.due === context.tomorrow) return "tomorrow";
  return "other";
}

export function dayLabel(day, context) {
  if (day === context.today) return "Сегодня";
  if (day === context.tomorrow) return "Завтра";
  if (day === context.yesterday) return "Вчера";
  if (!dayDate(day)) return day;
  return shortDay(day).replace(".", "");
}

export const normalizeText = (text) =>
  String(text ?? "")
    .toLowerCase()
    .replaceAll("ё", "е");

export const queryWords = (text) => normalizeText(text).split(/\s+/).filter(Boolean);

export function searchFields(task) {
  const details = taskDetails(task);
  const fields = [
    { label: "Название", text: task.name },
    { label: "Описание", text: task.desc },
  ];
  for (const label of details.labels) fields.push({ label: "Метка", text: label.name });
  for (const comment of details.comments) fields.push({ label: "Комментарий", text: comment.text });
  for (const file of details.files) fields.push({ label: "Вложение", text: file.name });
  for (const list of details.lists) {
    fields.push({ label: "Чек-лист", text: list.name });
    for (const step of list.steps) fields.push({ label: "Чек-лист", text: step.text });
  }
  return fields;
}

// The normalised searchable text of a task, kept while the task record lives unchanged.
const textCache = new WeakMap();
export function taskText(task, details = taskDetails(task)) {
  let text = textCache.get(task);
  if (text === undefined) {
    const parts = [task.name, task.desc];
    for (const label of details.labels) parts.push(label.name);
    for (const comment of details.comments) parts.push(comment.text);
    for (const file of details.files) parts.push(file.name);
    for (const list of details.lists) {
      parts.push(list.name);
      for (const step of list.steps) parts.push(step.text);
    }
    text = normalizeText(parts.join(" "));
    textCache.set(task, text);
  }
  return text;
}

const COUNTED = ["tag", "level", "deadline", "stage", "column", "files", "comments", "checklist", "reminder"];

export const filterCount = (filter) => COUNTED.filter((key) => !!filter?.[key]).length;

export function matchesFilter(task, filter, finished, now, lane, boardName, words = queryWords(filter.query), context) {
  if (task.bin || lane.bin) return false;
  if (filter.level && String(task.p) !== String(filter.level)) return false;
  if (filter.column && lane.name !== filter.column) return false;
  if (filter.stage === "active" && finished) return false;
  if (filter.stage && filter.stage !== "active" && lane.stage !== filter.stage) return false;
  if (filter.deadline) {
    const ctx = context ?? dateContext(now);
    const due = task.due;
    if (filter.deadline === "range") {
      if (!due || (filter.from && due < filter.from) || (filter.to && due > filter.to)) return false;
    } else if (filter.deadline === "today") {
      if (due !== ctx.today) return false;
    } else if (filter.deadline === "week") {
      if (!due || due < ctx.today || due > ctx.end) return false;
    } else if (deadlineClass(task, finished, now, ctx) !== filter.deadline) {
      return false;
    }
  }
  if (!words.length && !filter.tag && !filter.files && !filter.comments && !filter.reminder && !filter.checklist)
    return true;
  const details = taskDetails(task);
  const wanted = [filter.tag, ...(filter.more ?? [])].filter(Boolean).map(normalizeText);
  if (wanted.length) {
    const names = new Set(details.labels.map((label) => normalizeText(label.name)));
    const present = wanted.filter((name) => names.has(name)).length;
    if (filter.tagMode === "all" ? present < wanted.length : present === 0) return false;
  }
  if (filter.files && (filter.files === "yes") !== details.files.length > 0) return false;
  if (filter.comments && (filter.comments === "yes") !== details.comments.length > 0) return false;
  if (filter.reminder) {
    const has = !finished && !!task.due && !!details.reminder;
    if ((filter.reminder === "yes") !== has) return false;
  }
  if (filter.checklist) {
    const { total, done } = checklistCount(details.lists);
    if (filter.checklist === "none") {
      if (total > 0) return false;
    } else if (
      total === 0 ||
      (filter.checklist === "open" && done === total) ||
      (filter.checklist === "done" && done < total)
    ) {
      return false;
    }
  }
  if (words.length) {
    // Words hold no blanks, so a word found in the joined text lies inside one of its parts.
    const own = taskText(task, details);
    const where = normalizeText(boardName) + " " + normalizeText(lane.name);
    if (!words.every((word) => own.includes(word) || where.includes(word))) return false;
  }
  return true;
}

let collator;
function compareNames(a, b) {
  collator ??= new Intl.Collator("ru", { numeric: true, sensitivity: "base" });
  return collator.compare(a, b);
}

function progressValue(task, finished) {
  if (finished) return 1;
  const details = taskDetails(task);
  const { total, done } = checklistCount(details.lists);
  if (total > 0) return done / total;
  return details.percent === undefined || details.percent === null ? -1 : details.percent / 100;
}

export function compareTasks(a, b, sort, aFinished, bFinished) {
  switch (sort) {
    case "due":
    case "latest": {
      if (!a.due || !b.due) return (a.due ? 0 : 1) - (b.due ? 0 : 1);
      const ka = a.due + "T" + (taskTime(a) || "24:00");
      const kb = b.due + "T" + (taskTime(b) || "24:00");
      const order = ka < kb ? -1 : ka > kb ? 1 : 0;
      return sort === "due" ? order : -order;
    }
    case "high":
      return b.p - a.p;
    case "low":
      return a.p - b.p;
    case "az":
      return compareNames(a.name, b.name);
    case "za":
      return compareNames(b.name, a.name);
    case "progress":
      return progressValue(b, bFinished) - progressValue(a, aFinished);
    default:
      return 0;
  }
}

export const STAGE_FILTER_NAMES = {
  "": "Все статусы",
  active: "Незавершённые",
  todo: "К выполнению",
  doing: "В работе",
  done: "Готово",
};
export const LEVEL_NAMES = { "": "Любой", 0: "Без приоритета", 1: "Низкий", 2: "Средний", 3: "Высокий" };
export const CHECKLIST_NAMES = {
  "": "Неважно",
  yes: "Есть пункты",
  open: "Есть незавершённые",
  done: "Всё выполнено",
  none: "Без пунктов",
};
export const PRESENCE_NAMES = { "": "Неважно", yes: "Есть", no: "Нет" };

// The condition chips of a filter, in their fixed order.
export function filterChips(filter) {
  const f = filter ?? {};
  const chips = [];
  if (f.stage) chips.push(STAGE_FILTER_NAMES[f.stage] ?? f.stage);
  if (f.column) chips.push("Колонка · " + f.column);
  if (f.level !== undefined && f.level !== "") chips.push(LEVEL_NAMES[f.level] ?? String(f.level));
  if (f.deadline === "range") {
    const parts = [f.from ? "с " + f.from : "", f.to ? "по " + f.to : ""].filter(Boolean);
    if (parts.length) chips.push(parts.join(" "));
  } else if (f.deadline) {
    chips.push(DEADLINE_NAMES[f.deadline] ?? f.deadline);
  }
  const labels = [f.tag, ...(f.more ?? [])].filter(Boolean);
  if (labels.length) chips.push(labels.join(f.tagMode === "all" ? " + " : " / "));
  if (f.files) chips.push(f.files === "yes" ? "С вложениями" : "Без вложений");
  if (f.comments) chips.push(f.comments === "yes" ? "С комментариями" : "Без комментариев");
  if (f.reminder) chips.push(f.reminder === "yes" ? "С напоминанием" : "Без напоминания");
  if (f.checklist) chips.push("Чек-лист · " + (CHECKLIST_NAMES[f.checklist] ?? f.checklist));
  return chips;
}

// The range check of the filter dialog: a message, or "" when the filter may be applied.
export function rangeProblem(filter) {
  if (filter?.deadline !== "range") return "";
  if (!filter.from && !filter.to) return "Задайте хотя бы одну границу периода.";
  if (filter.from && filter.to && filter.from > filter.to) return "Дата начала позже даты окончания.";
  return "";
}

const viewKey = (name) => normalizeText(String(name ?? "").trim());

export const viewNameTaken = (views, name, ownId) =>
  (views ?? []).some((view) => view.id !== ownId && viewKey(view.name) === viewKey(name));

// The name of a copy of a view: cut to 75 characters, " · Копия", then a number from 2 on.
export function viewCopyName(views, name) {
  const base = String(name).trim().slice(0, 75) + " · Копия";
  for (let attempt = 1; ; attempt += 1) {
    const candidate = attempt === 1 ? base : base + " " + attempt;
    if (!viewNameTaken(views, candidate)) return candidate;
  }
}

// The views with one saved: replaced in place when its id is known, else appended.
export function saveView(views, view) {
  const list = views ?? [];
  const at = list.findIndex((v) => v.id === view.id);
  if (at < 0) return [...list, view];
  return list.map((v, i) => (i === at ? view : v));
}

// The piece of a text shown around its earliest word: from 34 characters before it ("…" when
// cut), with the match marked. Positions are found on the normalised text, which keeps length.
export function highlight(text, words) {
  const source = String(text ?? "");
  const plain = normalizeText(source);
  let at = -1;
  let length = 0;
  for (const word of words) {
    const i = plain.indexOf(word);
    if (i >= 0 && (at < 0 || i < at)) {
      at = i;
      length = word.length;
    }
  }
  if (at < 0) return { cut: false, before: source, match: "", after: "" };
  const from = Math.max(0, at - 34);
  return {
    cut: from > 0,
    before: source.slice(from, at),
    match: source.slice(at, at + length),
    after: source.slice(at + length),
  };
}

// The matching line of a hit: the first searchable field after the name that holds a word.
export function matchingField(task, words) {
  if (words.length) {
    for (const field of searchFields(task).slice(1)) {
      const plain = normalizeText(field.text);
      if (words.some((word) => plain.includes(word))) return field;
    }
  }
  return { label: "", text: task.desc ?? "" };
}
