import { expect, test } from "vitest";
import {
  boardChanged,
  calendarDayOf,
  chosenDay,
  crossBoard,
  escapePage,
  go,
  initialPage,
  paramsOf,
  viewPage,
  visitOf,
  withParams,
} from "./navigation.js";

const ws = (start) => ({ personal: { start }, boards: [] });

test.each([
  ["board", "board", "kanban", "today"],
  ["notes", "notes", "personal", "notes"],
  ["calendar", "calendar", "personal", "today"],
  ["nonsense", "board", "kanban", "today"],
])("a start page %s opens %s in the %s area, remembering %s", (start, section, area, lastPersonal) => {
  expect(initialPage(ws(start))).toMatchObject({
    section,
    area,
    lastPersonal,
    searchReturn: "board",
    calendarDay: "",
  });
});

test("the calendar's day is today until one is chosen, so a page left open follows midnight", () => {
  const page = initialPage(ws("calendar"));
  expect(calendarDayOf(page, "2027-01-31")).toBe("2027-01-31");
  expect(calendarDayOf(page, "2027-02-01")).toBe("2027-02-01");
  expect(calendarDayOf({ ...page, calendarDay: "2027-01-15" }, "2027-02-01")).toBe("2027-01-15");
});

test("navigation forgets and remembers what it should", () => {
  const counter = { counter: "c1" };
  const day = (d) => ({ ...page.params, today: { day: d } });
  let page = {
    ...initialPage(ws("board")),
    params: { counters: counter, notes: { note: "n1" } },
    findOpen: true,
    viewInUse: "v",
    filter: { query: "x", tag: "", level: "" },
    menuOpen: true,
  };
  page = go(page, "counters");
  expect([
    paramsOf(page),
    page.area,
    page.lastPersonal,
    page.findOpen,
    page.viewInUse,
    page.filter.query,
    page.menuOpen,
  ]).toEqual([counter, "personal", "counters", false, "", "", false]);
  page = go({ ...page, params: day("2025-03-20") }, "today");
  expect([paramsOf(page, "counters"), chosenDay(page), paramsOf(page, "notes")]).toEqual([{}, "", { note: "n1" }]);
  page = go({ ...page, params: day("2025-03-21") }, "today");
  expect(chosenDay(page)).toBe("2025-03-21");
  page = go(page, "search");
  expect([page.searchReturn, page.area]).toEqual(["today", "personal"]);
  page = go(page, "search");
  expect(page.searchReturn).toBe("today");
  page = go(page, "analytics");
  expect(page.area).toBe("kanban");
});

test("parameters given start the page afresh; changed in place they do not", () => {
  let page = go(initialPage(ws("board")), "notes", { note: "a" });
  expect([page.section, paramsOf(page), visitOf(page)]).toEqual(["notes", { note: "a" }, 1]);
  page = go(page, "notes", { note: "b" });
  expect([paramsOf(page), visitOf(page)]).toEqual([{ note: "b" }, 2]);
  page = withParams(page, { note: "c" });
  expect([paramsOf(page), visitOf(page)]).toEqual([{ note: "c" }, 2]);
  page = go(go(page, "board"), "notes");
  expect([paramsOf(page), visitOf(page)]).toEqual([{ note: "c" }, 2]);
});

test.each([
  ["analytics over all boards", { section: "analytics", allAnalytics: true }, true],
  ["analytics of one board", { section: "analytics", allAnalytics: false }, false],
  ["the reminders page", { section: "reminders" }, true],
  ["the board", { section: "board" }, false],
])("%s is cross-board: %s", (_, page, expected) => expect(crossBoard(page)).toBe(expected));

test.each([
  ["the same board", 0, [{ items: [1] }], 0, [{ items: [1] }], false],
  ["another index with other items", 0, [{ items: [1] }, { items: [2] }], 1, [{ items: [1] }, { items: [2] }], true],
  ["the current board binned", 0, [{ items: [] }], 0, [{ items: [], bin: "trash" }], true],
  ["the same index, items changed", 0, [{ items: [1] }], 0, [{ items: [2] }], false],
])("%s: reset %s", (_, c1, b1, c2, b2, expected) => {
  const shared = b1.map((b) => b);
  const before = { current: c1, boards: shared };
  const after = {
    current: c2,
    boards: b2.map((b, i) => (JSON.stringify(b) === JSON.stringify(shared[i]) ? shared[i] : b)),
  };
  expect(boardChanged(before, after)).toBe(expected);
});

test.each([
  ["closes the narrow menu first", { menuOpen: true, findOpen: true }, { menuOpen: false, findOpen: true, query: "x" }],
  ["closes the find bar and its query", { findOpen: true }, { findOpen: false, query: "" }],
  ["leaves a quiet page alone", {}, { findOpen: false, query: "x" }],
])("Escape %s", (_, fields, expected) => {
  const page = { ...initialPage(ws("board")), filter: { query: "x", tag: "", level: "" }, ...fields };
  const next = escapePage(page);
  expect({ menuOpen: next.menuOpen, findOpen: next.findOpen, query: next.filter.query }).toMatchObject(expected);
  if (!Object.keys(fields).length) expect(next).toBe(page);
});

test("Escape on the search page returns to the page it was opened from", () => {
  const search = go(go(initialPage(ws("board")), "notes"), "search");
  expect(escapePage(search).section).toBe("notes");
});

test.each([
  [
    "a calendar of all boards",
    { id: "v1", board: -1, mode: "calendar", filter: { query: "отчёт" } },
    { section: "calendar", allCalendar: true, calendarDay: "", findOpen: true },
  ],
  [
    "a board view",
    { id: "v2", board: 0, filter: { query: "" } },
    { section: "board", calendarDay: "2025-03-20", findOpen: false },
  ],
])("a saved view opens %s", (_, view, expected) => {
  const page = { ...initialPage(ws("board")), allCalendar: false, calendarDay: "2025-03-20" };
  const next = viewPage(page, view);
  expect(next).toMatchObject({ ...expected, viewInUse: view.id, filter: view.filter });
});
