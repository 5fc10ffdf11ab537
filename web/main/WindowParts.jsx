// The notices under the title row, the find bar and the page area of the main window.
import { Suspense } from "react";
import { IconButton } from "../components/Icon.jsx";
import { PageContext } from "../components/pageContext.jsx";
import { chosenDay } from "./navigation.js";
import { countdownText } from "./shotClient.js";
import { findLabel, pageOf } from "../sections/registry.js";

function Notice({ className = "notice", role = "alert", children, action, label }) {
  return (
    <div className={className} role={role}>
      {children}
      {action ? (
        <button type="button" onClick={action}>
          {label}
        </button>
      ) : null}
    </div>
  );
}

export const REMINDER_ERROR = "Не удалось проверить напоминания. ";

// In this order: welcome, capture, shortcut conflict, reminder error, care, calendar, ringing,
// diary draft, save error, focus bar, success.
export function Notices({
  inside,
  design,
  open,
  setDesign,
  error,
  clearError,
  diaryDraft,
  go,
  saveError,
  retry,
  notice,
  clearNotice,
  ringing = null,
  focusBar = null,
  care = null,
  calendar = null,
  conflict = "",
  shot,
}) {
  return (
    <div className="notices">
      {inside && design.intro !== "done" && design.intro !== "new" ? (
        <div className="notice welcome">
          <button type="button" onClick={() => open({ kind: "settings", tab: "kest" })}>
            Познакомьтесь с кестёнком и настройте его образ
          </button>
          <button type="button" onClick={() => setDesign({ intro: "done" })}>
            Настроить позже
          </button>
        </div>
      ) : null}
      {shot?.left ? (
        <Notice className="notice" role="status" action={shot.cancel} label="Отмена">
          {countdownText(shot.left)}
        </Notice>
      ) : null}
      {shot?.problem ? (
        <div className="notice" role="alert">
          {shot.problem}
          <button type="button" onClick={() => open({ kind: "settings", tab: "keys" })}>
            Настроить
          </button>
          <IconButton name="close" label="Скрыть" action={shot.dismiss} />
        </div>
      ) : null}
      {conflict ? (
        <Notice action={() => open({ kind: "settings", tab: "keys" })} label="Настроить">
          {conflict}
        </Notice>
      ) : null}
      {error ? (
        <Notice className="notice reminderError" action={clearError} label="Скрыть ошибку">
          {REMINDER_ERROR + error}
        </Notice>
      ) : null}
      {care}
      {calendar}
      {ringing}
      {diaryDraft ? (
        <Notice action={() => go("diary")} label="В дневник">
          Черновик дневника ещё не сохранён. Откройте дневник для повторной записи.
        </Notice>
      ) : null}
      {saveError ? (
        <Notice className="notice saveError" action={inside ? retry : null} label="Повторить">
          {saveError}
        </Notice>
      ) : null}
      {focusBar}
      {notice ? (
        <Notice className="notice success" role="status" action={clearNotice} label="Скрыть">
          {notice}
        </Notice>
      ) : null}
    </div>
  );
}

export function FindBar({ page, setPage, boards, current, chooseBoard, inputRef }) {
  const section = page.section;
  const [label, placeholder] = findLabel(section);
  const setQuery = (query) => setPage((p) => ({ ...p, filter: { ...p.filter, query } }));
  return (
    <div className="row find">
      <input
        ref={inputRef}
        aria-label={label}
        placeholder={placeholder}
        value={page.filter.query}
        onChange={(event) => setQuery(event.target.value)}
      />
      {section === "search" ? (
        <select
          aria-label="Область поиска"
          value={page.allSearch ? "all" : String(current)}
          onChange={(event) => {
            const value = event.target.value;
            setPage((p) => ({ ...p, allSearch: value === "all" }));
            if (value !== "all") chooseBoard(Number(value));
          }}
        >
          <option value="all">Все доски</option>
          {boards.map(({ board: b, index }) => (
            <option key={b.id} value={index}>
              {b.name}
            </option>
          ))}
        </select>
      ) : null}
      <IconButton
        name="close"
        label={section === "search" ? "Очистить запрос" : "Закрыть поиск"}
        action={() => setPage((p) => ({ ...p, findOpen: false, filter: { ...p.filter, query: "" } }))}
      />
    </div>
  );
}

// The current page: the board (or the empty board page), one shown at once or a lazy one, with
// what the window offers it through the page context.
export function PageView({ context, board, anyBoards }) {
  const { workspace, page, open } = context;
  const section = page.section;
  const boardOpen = !!board && !board.bin;
  if (section === "board" && !boardOpen && !anyBoards) {
    return (
      <div className="empty">
        <h2>Нет открытых досок</h2>
        <p>Создайте доску или верните её из архива или корзины.</p>
        <button type="button" className="primary" onClick={() => open({ kind: "newBoard" })}>
          Новая доска
        </button>
      </div>
    );
  }
  const entry = pageOf(boardOpen || section !== "board" ? section : "board");
  const View = entry.view;
  const key =
    section === "board" ? "board:" + workspace.current : section === "today" ? "today:" + chosenDay(page) : section;
  const shown = (
    <PageContext.Provider value={context}>
      <View key={key} />
    </PageContext.Provider>
  );
  return entry.loading ? <Suspense fallback={<p className="loading">{entry.loading}</p>}>{shown}</Suspense> : shown;
}
