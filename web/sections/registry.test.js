import { expect, test } from "vitest";
import { PAGES, PAGE_TITLES, PERSONAL_PAGES, START_PAGES, findLabel, isSection, pageOf } from "./registry.js";

test("every page has a name, an icon and a view; a lazy one says what loads", () => {
  for (const page of PAGES) {
    expect([page.id, typeof page.name, typeof page.icon, !!page.view]).toEqual([page.id, "string", "string", true]);
    expect(["search", "inbox", "focus"].includes(page.id)).toBe(page.loading === undefined);
  }
  expect(new Set(PAGES.map((p) => p.id)).size).toBe(PAGES.length);
});

test("the personal sections in sidebar order, and the start pages as the settings list them", () => {
  expect(PERSONAL_PAGES.map((p) => p.id)).toEqual([
    "today",
    "inbox",
    "notes",
    "focus",
    "finance",
    "diary",
    "habits",
    "counters",
    "canvas",
  ]);
  expect(START_PAGES).toEqual([
    ["board", "Последнюю доску"],
    ["today", "Мой день"],
    ["inbox", "Входящие"],
    ["notes", "Заметки"],
    ["focus", "Фокус"],
    ["finance", "Финансы"],
    ["diary", "Дневник"],
    ["habits", "Привычки"],
    ["counters", "Счётчики"],
    ["canvas", "Холст"],
    ["calendar", "Календарь"],
    ["reminders", "Напоминания"],
  ]);
  const sections = ["today", "inbox", "notes", "focus", "finance", "diary", "habits", "counters", "canvas"];
  expect(PAGES.map((page) => page.id).filter(isSection)).toEqual(sections);
  expect([isSection("calendar"), isSection("board"), isSection("nonsense"), isSection(undefined)]).toEqual([
    false,
    false,
    false,
    false,
  ]);
  expect([PAGE_TITLES.analytics, pageOf("nonsense").id]).toEqual(["Аналитика", "board"]);
});

test.each([
  ["notes", "Поиск в разделе", "Поиск · Заметки"],
  ["board", "Поиск по доске", "Поиск по доске"],
  ["search", "Поиск", "Задачи, заметки и входящие…"],
  ["reminders", "Поиск", "Поиск напоминаний"],
  ["calendar", "Поиск", "Поиск задач"],
  ["analytics", "Поиск", "Поиск задач"],
])("the find bar of %s: %s, %s", (id, label, placeholder) => expect(findLabel(id)).toEqual([label, placeholder]));
