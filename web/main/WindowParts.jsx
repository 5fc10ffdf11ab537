// The notices under the title row, the find bar and the page area of the main window.
import { Suspense, lazy } from "react";
import { IconButton } from "../components/Icon.jsx";
import { PAGE_TITLES, isPersonalPage } from "./navigation.js";
import { countdownText } from "./shotClient.js";
import SearchPage from "../sections/search/SearchPage.jsx";
import InboxPage from "../sections/inbox/InboxPage.jsx";
import FocusPage from "../sections/focus/FocusPage.jsx";

const BoardView = lazy(() => import("./BoardView.jsx"));
const LAZY_PAGES = {
  board: [BoardView, "Загрузка…"],
  analytics: [lazy(() => import("../sections/analytics/Analytics.jsx")), "Открываю аналитику…"],
  calendar: [lazy(() => import("../sections/calendar/Calendar.jsx")), "Загрузка…"],
  reminders: [lazy(() => import("../sections/reminders/ReminderCenter.jsx")), "Загрузка…"],
  today: [lazy(() => import("../sections/today/MyDay.jsx")), "Загрузка…"],
  notes: [lazy(() => import("../sections/notes/NotesPage.jsx")), "Открываю заметки…"],
  finance: [lazy(() => import("../sections/finance/FinanceView.jsx")), "Открываю финансы…"],
  diary: [lazy(() => import("../sections/diary/DiaryPage.jsx")), "Открываю дневник…"],
  habits: [lazy(() => import("../sections/habits/HabitsPage.jsx")), "Открываю привычки…"],
  counters: [lazy(() => import("../sections/counters/CountersPage.jsx")), "Открываю счётчики…"],
  canvas: [lazy(() => import("../sections/canvas/CanvasView.jsx")), "Открываю холст…"],
};
const IMMEDIATE_PAGES = { search: SearchPage, inbox: InboxPage, focus: FocusPage };

function Notice({ className = "notice", role = "alert", children, action, label }) {
  return <div className={className} role={role}>{children}{action ? <button type="button" onClick={action}>{label}</button> : null}</div>;
}

export const REMINDER_ERROR = "Не удалось проверить напоминания. ";

// In this order: welcome, capture, shortcut conflict, reminder error, care, calendar, ringing,
// diary draft, save error, focus bar, success.
export function Notices({ inside, design, open, setDesign, error, clearError, diaryDraft, go, saveError, retry, notice, clearNotice, ringing = null, focusBar = null,
  care = null, calendar = null, conflict = "", shot }) {
  return (
    <div className="notices">
      {inside && design.intro !== "done" && design.intro !== "new" ? (
        <div className="notice welcome">
          <button type="button" onClick={() => open({ kind: "settings", tab: "kest" })}>Познакомьтесь с кестёнком и настройте его образ</button>
          <button type="button" onClick={() => setDesign({ intro: "done" })}>Настроить позже</button>
        </div>
      ) : null}
      {shot?.left ? <Notice className="notice" role="status" action={shot.cancel} label="Отмена">{countdownText(shot.left)}</Notice> : null}
      {shot?.problem ? (
        <div className="notice" role="alert">
          {shot.problem}
          <button type="button" onClick={() => open({ kind: "settings", tab: "keys" })}>Настроить</button>
          <IconButton name="close" label="Скрыть" action={shot.dismiss} />
        </div>
      ) : null}
      {conflict ? <Notice action={() => open({ kind: "settings", tab: "keys" })} label="Настроить">{conflict}</Notice> : null}
      {error ? <Notice className="notice reminderError" action={clearError} label="Скрыть ошибку">{REMINDER_ERROR + error}</Notice> : null}
      {care}
      {calendar}
      {ringing}
      {diaryDraft ? (
        <Notice action={() => go("diary")} label="В дневник">Черновик дневника ещё не сохранён. Откройте дневник для повторной записи.</Notice>
      ) : null}
      {saveError ? <Notice className="notice saveError" action={inside ? retry : null} label="Повторить">{saveError}</Notice> : null}
      {focusBar}
      {notice ? <Notice className="notice success" role="status" action={clearNotice} label="Скрыть">{notice}</Notice> : null}
    </div>
  );
}

export function FindBar({ page, setPage, boards, current, chooseBoard, inputRef }) {
  const section = page.section;
  const personalPage = isPersonalPage(section);
  const label = personalPage ? "Поиск в разделе" : section === "board" ? "Поиск по доске" : "Поиск";
  const placeholder = personalPage ? "Поиск · " + PAGE_TITLES[section]
    : section === "search" ? "Задачи, заметки и входящие…" : section === "board" ? "Поиск по доске"
    : section === "reminders" ? "Поиск напоминаний" : "Поиск задач";
  const setQuery = (query) => setPage((p) => ({ ...p, filter: { ...p.filter, query } }));
  return (
    <div className="row find">
      <input ref={inputRef} aria-label={label} placeholder={placeholder} value={page.filter.query} onChange={(event) => setQuery(event.target.value)} />
      {section === "search" ? (
        <select aria-label="Область поиска" value={page.allSearch ? "all" : String(current)}
          onChange={(event) => {
            const value = event.target.value;
            setPage((p) => ({ ...p, allSearch: value === "all" }));
            if (value !== "all") chooseBoard(Number(value));
          }}>
          <option value="all">Все доски</option>
          {boards.map(({ board: b, index }) => <option key={b.id} value={index}>{b.name}</option>)}
        </select>
      ) : null}
      <IconButton name="close" label={section === "search" ? "Очистить запрос" : "Закрыть поиск"}
        action={() => setPage((p) => ({ ...p, findOpen: false, filter: { ...p.filter, query: "" } }))} />
    </div>
  );
}

// The current page: the board (or the empty board page), an immediate page or a lazy one.
export function PageView({ pageProps, board, anyBoards, open, boardProps }) {
  const { workspace, page } = pageProps;
  const section = page.section;
  const boardOpen = !!board && !board.bin;
  if (section === "board" && !boardOpen && !anyBoards) {
    return (
      <div className="empty">
        <h2>Нет открытых досок</h2>
        <p>Создайте доску или верните её из архива или корзины.</p>
        <button type="button" className="primary" onClick={() => open({ kind: "newBoard" })}>Новая доска</button>
      </div>
    );
  }
  if (section === "board" && boardOpen) {
    return (
      <Suspense fallback={<p className="loading">Загрузка…</p>}>
        <BoardView key={workspace.current} {...pageProps} {...boardProps} b={board} />
      </Suspense>
    );
  }
  if (IMMEDIATE_PAGES[section]) {
    const View = IMMEDIATE_PAGES[section];
    return <View {...pageProps} />;
  }
  const [View, loading] = LAZY_PAGES[section] ?? LAZY_PAGES.board;
  return <Suspense fallback={<p className="loading">{loading}</p>}><View key={section === "today" ? page.chosenDay : section} {...pageProps} /></Suspense>;
}
