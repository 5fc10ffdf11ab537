// The title row of the main window: the menu button, the page's title (with the current board's
// glyph, favourite star and menu) and the tools that fit the page.
import { Icon, IconButton } from "../components/Icon.jsx";
import { SortControl } from "../components/filters.jsx";
import { boardSymbol } from "../model/look.js";
import { filterCount } from "../model/search.js";
import { toggleFavourite } from "../model/changes.js";
import { PAGE_TITLES, calendarDayOf, chosenDay, isPersonalPage } from "./navigation.js";
import { pageOf } from "../sections/registry.js";
import { cameraLabel } from "./shotClient.js";

const NO_PRIMARY = { has: (section) => pageOf(section).ownAdd === true };

function PrimaryButton({ section, board, boardOpen, anyBoards, page, today, open }) {
  if (NO_PRIMARY.has(section)) return null;
  if (!anyBoards)
    return (
      <button type="button" className="primary" onClick={() => open({ kind: "newBoard" })}>
        Доска
      </button>
    );
  const lane = boardOpen ? board.cols.findIndex((c) => !c.bin) : -1;
  if (lane < 0)
    return (
      <button type="button" className="primary" onClick={() => open({ kind: "column" })}>
        Колонка
      </button>
    );
  const day = section === "today" ? chosenDay(page) : section === "calendar" ? calendarDayOf(page, today) : undefined;
  return (
    <button type="button" className="primary" onClick={() => open({ kind: "task", lane, day })}>
      Задача
    </button>
  );
}

// "Фильтр", with the number of active conditions (the search text among them) when there are any.
function FilterButton({ filter, disabled, open }) {
  const count = filterCount(filter) + (filter?.query?.trim() ? 1 : 0);
  return (
    <button type="button" disabled={disabled} onClick={open}>
      <Icon name="filter" />
      {count ? "Фильтр · " + count : "Фильтр"}
    </button>
  );
}

function BoardTitle({ workspace, board, commit, openMenu }) {
  return (
    <>
      <span className="glyph" style={{ color: board.color || "var(--key)" }}>
        <Icon name={boardSymbol(board.symbol)} />
      </span>
      <h1 onContextMenu={(event) => openMenu(event, { kind: "board", i: workspace.current })}>{board.name}</h1>
      <IconButton
        name="star"
        label={board.fav ? "Убрать из избранного" : "В избранное"}
        className={board.fav ? "on" : ""}
        action={() => commit(toggleFavourite(workspace, workspace.current), true)}
      />
      <IconButton
        name="dots"
        label="Меню доски"
        action={(event) => openMenu(null, { kind: "board", i: workspace.current, trigger: event.currentTarget })}
      />
    </>
  );
}

export function HeaderTools({
  workspace,
  page,
  today,
  setPage,
  commit,
  open,
  openMenu,
  openViewMenu,
  setPanel,
  actions,
  narrow,
  compact,
  inside,
  anyBoards,
  focusBadge = null,
  shot,
}) {
  const section = page.section;
  const board = workspace.boards[workspace.current];
  const boardOpen = !!board && !board.bin;
  const onBoard = section === "board" && boardOpen;
  const personalPage = isPersonalPage(section);
  const awayCompact = compact && section !== "board";
  const go = actions.go;
  return (
    <div className="row top">
      <IconButton name="list" label="Открыть меню" className="menuButton" action={actions.toggleMenu} />
      <div className="row title fill">
        {onBoard ? (
          <BoardTitle workspace={workspace} board={board} commit={commit} openMenu={openMenu} />
        ) : (
          <h1>{section === "board" ? "Мои доски" : PAGE_TITLES[section]}</h1>
        )}
      </div>
      <div className="row tools">
        {compact && workspace.personal.timer && section !== "focus" ? (
          <button type="button" onClick={() => go("focus")}>
            Открыть фокус {focusBadge}
          </button>
        ) : null}
        {awayCompact ? (
          <button type="button" onClick={() => go("board")}>
            К доске
          </button>
        ) : null}
        {awayCompact && section !== "reminders" ? (
          <IconButton name="bell" label="Напоминания" action={() => go("reminders")} />
        ) : null}
        {inside && shot ? <IconButton name="camera" label={cameraLabel(shot.shortcut)} action={shot.begin} /> : null}
        {inside && awayCompact ? <IconButton name="tray" label="В трей" action={actions.hideToTray} /> : null}
        {awayCompact && !["search", "reminders"].includes(section) && !personalPage ? (
          <IconButton name="search" label="Поиск по всем разделам" action={() => go("search")} />
        ) : null}
        {(personalPage && section !== "diary") || section === "reminders" ? (
          <IconButton name="search" label="Поиск в разделе" action={() => setPage((p) => ({ ...p, findOpen: true }))} />
        ) : null}
        {section !== "reminders" && !personalPage ? (
          <FilterButton filter={page.filter} disabled={!boardOpen} open={() => setPanel({ kind: "filter" })} />
        ) : null}
        {onBoard && !narrow && board.cols.some((c) => !c.bin) ? (
          <button
            type="button"
            title="Новая колонка в конце доски"
            onClick={() => open({ kind: "column", at: board.cols.length })}
          >
            Колонка
          </button>
        ) : null}
        {(section === "search" || section === "calendar") && boardOpen ? (
          <SortControl
            filter={page.filter}
            mode={section}
            set={(sort) => setPage((p) => ({ ...p, filter: { ...p.filter, sort } }))}
          />
        ) : null}
        {(section === "search" || section === "calendar") && boardOpen ? (
          <IconButton
            name="bookmark"
            label={page.viewInUse ? "Обновить представление" : "Сохранить представление"}
            action={() => open({ kind: "view", save: true })}
          />
        ) : null}
        {onBoard ? (
          <button type="button" title="Вид доски" onClick={openViewMenu}>
            <Icon name="view" />
            Вид
          </button>
        ) : null}
        {section === "reminders" && (workspace.reminders.length || page.filter.query) ? (
          <button type="button" aria-label="Добавить напоминание" onClick={() => open({ kind: "reminder" })}>
            Напоминание
          </button>
        ) : null}
        <PrimaryButton
          section={section}
          board={board}
          boardOpen={boardOpen}
          anyBoards={anyBoards}
          page={page}
          today={today}
          open={open}
        />
      </div>
    </div>
  );
}
