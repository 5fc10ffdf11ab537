import { describe, expect, test } from "vitest";
import {
  compareTasks,
  dateContext,
  dayLabel,
  deadlineClass,
  filterCount,
  filterRecord,
  isOverdue,
  matchesFilter,
  normalizeText,
  queryWords,
  searchFields,
} from "./search.js";
import { at, details, task } from "./testkit.js";

describe("deadlines", () => {
  const timed = (due, time) => task({ due, details: details({ time }) });
  test.each([
    ["due today at 10:00, asked 10:00", timed("2025-03-14", "10:00"), false, "10:00", true],
    ["due today at 10:00, asked 09:59", timed("2025-03-14", "10:00"), false, "09:59", false],
    ["due today without time", task({ due: "2025-03-14" }), false, "23:59", false],
    ["due yesterday", task({ due: "2025-03-13" }), false, "00:00", true],
    ["due yesterday but finished", task({ due: "2025-03-13" }), true, "00:00", false],
    ["no due day", task(), false, "12:00", false],
  ])("isOverdue: %s", (_, t, finished, minute, expected) => {
    expect(isOverdue(t, finished, "2025-03-14", minute)).toBe(expected);
  });

  test.each([
    [task(), "empty"],
    [task({ due: "2025-03-14" }), "today"],
    [timed("2025-03-14", "11:00"), "late"],
    [task({ due: "2025-03-15" }), "tomorrow"],
    [task({ due: "2025-03-20" }), "other"],
    [task({ due: "2025-03-01" }), "late"],
  ])("deadlineClass %#", (t, expected) => {
    expect(deadlineClass(t, false, at(2025, 3, 14, 12))).toBe(expected);
  });

  test.each([
    ["2025-03-14", "Сегодня"],
    ["2025-03-15", "Завтра"],
    ["2025-03-13", "Вчера"],
    ["2025-03-05", "5 мар"],
    ["2025-05-09", "9 мая"],
    ["не дата", "не дата"],
  ])("dayLabel(%s) = %s", (day, label) => expect(dayLabel(day, dateContext(at(2025, 3, 14, 12)))).toBe(label));
});

describe("text search", () => {
  test("normalizeText lowers case and writes е for ё", () => {
    expect(normalizeText("ЁЖИК Ёлка")).toBe("ежик елка");
    expect(queryWords("  Ёж \t в  тумане ")).toEqual(["еж", "в", "тумане"]);
  });

  test("searchFields lists the name, description, labels, comments, files and checklists in order", () => {
    const t = task({
      name: "Н",
      desc: "О",
      details: details({
        labels: [{ name: "М", color: "" }],
        comments: [{ text: "К", at: 1 }],
        files: [{ id: "f", name: "В", size: 1, thumb: "" }],
        lists: [{ name: "Ч", steps: [{ text: "П", ok: false }] }],
      }),
    });
    expect(searchFields(t).map((f) => `${f.label}:${f.text}`)).toEqual([
      "Название:Н",
      "Описание:О",
      "Метка:М",
      "Комментарий:К",
      "Вложение:В",
      "Чек-лист:Ч",
      "Чек-лист:П",
    ]);
  });
});

describe("matchesFilter", () => {
  const todo = { name: "К выполнению", stage: "todo", color: "", collapsed: false };
  const doing = { name: "В работе", stage: "doing", color: "", collapsed: false };
  const done = { name: "Готово", stage: "done", color: "", collapsed: false };
  const now = at(2025, 3, 14, 12);
  const rich = task({
    name: "Починить ёлку",
    p: 3,
    due: "2025-03-16",
    desc: "Гирлянда",
    details: details({
      labels: [
        { name: "Ошибка", color: "" },
        { name: "Дом", color: "" },
      ],
      comments: [{ text: "Купить лампочки", at: 1 }],
      files: [{ id: "f1", name: "схема.pdf", size: 10, thumb: "" }],
      lists: [
        {
          name: "Шаги",
          steps: [
            { text: "Снять", ok: true },
            { text: "Заменить", ok: false },
          ],
        },
      ],
      reminder: { minutes: 0, at: "2025-03-16T09:00" },
    }),
  });
  const plain = task({ name: "Просто задача" });
  const checked = task({ details: details({ lists: [{ name: "Л", steps: [{ text: "а", ok: true }] }] }) });

  test.each([
    ["empty filter", rich, {}, doing, true],
    ["ё in the query finds е", task({ name: "Купить елку" }), { query: "ёлку" }, todo, true],
    ["е in the query finds ё", rich, { query: "елку" }, todo, true],
    ["words match the board name", rich, { query: "дача ремонт" }, todo, true],
    ["words match the lane name", rich, { query: "работе гирлянда" }, doing, true],
    ["words match comments, files and steps", rich, { query: "лампочки схема заменить" }, todo, true],
    ["every word must occur", rich, { query: "ёлку рояль" }, todo, false],
    ["priority level", rich, { level: "3" }, todo, true],
    ["other priority level", rich, { level: "1" }, todo, false],
    ["lane name", rich, { column: "В работе" }, todo, false],
    ["active rejects finished", rich, { stage: "active" }, done, false],
    ["stage", rich, { stage: "todo" }, todo, true],
    ["binned lane", rich, {}, { ...todo, bin: "archive" }, false],
    ["range inside", rich, { deadline: "range", from: "2025-03-15", to: "2025-03-16" }, todo, true],
    ["range before from", rich, { deadline: "range", from: "2025-03-17" }, todo, false],
    ["range without due day", plain, { deadline: "range", to: "2025-03-20" }, todo, false],
    ["week", rich, { deadline: "week" }, todo, true],
    ["tomorrow class", rich, { deadline: "tomorrow" }, todo, false],
    ["empty class", plain, { deadline: "empty" }, todo, true],
    ["label, any", rich, { tag: "дом", more: ["Звук"] }, todo, true],
    ["label, all", rich, { tag: "Дом", more: ["Звук"], tagMode: "all" }, todo, false],
    ["files yes", rich, { files: "yes" }, todo, true],
    ["files no", rich, { files: "no" }, todo, false],
    ["comments no", plain, { comments: "no" }, todo, true],
    ["reminder yes", rich, { reminder: "yes" }, todo, true],
    ["reminder yes, finished", rich, { reminder: "yes" }, done, false],
    ["reminder no, finished", rich, { reminder: "no" }, done, true],
    ["checklist open", rich, { checklist: "open" }, todo, true],
    ["checklist open without checklists", plain, { checklist: "open" }, todo, false],
    ["checklist open all done", checked, { checklist: "open" }, todo, false],
    ["checklist done", checked, { checklist: "done" }, todo, true],
    ["checklist none", plain, { checklist: "none" }, todo, true],
    ["checklist yes", plain, { checklist: "yes" }, todo, false],
  ])("%s", (_, t, filter, lane, expected) => {
    const f = { query: "", tag: "", level: "", ...filter };
    expect(matchesFilter(t, f, lane.stage === "done", now, lane, "Дача и ремонт")).toBe(expected);
  });

  test("legacy tags and steps count as label and checklist", () => {
    const legacy = task({ tag: "Звук", steps: [{ text: "а", ok: false }] });
    const f = { query: "", tag: "звук", level: "", checklist: "open" };
    expect(matchesFilter(legacy, f, false, now, todo, "Доска")).toBe(true);
  });

  test("filterCount counts the conditions but not the query or sort", () => {
    expect(filterCount({ query: "x", tag: "a", level: "", deadline: "late", sort: "az", files: "yes" })).toBe(3);
  });

  test("filterRecord writes query, tag and level as texts and drops an empty more", () => {
    expect(filterRecord({ level: 2, more: [], tagMode: "all", deadline: "", sort: undefined })).toEqual({
      query: "",
      tag: "",
      level: "2",
      tagMode: "all",
    });
    expect(filterRecord({ query: "а", tag: "б", more: ["в"], from: "2025-01-01" })).toEqual({
      query: "а",
      tag: "б",
      level: "",
      more: ["в"],
      from: "2025-01-01",
    });
  });
});

describe("compareTasks", () => {
  const t = (fields) => task(fields);
  const sorted = (list, sort, finished = () => false) =>
    [...list].sort((a, b) => compareTasks(a, b, sort, finished(a), finished(b))).map((x) => x.name);
  const withTime = (name, due, time) => t({ name, due, details: details({ time }) });

  test.each([
    [
      "due: no due day last, no time after timed",
      "due",
      [
        t({ name: "без срока" }),
        t({ name: "16", due: "2025-03-16" }),
        withTime("15 в 10", "2025-03-15", "10:00"),
        t({ name: "15", due: "2025-03-15" }),
      ],
      ["15 в 10", "15", "16", "без срока"],
    ],
    [
      "latest: no due day still last",
      "latest",
      [t({ name: "без срока" }), t({ name: "15", due: "2025-03-15" }), t({ name: "16", due: "2025-03-16" })],
      ["16", "15", "без срока"],
    ],
    [
      "high keeps manual order on ties",
      "high",
      [t({ name: "a", p: 1 }), t({ name: "b", p: 3 }), t({ name: "c", p: 1 }), t({ name: "d", p: 3 })],
      ["b", "d", "a", "c"],
    ],
    ["low", "low", [t({ name: "a", p: 3 }), t({ name: "b", p: 0 })], ["b", "a"]],
    [
      "az: numeric, case and ё ignored",
      "az",
      [t({ name: "задача 10" }), t({ name: "Задача 2" }), t({ name: "ёж" }), t({ name: "Еда" })],
      ["Еда", "ёж", "Задача 2", "задача 10"],
    ],
    ["za", "za", [t({ name: "а" }), t({ name: "б" })], ["б", "а"]],
    ["manual order", "", [t({ name: "2", p: 3 }), t({ name: "1", p: 0 })], ["2", "1"]],
  ])("%s", (_, sort, list, expected) => expect(sorted(list, sort)).toEqual(expected));

  test("progress: finished first, then steps, then percent, tasks without either last", () => {
    const fin = t({ name: "готова" });
    const half = t({
      name: "половина",
      details: details({
        lists: [
          {
            name: "",
            steps: [
              { text: "", ok: true },
              { text: "", ok: false },
            ],
          },
        ],
      }),
    });
    const forty = t({ name: "40", details: details({ percent: 40 }) });
    const zero = t({ name: "0", details: details({ percent: 0 }) });
    const none = t({ name: "ничего" });
    expect(sorted([none, zero, forty, half, fin], "progress", (x) => x === fin)).toEqual([
      "готова",
      "половина",
      "40",
      "0",
      "ничего",
    ]);
  });
});
