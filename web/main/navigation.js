// The page state of the main window and its navigation, as pure functions.
import { START_PAGES, isSection } from "../sections/registry.js";

export { PAGE_TITLES } from "../sections/registry.js";

const DEFAULT_FILTER = Object.freeze({ query: "", tag: "", level: "" });

const STARTS = new Set(START_PAGES.map(([id]) => id));

// `params` holds each page's own parameters by page id (the note, the counter, the habit, the
// chosen day); `visits` counts the times a page was asked to start afresh with them. An empty
// `calendarDay` is today, whichever day that is by now: a calendar left open follows midnight.
export function initialPage(workspace) {
  const start = STARTS.has(workspace.personal?.start) ? workspace.personal.start : "board";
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
    calendarDay: "",
    params: {},
    visits: {},
    menuOpen: false,
  };
}

export const resetSearch = (page) => ({ ...page, viewInUse: "", filter: DEFAULT_FILTER, findOpen: false });

// `params`, when given, become the page's own and start it afresh.
export function go(page, section, params) {
  let next = { ...page, params: { ...page.params } };
  if (section !== "counters") delete next.params.counters;
  if (section === "today" && page.section !== "today") delete next.params.today;
  if (params !== undefined) {
    next.params[section] = params;
    next.visits = { ...page.visits, [section]: (page.visits?.[section] ?? 0) + 1 };
  }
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

// The board a panel's change lands on, when the window should go there with it: a new board, a
// board made from a template, a task seeded for a board other than the current one. -1 otherwise.
export function panelBoard(panel, before, next) {
  if (!panel) return -1;
  const grown = next.boards.length > before.boards.length;
  if ((panel.kind === "newBoard" || panel.kind === "useTemplate") && grown) return next.boards.length - 1;
  if (panel.kind === "task" && panel.seed && !panel.item && Number.isInteger(panel.boardIndex))
    return panel.boardIndex !== before.current ? panel.boardIndex : -1;
  return -1;
}

// Cross-board pages: analytics and search over all boards, the calendar over all boards, and
// the reminders page.
export function crossBoard(page) {
  return (
    (page.section === "analytics" && page.allAnalytics) ||
    (page.section === "search" && page.allSearch) ||
    (page.section === "calendar" && page.allCalendar) ||
    page.section === "reminders"
  );
}

export const isPersonalPage = (section) => isSection(section);

// The page's own parameters and its visit count.
export const paramsOf = (page, section = page.section) => page.params?.[section] ?? {};
export const visitOf = (page, section = page.section) => page.visits?.[section] ?? 0;

// The parameters of the shown page changed in place (no fresh start).
export const withParams = (page, fields) => ({
  ...page,
  params: { ...page.params, [page.section]: { ...paramsOf(page), ...fields } },
});

// The day chosen on my day; empty means today.
export const chosenDay = (page) => paramsOf(page, "today").day ?? "";

// The calendar's selected day.
export const calendarDayOf = (page, today) => page.calendarDay || today;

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
export function viewPage(page, view) {
  const mode = view.mode ?? "board";
  const next = go(page, mode);
  const all = view.board === -1;
  const flags = all
    ? {
        allSearch: mode === "search" ? true : next.allSearch,
        allCalendar: mode === "calendar" ? true : next.allCalendar,
        allAnalytics: mode === "analytics" ? true : next.allAnalytics,
      }
    : {};
  return {
    ...next,
    ...flags,
    calendarDay: mode === "calendar" && all ? "" : next.calendarDay,
    filter: view.filter ?? next.filter,
    findOpen: !!view.filter?.query,
    viewInUse: view.id,
  };
}
