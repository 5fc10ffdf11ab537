// The diary's journal rules: filters, memories, figures, tags, saving a page, the writing
// reminder, and the shelf changes the diary view hands to the workspace. Nothing here touches
// keys: the sealed form is the vault's business (diaryVault.js).
import { addDays, dayDiff, isTime, shiftDay, timeOf, weekdayOf } from "./dates.js";
import { isDiaryDay } from "./diaryVault.js";

const DIARY_REMINDER = "diary-write";
const REMINDER_NAME = "Время для записи в дневнике";
export const PAGE_STEP = 40;

export const MOOD_WORDS = ["Без оценки", "Очень тяжело", "Грустно", "Спокойно", "Хорошо", "Отлично"];
const ENERGY_WORDS = ["Без оценки", "Нет сил", "Мало сил", "Умеренная", "Много сил", "Полон сил"];

const collator = new Intl.Collator("ru-RU");
const lower = (text) => String(text ?? "").toLowerCase();

export function parseTags(text) {
  const order = [];
  const spelling = new Map();
  for (const part of String(text ?? "").split(/[,;#\n\r]/)) {
    const tag = part.trim();
    if (!tag) continue;
    const key = lower(tag);
    if (!spelling.has(key)) order.push(key);
    spelling.set(key, tag);
  }
  return order.map((key) => spelling.get(key));
}

const newestFirst = (a, b) => (a.day === b.day ? b.created - a.created : a.day < b.day ? 1 : -1);

// Pages are never changed in place, so each one's search text is made once.
const haystacks = new WeakMap();
function haystackOf(page) {
  let text = haystacks.get(page);
  if (text === undefined) {
    text = lower(
      [page.title, page.text, ...(page.tags ?? []), page.day, ...(page.files ?? []).map((f) => f.name)].join(" "),
    );
    haystacks.set(page, text);
  }
  return text;
}

export function filterPages(pages, query, tag, starred, day) {
  const words = lower(query).trim().split(/\s+/).filter(Boolean);
  return pages
    .filter((page) => {
      if (day && page.day !== day) return false;
      if (starred && !page.star) return false;
      if (tag && !(page.tags ?? []).includes(tag)) return false;
      if (!words.length) return true;
      const haystack = haystackOf(page);
      return words.every((w) => haystack.includes(w));
    })
    .sort(newestFirst);
}

export function memoriesOf(pages, today) {
  const monthDay = today.slice(5);
  return pages
    .filter((page) => {
      if (!(page.day < today)) return false;
      const back = dayDiff(page.day, today);
      return back === 7 || back === 30 || (page.day.slice(5) === monthDay && page.day.slice(0, 4) < today.slice(0, 4));
    })
    .sort(newestFirst);
}

// Runs of non-blank characters, counted without building the words.
export function wordCount(text) {
  const s = String(text ?? "");
  let count = 0;
  let inWord = false;
  for (let i = 0; i < s.length; i += 1) {
    const c = s.charCodeAt(i);
    const blank =
      c === 32 ||
      (c >= 9 && c <= 13) ||
      c === 160 ||
      c === 0x3000 ||
      c === 0x2028 ||
      c === 0x2029 ||
      c === 0xfeff ||
      c === 0x1680 ||
      (c >= 0x2000 && c <= 0x200a) ||
      c === 0x202f ||
      c === 0x205f;
    if (blank) inWord = false;
    else if (!inWord) {
      inWord = true;
      count += 1;
    }
  }
  return count;
}

const average = (values) => (values.length ? values.reduce((a, b) => a + b, 0) / values.length : 0);

export function diaryStats(pages, today) {
  const days = new Set(pages.map((p) => p.day));
  let streak = 0;
  let day = days.has(today) ? today : shiftDay(today, -1);
  while (days.has(day)) {
    streak += 1;
    day = shiftDay(day, -1);
  }
  return {
    days: days.size,
    count: pages.length,
    words: pages.reduce((sum, p) => sum + wordCount(p.text), 0),
    streak,
    mood: average(pages.map((p) => p.mood).filter((v) => v > 0)),
    energy: average(pages.map((p) => p.energy).filter((v) => v > 0)),
  };
}

export function savePage(contents, page, now = Date.now()) {
  if (!contents.journals.some((j) => j.id === page.book) || !isDiaryDay(page.day))
    throw new Error("Проверьте дневник и дату.");
  const title = String(page.title ?? "").trim();
  if (
    !title &&
    !String(page.text ?? "").trim() &&
    !(page.mood > 0) &&
    !(page.energy > 0) &&
    !(page.files ?? []).length
  ) {
    throw new Error("Добавьте текст, настроение, энергию или вложение.");
  }
  const saved = { ...page, title, updated: now };
  const { draft: _draft, ...rest } = contents;
  const at = contents.pages.findIndex((p) => p.id === page.id);
  const pages = at < 0 ? [saved, ...contents.pages] : contents.pages.map((p, i) => (i === at ? saved : p));
  return { ...rest, pages };
}

// The shared writing reminder: `time` "" switches it off; otherwise a time and the weekdays.
export function setDiaryReminder(workspace, change, now = Date.now()) {
  const kept = (workspace.reminders ?? []).filter(
    (r) => r.id !== DIARY_REMINDER && !String(r.id).startsWith(DIARY_REMINDER + "/later/"),
  );
  if (change?.time === "") return { ...workspace, reminders: kept };
  const time = change?.time;
  if (typeof time !== "string" || !isTime(time)) throw new Error("Укажите время и дни напоминания.");
  const days = [...new Set((change.days ?? []).filter((d) => Number.isInteger(d) && d >= 0 && d <= 6))].sort(
    (a, b) => a - b,
  );
  if (!days.length) throw new Error("Укажите время и дни напоминания.");
  const ahead = time > timeOf(now);
  let first = "";
  for (let i = ahead ? 0 : 1; i < (ahead ? 7 : 8) && !first; i += 1) {
    const day = addDays(i, now);
    if (days.includes(weekdayOf(day))) first = day;
  }
  if (!first) throw new Error("Выберите дни недели.");
  const repeat = days.length === 7 ? { kind: "daily", step: 1 } : { kind: "weekly", days };
  return {
    ...workspace,
    reminders: [...kept, { id: DIARY_REMINDER, name: REMINDER_NAME, at: `${first}T${time}`, repeat }],
  };
}

export function diaryReminder(workspace) {
  return (workspace.reminders ?? []).find((r) => r.id === DIARY_REMINDER) ?? null;
}

// ---- ratings ----

const ratingIndex = (value) => (value > 0 ? Math.min(5, Math.max(1, Math.round(value))) : 0);
export const ratingWord = (kind, value) => (kind === "energy" ? ENERGY_WORDS : MOOD_WORDS)[ratingIndex(value)];

export function ratingText(kind, value) {
  const word = ratingWord(kind, value);
  if (!(value > 0)) return word;
  return `${word} · ${Number(value.toFixed(2)).toString().replace(".", ",")} из 5`;
}

// The value after a key on the rating slider; null when the key does not change it, 0 to clear.
export function stepRating(value, key, shift = false) {
  if (key === "Delete" || key === "Backspace") return 0;
  if (key === " " || key === "Enter") return value > 0 ? null : 3;
  const delta = { ArrowUp: 1, ArrowRight: 1, ArrowDown: -1, ArrowLeft: -1 }[key];
  if (!delta) return null;
  const next = (value > 0 ? value : 3) + delta * (shift ? 1 : 0.1);
  return Math.round(Math.min(5, Math.max(1, next)) * 100) / 100;
}

// ---- editor helpers ----

// The selection wrapped or prefixed: the new text and where the selection moves.
export function formatSelection(text, start, end, kind) {
  const wrap = { bold: "**", italic: "*" }[kind];
  if (wrap) {
    return {
      text: text.slice(0, start) + wrap + text.slice(start, end) + wrap + text.slice(end),
      start: start + wrap.length,
      end: end + wrap.length,
    };
  }
  const prefix = kind === "heading" ? "## " : "- ";
  return {
    text: text.slice(0, start) + prefix + text.slice(start),
    start: start + prefix.length,
    end: end + prefix.length,
  };
}

export function insertTemplate(text, template) {
  const body = String(text ?? "").trimEnd();
  return body ? `${body}\n\n${template.text}` : template.text;
}

export function allTags(pages) {
  return [...new Set(pages.flatMap((p) => p.tags ?? []))].sort(collator.compare);
}

// ---- contents changes ----

export function withDraft(contents, page) {
  return { ...contents, draft: page };
}

function withoutDraft(contents) {
  const { draft: _draft, ...rest } = contents;
  return rest;
}

function deletePage(contents, id) {
  return withoutDraft({ ...contents, pages: contents.pages.filter((p) => p.id !== id) });
}

export function toggleStar(contents, id) {
  return { ...contents, pages: contents.pages.map((p) => (p.id === id ? { ...p, star: !p.star } : p)) };
}

export function setIdle(contents, idle) {
  return { ...contents, idle };
}

export function saveJournal(contents, journal) {
  const name = String(journal.name ?? "").trim();
  const taken = contents.journals.some((j) => j.id !== journal.id && lower(j.name) === lower(name));
  if (!name || taken) throw new Error("Укажите уникальное название дневника.");
  return { ...contents, journals: contents.journals.map((j) => (j.id === journal.id ? { ...journal, name } : j)) };
}

export function deleteJournal(contents, id) {
  return withoutDraft({
    ...contents,
    journals: contents.journals.filter((j) => j.id !== id),
    pages: contents.pages.filter((p) => p.book !== id),
  });
}

export function saveTemplate(contents, template) {
  const name = String(template.name ?? "").trim();
  if (!name || !String(template.text ?? "").trim()) throw new Error("Заполните название и текст шаблона.");
  if (contents.templates.some((t) => t.id !== template.id && lower(t.name) === lower(name)))
    throw new Error("Это название уже занято.");
  const saved = { id: template.id, name, text: template.text };
  const exists = contents.templates.some((t) => t.id === template.id);
  return {
    ...contents,
    templates: exists
      ? contents.templates.map((t) => (t.id === template.id ? saved : t))
      : [saved, ...contents.templates],
  };
}

export function deleteTemplate(contents, id) {
  return {
    ...contents,
    templates: contents.templates.filter((t) => t.id !== id),
    journals: contents.journals.map((j) => (j.template === id ? { ...j, template: "" } : j)),
  };
}

// The target's contents with the moved page in front, and the source without it and its draft.
export function movePage(source, target, page, targetId) {
  if (target.pages.some((p) => p.id === page.id) || target.draft?.id === page.id)
    throw new Error("Запись уже есть в этом дневнике.");
  return {
    source: deletePage(source, page.id),
    target: { ...target, pages: [{ ...page, book: targetId }, ...target.pages] },
  };
}

// ---- statistics of a month ----

export function monthPages(pages, month) {
  return pages.filter((p) => p.day.slice(0, 7) === month.slice(0, 7));
}

export function moodRows(pages) {
  return [1, 2, 3, 4, 5].map((i) => ({
    index: i,
    count: pages.filter((p) => p.mood > 0 && Math.round(p.mood) === i).length,
  }));
}

export function halfYear(pages, month) {
  const first = month.slice(0, 7) + "-01";
  const months = [];
  for (let n = 5; n >= 0; n -= 1) {
    const [y, m] = first.split("-").map(Number);
    const total = y * 12 + (m - 1) - n;
    const key = `${String(Math.floor(total / 12)).padStart(4, "0")}-${String((total % 12) + 1).padStart(2, "0")}`;
    months.push({ month: key, count: pages.filter((p) => p.day.startsWith(key)).length });
  }
  const top = Math.max(1, ...months.map((m) => m.count));
  return months.map((m) => ({ ...m, height: Math.max(3, (95 * m.count) / top) }));
}

// ---- the shelf and the workspace ----

export function setDiaryShelf(workspace, shelf) {
  return { ...workspace, personal: { ...workspace.personal, diary: shelf } };
}

export const slotHasCode = (slot) => !!slot?.vault?.salt;

export function defaultDiary(shelf) {
  const books = shelf.books ?? [];
  return books.find((s) => !slotHasCode(s))?.id ?? books[0]?.id ?? (shelf.legacy ? "legacy" : "new");
}

export function initialDiary(shelf, pending) {
  return pending ? pending.id : defaultDiary(shelf);
}

// The names shown in the diary lists: clear names, the open journal's name, or a numbered one.
export function diaryNames(shelf, openId, openName, selected) {
  return (shelf.books ?? []).map((slot, i) => {
    let name = slot.name ?? (slot.id === openId && openName ? openName : `Дневник ${i + 1}`);
    if (slotHasCode(slot) && slot.id !== selected) name += " · с защитой";
    return { id: slot.id, name, locked: slotHasCode(slot) };
  });
}

// The shelf with one slot replaced, appended, or (null) removed.
export function putSlot(shelf, id, slot) {
  const books = shelf.books ?? [];
  const at = books.findIndex((s) => s.id === id);
  let next;
  if (!slot) next = books.filter((s) => s.id !== id);
  else if (at < 0) next = [...books, slot];
  else next = books.map((s, i) => (i === at ? slot : s));
  return { ...shelf, books: next };
}

// The slot after its contents were sealed again: a clear name follows the journal's name.
export function resealedSlot(slot, vault, contents) {
  const next = { id: slot.id, vault };
  if (slot.name !== undefined) next.name = contents.journals[0].name;
  return next;
}

export const newDiaryName = (shelf) =>
  (shelf.books ?? []).length ? `Дневник ${shelf.books.length + 1}` : "Мой дневник";

// The 42 days of the calendar panel, from the Monday on or before the first of the month.
export function diaryMonthGrid(month) {
  const first = month.slice(0, 7) + "-01";
  const start = shiftDay(first, -weekdayOf(first));
  return Array.from({ length: 42 }, (_, i) => shiftDay(start, i));
}
