// The page state of the main window and its navigation, as pure functions.
import { SECTIONS, isSection } from "../model/look.js";
import { addDays } from "../model/dates.js";

const DEFAULT_FILTER = Object.freeze({ query: "", tag: "", level: "" });

export const PAGE_TITLES = {
  board: "Мои доски", analytics: "Аналитика", search: "Поиск", calendar: "Календарь", reminders: "Напоминания",
  ...Object.fromEntries(SECTIONS.map((section) => [section.id, section.name])),
};

const START_PAGES = new Set(["board", "calendar", "reminders", ...SECTIONS.map((s) => s.id)]);

export function initialPage(workspace, now = Date.now()) {
  const start = START_PAGES.has(workspace.personal?.start) ? workspace.personal.start : "board";
  return {
    section: start,
    area: start === "board" ? "kanban" : "personal",
    lastPersonal: isSection(start) ? start : "today",
    searchReturn: "board",
    filter: DEFAULT_FILTER,
    findOpen: false,
    viewInUse: "",
    viewsFolded: false,
    allAnalytics: true,
    allSearch: true,
    allCalendar: true,
    calendarDay: addDays(0, now),
    chosenDay: "",
    note: "",
    noteVisit: 0,
    counter: "",
    counterVisit: 0,
    habit: "",
    habitVisit: 0,
    menuOpen: false,
  };
}

export const resetSearch = (page) => ({ ...page, viewInUse: "", filter: DEFAULT_FILTER, findOpen: false });

export function go(page, section) {
  let next = { ...page };
  if (section !== "counters") next.counter = "";
  if (section === "today" && page.section !== "today") next.chosenDay = "";
  if (section === "search" && page.section !== "search") next.searchReturn = page.section;
  next = resetSearch(next);
  next.menuOpen = false;
  if (isSection(section)) {
    next.lastPersonal = section;
    next.area = "personal";
  } else if (section === "board" || section === "analytics") {
    next.area = "kanban";
  }
  next.section = section;
  return next;
}

// Cross-board pages: analytics and search over all boards, the calendar over all boards, and
// the reminders page.
export function crossBoard(page) {
  return (page.section === "analytics" && page.allAnalytics) || (page.section === "search" && page.allSearch)
    || (page.section === "calendar" && page.allCalendar) || page.section === "reminders";
}

export const isPersonalPage = (section) => isSection(section);

// After a commit: the search and filter reset when the current board became another one.
export function boardChanged(previous, next) {
  const before = previous.boards[previous.current];
  const after = next.boards[next.current];
  if (!before || !after) return before !== after;
  if (!!before.bin !== !!after.bin) return true;
  return previous.current !== next.current && before.items !== after.items;
}

export const openBoards = (workspace) =>
  workspace.boards.map((board, index) => ({ board, index })).filter(({ board }) => !board.bin);

// Escape without a dialog: the narrow menu closes first, then the search page returns to where
// it was opened from, then the find bar closes with its query.
export function escapePage(page) {
  if (page.menuOpen) return { ...page, menuOpen: false };
  if (page.section === "search") return go(page, page.searchReturn);
  if (page.findOpen) return { ...page, findOpen: false, filter: { ...page.filter, query: "" } };
  return page;
}

// The page a saved view opens: its mode with its filter; a view of all boards also widens the
// scope of its mode (and a calendar of all boards opens on today).
export function viewPage(page, view, today) {
  const mode = view.mode ?? "board";
  const next = go(page, mode);
  const all = view.board === -1;
  const flags = all
    ? { allSearch: mode === "search" ? true : next.allSearch, allCalendar: mode === "calendar" ? true : next.allCalendar, allAnalytics: mode === "analytics" ? true : next.allAnalytics }
    : {};
  return {
    ...next, ...flags, calendarDay: mode === "calendar" && all ? today : next.calendarDay,
    filter: view.filter ?? next.filter, findOpen: !!view.filter?.query, viewInUse: view.id,
  };
}
