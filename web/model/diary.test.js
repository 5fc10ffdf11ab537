import { describe, expect, test } from "vitest";
import {
  diaryMonthGrid,
  diaryNames,
  diaryStats,
  filterPages,
  formatSelection,
  halfYear,
  initialDiary,
  insertTemplate,
  memoriesOf,
  movePage,
  parseTags,
  putSlot,
  ratingText,
  savePage,
  saveJournal,
  saveTemplate,
  deleteTemplate,
  setDiaryReminder,
  stepRating,
  wordCount,
} from "./diary.js";
import { isDiaryDay, pageHeading } from "./diaryVault.js";
import { at, deepFreeze } from "./testkit.js";

const page = (fields = {}) => ({
  id: fields.id ?? `p-${fields.day}-${fields.created ?? 0}`,
  book: "j",
  day: "2025-03-05",
  created: 0,
  updated: 0,
  title: "",
  text: "",
  tags: [],
  star: false,
  mood: 0,
  energy: 0,
  files: [],
  ...fields,
});
const contents = (pages = [], extra = {}) =>
  deepFreeze({
    journals: [{ id: "j", name: "Личный", template: "t1" }],
    pages,
    idle: 5,
    templates: [{ id: "t1", name: "Итоги дня", text: "Что было?" }],
    ...extra,
  });
const days = (list) => list.map((p) => p.day);

describe("days and headings", () => {
  test.each([
    ["2024-02-29", true],
    ["2023-02-29", false],
    ["1900-01-01", true],
    ["1899-12-31", false],
    ["9998-12-31", true],
    ["9999-01-01", false],
    ["2025-13-01", false],
    ["2025-4-01", false],
    ["2010-03-28", true],
    ["", false],
    [20250301, false],
  ])("isDiaryDay(%s) is %s", (day, ok) => expect(isDiaryDay(day)).toBe(ok));

  test.each([
    ["the trimmed title", { title: "  Поездка  ", text: "текст" }, "Поездка"],
    ["the first line of the trimmed text", { text: "\n\n  Первая строка\nвторая" }, "Первая строка"],
    ["cut to 100 characters", { text: "я".repeat(120) }, "я".repeat(100)],
    ["the long date without a text", { day: "2010-03-28" }, "Запись за 28 марта 2010 г."],
    ["the long date of a leap day", { day: "2024-02-29", text: "   " }, "Запись за 29 февраля 2024 г."],
  ])("pageHeading: %s", (_, fields, heading) => expect(pageHeading(page(fields))).toBe(heading));
});

describe("tags, search and memories", () => {
  test.each([
    ["a word twice in two spellings, a third after ; and #", "Море, МОРЕ; #горы", ["МОРЕ", "горы"]],
    ["line breaks and empty parts", "работа\n\n, ,дом#", ["работа", "дом"]],
    ["nothing", "  ,;# ", []],
  ])("parseTags: %s", (_, text, tags) => expect(parseTags(text)).toEqual(tags));

  const pages = deepFreeze([
    page({ day: "2025-03-01", created: 5, title: "Поход", text: "Горы и снег", tags: ["отдых"] }),
    page({ day: "2025-03-03", created: 1, text: "Работа над отчётом", star: true }),
    page({
      day: "2025-03-03",
      created: 9,
      text: "Вечер",
      files: [{ id: "f", name: "Билет.pdf", size: 3, mime: "", thumb: "" }],
    }),
    page({ day: "2025-02-10", created: 3, text: "Снег во дворе", tags: ["дом"], star: true }),
  ]);
  test.each([
    [
      "everything, newest day first, then newest created",
      ["", "", false, ""],
      ["2025-03-03/9", "2025-03-03/1", "2025-03-01/5", "2025-02-10/3"],
    ],
    ["every word somewhere, any case", ["  СНЕГ   горы ", "", false, ""], ["2025-03-01/5"]],
    ["a word in an attachment name", ["билет", "", false, ""], ["2025-03-03/9"]],
    ["the day text itself", ["2025-02", "", false, ""], ["2025-02-10/3"]],
    ["by tag", ["", "дом", false, ""], ["2025-02-10/3"]],
    ["starred of one day", ["", "", true, "2025-03-03"], ["2025-03-03/1"]],
  ])("filterPages: %s", (_, args, expected) => {
    expect(filterPages(pages, ...args).map((p) => `${p.day}/${p.created}`)).toEqual(expected);
  });

  test.each([
    [
      "29 February: earlier 29 Februaries, 7 and 30 days back",
      "2024-02-29",
      ["2024-02-29", "2024-02-22", "2024-01-30", "2023-02-28", "2023-03-01", "2020-02-29", "2024-02-21"],
      ["2024-02-22", "2024-01-30", "2020-02-29"],
    ],
    [
      "a week after the Moscow clock change",
      "2010-04-04",
      ["2010-03-28", "2010-03-29", "2009-04-04"],
      ["2010-03-28", "2009-04-04"],
    ],
    ["30 days after the Berlin clock change", "2025-04-29", ["2025-03-30", "2025-03-31", "2025-04-29"], ["2025-03-30"]],
    ["a week after the Berlin clock change", "2025-04-06", ["2025-03-30", "2026-04-06"], ["2025-03-30"]],
  ])("memoriesOf: %s", (_, today, list, expected) => {
    expect(
      days(
        memoriesOf(
          list.map((day) => page({ day })),
          today,
        ),
      ),
    ).toEqual(expected);
  });
});

describe("figures", () => {
  test.each([
    [
      "today counts only with an entry: yesterday and before give 2",
      "2025-03-05",
      ["2025-03-04", "2025-03-03", "2025-03-01"],
      2,
    ],
    ["ending today", "2025-03-05", ["2025-03-05", "2025-03-04", "2025-03-02"], 2],
    ["over the Moscow clock change", "2010-03-29", ["2010-03-29", "2010-03-28", "2010-03-27", "2010-03-26"], 4],
    ["over the Berlin clock change", "2025-03-31", ["2025-03-30", "2025-03-29"], 2],
    ["over 29 February", "2024-03-01", ["2024-03-01", "2024-02-29", "2024-02-28"], 3],
    ["a gap of two days", "2025-03-05", ["2025-03-03"], 0],
  ])("streak: %s", (_, today, list, streak) => {
    expect(
      diaryStats(
        list.map((day) => page({ day })),
        today,
      ).streak,
    ).toBe(streak);
  });

  test("counts, words and averages of the rated entries only", () => {
    const stats = diaryStats(
      [
        page({ day: "2025-03-01", text: "раз два\nтри", mood: 2.37, energy: 0 }),
        page({ day: "2025-03-01", text: "  ", mood: 4.63, energy: 5 }),
        page({ day: "2025-03-02", text: "четыре" }),
      ],
      "2025-03-02",
    );
    expect(stats).toEqual({ days: 2, count: 3, words: 4, streak: 2, mood: 3.5, energy: 5 });
    expect(diaryStats([], "2025-03-02")).toEqual({ days: 0, count: 0, words: 0, streak: 0, mood: 0, energy: 0 });
  });

  test.each([
    ["", 0],
    ["  один  ", 1],
    ["раз два\tтри\nчетыре", 4],
    ["a\u00a0b\u3000c", 3],
    ["слово,слово", 1],
  ])("wordCount(%j) = %i", (text, n) => expect(wordCount(text)).toBe(n));

  test("half a year of bars, oldest first, across a new year", () => {
    const bars = halfYear(
      [page({ day: "2025-01-02" }), page({ day: "2025-01-09" }), page({ day: "2024-11-30" })],
      "2025-02-14",
    );
    expect(bars.map((b) => [b.month, b.count, Math.round(b.height)])).toEqual([
      ["2024-09", 0, 3],
      ["2024-10", 0, 3],
      ["2024-11", 1, 48],
      ["2024-12", 0, 3],
      ["2025-01", 2, 95],
      ["2025-02", 0, 3],
    ]);
  });

  test("the month grid starts on the Monday on or before the first, 42 days", () => {
    const grid = diaryMonthGrid("2024-02-10");
    expect([grid.length, grid[0], grid[3], grid[41]]).toEqual([42, "2024-01-29", "2024-02-01", "2024-03-10"]);
  });
});

describe("saving a page", () => {
  test.each([
    ["only a mood of 2.37", { mood: 2.37 }],
    ["only a title", { title: " Итог " }],
    ["only a file", { files: [{ id: "diary-1", name: "a", size: 1, mime: "", thumb: "" }] }],
  ])("an entry with %s is saved in front, draft gone", (_, fields) => {
    const saved = savePage(
      contents([page({ id: "old" })], { draft: page({ id: "d" }) }),
      page({ id: "new", ...fields }),
      777,
    );
    expect(saved.pages.map((p) => p.id)).toEqual(["new", "old"]);
    expect(saved.pages[0]).toMatchObject({ updated: 777, title: (fields.title ?? "").trim() });
    expect("draft" in saved).toBe(false);
  });

  test("an existing entry is replaced where it stands", () => {
    const saved = savePage(
      contents([page({ id: "a" }), page({ id: "b", text: "x" })]),
      page({ id: "b", text: "новый" }),
      5,
    );
    expect(saved.pages.map((p) => [p.id, p.text])).toEqual([
      ["a", ""],
      ["b", "новый"],
    ]);
  });

  test.each([
    ["nothing at all", { text: "  \n" }, "Добавьте текст, настроение, энергию или вложение."],
    ["an unknown journal", { book: "other", text: "x" }, "Проверьте дневник и дату."],
    ["an impossible day", { day: "2025-02-29", text: "x" }, "Проверьте дневник и дату."],
  ])("refused: %s", (_, fields, message) => {
    expect(() => savePage(contents(), page(fields), 1)).toThrow(message);
  });
});

describe("the writing reminder", () => {
  const ws = deepFreeze({
    reminders: [
      { id: "diary-write", name: "x", at: "2025-01-01T10:00" },
      { id: "diary-write/later/1", name: "x", at: "2025-01-01T10:10" },
      { id: "other", name: "Своё", at: "2025-01-01T09:00" },
    ],
  });
  test.each([
    [
      "all seven days: daily, today while the time is ahead",
      at(2025, 3, 5, 20, 0),
      { time: "21:00", days: [0, 1, 2, 3, 4, 5, 6] },
      "2025-03-05T21:00",
      { kind: "daily", step: 1 },
    ],
    [
      "Monday to Friday: weekly, tomorrow once the time passed",
      at(2025, 3, 5, 21, 0),
      { time: "21:00", days: [4, 0, 1, 2, 3] },
      "2025-03-06T21:00",
      { kind: "weekly", days: [0, 1, 2, 3, 4] },
    ],
    [
      "the night of the Moscow clock change",
      at(2010, 3, 27, 23, 30),
      { time: "02:30", days: [6] },
      "2010-03-28T02:30",
      { kind: "weekly", days: [6] },
    ],
    [
      "over the Berlin clock change to the next Sunday",
      at(2025, 3, 30, 22, 0),
      { time: "21:00", days: [6] },
      "2025-04-06T21:00",
      { kind: "weekly", days: [6] },
    ],
    [
      "on 29 February, a Thursday, for Friday",
      at(2024, 2, 29, 8, 0),
      { time: "07:00", days: [4] },
      "2024-03-01T07:00",
      { kind: "weekly", days: [4] },
    ],
    [
      "a weekday that is today but past: a week on",
      at(2025, 3, 5, 22, 0),
      { time: "21:59", days: [2] },
      "2025-03-12T21:59",
      { kind: "weekly", days: [2] },
    ],
  ])("%s", (_, now, change, first, repeat) => {
    const next = setDiaryReminder(ws, change, now);
    expect(next.reminders).toEqual([
      ws.reminders[2],
      { id: "diary-write", name: "Время для записи в дневнике", at: first, repeat },
    ]);
  });

  test("switched off: the reminder and its snoozed copies go", () => {
    expect(setDiaryReminder(ws, { time: "", days: [] }, 0).reminders).toEqual([ws.reminders[2]]);
  });

  test.each([
    [{ time: "21:00", days: [] }, "Укажите время и дни напоминания."],
    [{ time: "21:00" }, "Укажите время и дни напоминания."],
    [{ time: "21:00", days: [7, -1, 1.5] }, "Укажите время и дни напоминания."],
    [{ time: "24:00", days: [1] }, "Укажите время и дни напоминания."],
    [{ days: [1] }, "Укажите время и дни напоминания."],
    [{ time: "9:00", days: [1] }, "Укажите время и дни напоминания."],
  ])("refused: %j", (change, message) => expect(() => setDiaryReminder(ws, change, 0)).toThrow(message));
});

describe("editor helpers and ratings", () => {
  test.each([
    ["bold", "один два", 5, 8, "один **два**", 7, 10],
    ["italic", "один два", 0, 4, "*один* два", 1, 5],
    ["heading", "один два", 5, 8, "один ## два", 8, 11],
    ["list", "один", 0, 0, "- один", 2, 2],
  ])("formatSelection: %s", (kind, text, start, end, out, s, e) => {
    expect(formatSelection(text, start, end, kind)).toEqual({ text: out, start: s, end: e });
  });

  test.each([
    ["", "Шаблон", "Шаблон"],
    ["Текст \n\n", "Шаблон", "Текст\n\nШаблон"],
  ])("insertTemplate(%j)", (text, template, out) => expect(insertTemplate(text, { text: template })).toBe(out));

  test.each([
    [0, "ArrowUp", false, 3.1],
    [0, " ", false, 3],
    [4.95, "ArrowRight", false, 5],
    [1.05, "ArrowDown", false, 1],
    [2.37, "ArrowLeft", true, 1.37],
    [2, "Delete", false, 0],
    [2, "Enter", false, null],
    [2, "a", false, null],
  ])("stepRating(%s, %s, shift %s) = %s", (value, key, shift, out) => expect(stepRating(value, key, shift)).toBe(out));

  test.each([
    ["mood", 0, "Без оценки"],
    ["mood", 2.37, "Грустно · 2,37 из 5"],
    ["energy", 4.5, "Полон сил · 4,5 из 5"],
    ["energy", 1, "Нет сил · 1 из 5"],
  ])("ratingText(%s, %s)", (kind, value, text) => expect(ratingText(kind, value)).toBe(text));
});

describe("journal, templates and the shelf", () => {
  test("journal names are unique ignoring case", () => {
    const c = contents([], {
      journals: [
        { id: "j", name: "Личный" },
        { id: "k", name: "Работа" },
      ],
    });
    expect(() => saveJournal(c, { id: "k", name: " личный " })).toThrow("Укажите уникальное название дневника.");
    expect(saveJournal(c, { id: "k", name: " Путешествия " }).journals[1].name).toBe("Путешествия");
  });

  test("templates: checked, put in front, and a deleted one leaves the journals blank", () => {
    const c = contents();
    expect(() => saveTemplate(c, { id: "n", name: "итоги ДНЯ", text: "x" })).toThrow("Это название уже занято.");
    expect(() => saveTemplate(c, { id: "n", name: " ", text: "x" })).toThrow("Заполните название и текст шаблона.");
    expect(saveTemplate(c, { id: "n", name: " Новый ", text: "x" }).templates.map((t) => t.name)).toEqual([
      "Новый",
      "Итоги дня",
    ]);
    const gone = deleteTemplate(c, "t1");
    expect([gone.templates, gone.journals[0].template]).toEqual([[], ""]);
  });

  test("moving a page: in front of the target, gone from the source with its draft", () => {
    const source = contents([page({ id: "a" }), page({ id: "b" })], { draft: page({ id: "a" }) });
    const target = contents([page({ id: "c", book: "t" })], { journals: [{ id: "t" }] });
    const moved = movePage(source, target, source.pages[0], "t");
    expect([moved.source.pages.map((p) => p.id), "draft" in moved.source]).toEqual([["b"], false]);
    expect(moved.target.pages.map((p) => [p.id, p.book])).toEqual([
      ["a", "t"],
      ["c", "t"],
    ]);
    expect(() => movePage(source, moved.target, source.pages[0], "t")).toThrow("Запись уже есть в этом дневнике.");
  });

  const locked = { salt: "c2FsdA==" };
  const shelf = deepFreeze({
    version: 2,
    books: [
      { id: "a", vault: locked },
      { id: "b", name: "Открытый", vault: { salt: "" } },
      { id: "c", vault: locked },
    ],
  });
  test.each([
    ["a pending recovery", shelf, { id: "c" }, "c"],
    ["the first slot without a code", shelf, undefined, "b"],
    ["else the first slot", { version: 2, books: [shelf.books[0]] }, undefined, "a"],
    ["else the legacy vault", { version: 2, books: [], legacy: {} }, undefined, "legacy"],
    ["else a new diary", { version: 2, books: [] }, undefined, "new"],
  ])("initial selection: %s", (_, s, pending, id) => expect(initialDiary(s, pending)).toBe(id));

  test("names: clear, from the open session, or numbered; protected others marked", () => {
    expect(diaryNames(shelf, "a", "Секретный", "a").map((n) => n.name)).toEqual([
      "Секретный",
      "Открытый",
      "Дневник 3 · с защитой",
    ]);
    expect(putSlot(shelf, "b", null).books.map((s) => s.id)).toEqual(["a", "c"]);
    expect(putSlot(shelf, "d", { id: "d" }).books.map((s) => s.id)).toEqual(["a", "b", "c", "d"]);
  });
});
