// Every page of the main window, once. A row names the page's id, its name (the title and the
// sidebar entry), its icon, whether it is a personal section, its label when it can be the start
// page (`true`: its name), its find bar's label and hint, `ownAdd` when it makes its own things
// (the header offers no new board, lane or task there), `ownFind` when Ctrl+F is its own even
// before it registers a find, and its view: a lazily loaded one with the text shown while it
// loads, or one shown at once; `ahead` loads a lazy view right after the window's first paint.
// The sidebar, the navigation, the header, the settings' start pages and the page area all read
// this table; adding a page is its folder and a row here.
import { lazy } from "react";
import SearchPage from "./search/SearchPage.jsx";
import InboxPage from "./inbox/InboxPage.jsx";
import FocusPage from "./focus/FocusPage.jsx";
import { lazyView } from "./lazyView.js";

const LOADING = "Загрузка…";

export const PAGES = [
  {
    id: "board",
    name: "Мои доски",
    icon: "board",
    start: "Последнюю доску",
    find: ["Поиск по доске", "Поиск по доске"],
    view: lazy(() => import("./board/BoardView.jsx")),
    loading: LOADING,
  },
  {
    id: "today",
    name: "Мой день",
    icon: "sun",
    personal: true,
    start: true,
    view: lazy(() => import("./today/MyDay.jsx")),
    loading: LOADING,
  },
  { id: "inbox", name: "Входящие", icon: "inbox", personal: true, start: true, ownAdd: true, view: InboxPage },
  {
    id: "notes",
    name: "Заметки",
    icon: "notes",
    personal: true,
    start: true,
    ownAdd: true,
    view: lazy(() => import("./notes/NotesPage.jsx")),
    loading: "Открываю заметки…",
  },
  { id: "focus", name: "Фокус", icon: "target", personal: true, start: true, view: FocusPage },
  {
    id: "finance",
    name: "Финансы",
    icon: "wallet",
    personal: true,
    start: true,
    ownAdd: true,
    heading: "Инструменты",
    view: lazyView(() => import("./finance/FinanceView.jsx")),
    ahead: true,
    loading: "Открываю финансы…",
  },
  {
    id: "diary",
    name: "Дневник",
    icon: "book",
    personal: true,
    start: true,
    ownAdd: true,
    ownFind: true,
    view: lazy(() => import("./diary/DiaryPage.jsx")),
    loading: "Открываю дневник…",
  },
  {
    id: "habits",
    name: "Привычки",
    icon: "leaf",
    personal: true,
    start: true,
    ownAdd: true,
    view: lazy(() => import("./habits/HabitsPage.jsx")),
    loading: "Открываю привычки…",
  },
  {
    id: "counters",
    name: "Счётчики",
    icon: "date",
    personal: true,
    start: true,
    ownAdd: true,
    view: lazy(() => import("./counters/CountersPage.jsx")),
    loading: "Открываю счётчики…",
  },
  {
    id: "canvas",
    name: "Холст",
    icon: "canvas",
    personal: true,
    start: true,
    ownAdd: true,
    view: lazy(() => import("./canvas/CanvasView.jsx")),
    loading: "Открываю холст…",
  },
  {
    id: "calendar",
    name: "Календарь",
    icon: "calendar",
    start: true,
    view: lazy(() => import("./calendar/Calendar.jsx")),
    loading: LOADING,
  },
  {
    id: "reminders",
    name: "Напоминания",
    icon: "bell",
    start: true,
    find: ["Поиск", "Поиск напоминаний"],
    view: lazy(() => import("./reminders/ReminderCenter.jsx")),
    loading: LOADING,
  },
  {
    id: "analytics",
    name: "Аналитика",
    icon: "analytics",
    view: lazy(() => import("./analytics/Analytics.jsx")),
    loading: "Открываю аналитику…",
  },
  { id: "search", name: "Поиск", icon: "search", find: ["Поиск", "Задачи, заметки и входящие…"], view: SearchPage },
];

const BY_ID = new Map(PAGES.map((page) => [page.id, page]));

// The row of a page; an unknown id is the board page.
export const pageOf = (id) => BY_ID.get(id) ?? BY_ID.get("board");
export const isPage = (id) => BY_ID.has(id);

// Loads the pages marked `ahead` and lets them prepare from the workspace.
export function warmPages(workspace) {
  for (const page of PAGES) if (page.ahead) page.view.warm(workspace);
}

// The personal sections, in sidebar order.
export const PERSONAL_PAGES = PAGES.filter((page) => page.personal);
// Whether the id names a personal section.
export const isSection = (id) => BY_ID.get(id)?.personal === true;

// The pages the window may open on, as the settings list them: [id, label].
export const START_PAGES = PAGES.filter((page) => page.start).map((page) => [
  page.id,
  page.start === true ? page.name : page.start,
]);

export const PAGE_TITLES = Object.fromEntries(PAGES.map((page) => [page.id, page.name]));

// The find bar of a page: its label and its placeholder.
export function findLabel(id) {
  const page = BY_ID.get(id);
  if (page?.personal) return ["Поиск в разделе", "Поиск · " + page.name];
  return page?.find ?? ["Поиск", "Поиск задач"];
}
