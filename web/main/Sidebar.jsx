// The sidebar: brand, area switch, search, boards and views or the personal sections,
// planning, preferences.
import { Icon, IconButton } from "../components/Icon.jsx";
import { boardSymbol } from "../model/look.js";
import { PERSONAL_PAGES } from "../sections/registry.js";
import { shortVersion } from "../model/version.js";
import { openBoards } from "./navigation.js";
import { useReorderDrag } from "../components/reorder.jsx";

const VIEW_ICONS = { board: "board", calendar: "calendar", search: "search" };

function NavItem({ icon, label, active, onClick, children, className = "" }) {
  return (
    <button
      type="button"
      className={`navitem${active ? " active" : ""}${className ? " " + className : ""}`}
      onClick={onClick}
      aria-current={active ? "page" : undefined}
    >
      <Icon name={icon} />
      <span className="fill">{label}</span>
      {children}
    </button>
  );
}

// The saved views, foldable like the board groups.
function ViewsGroup({ views, workspace, page, foldGroup, openContext, openView, editView }) {
  return (
    <div className="navGroup">
      <button type="button" className="groupHead" aria-expanded={!page.viewsFolded} onClick={() => foldGroup("views")}>
        <Icon name={page.viewsFolded ? "chevron" : "expand"} />
        Представления
      </button>
      {page.viewsFolded
        ? null
        : views.map((view) => {
            const where = view.board === -1 ? "Все доски" : (workspace.boards[view.board]?.name ?? "");
            return (
              <div
                key={view.id}
                className={`boardRow viewRow${page.viewInUse === view.id ? " viewActive" : ""}`}
                onContextMenu={(event) => {
                  event.preventDefault();
                  openContext({ kind: "view", id: view.id }, event);
                }}
              >
                <button type="button" className="fill" title={`${view.name} · ${where}`} onClick={() => openView(view)}>
                  <Icon name={VIEW_ICONS[view.mode] ?? "view"} />
                  <span className="clip">{view.name}</span>
                </button>
                <IconButton name="edit" label={"Изменить представление · " + view.name} action={() => editView(view)} />
              </div>
            );
          })}
    </div>
  );
}

// The personal sections, with the inbox count and the focus timer beside theirs.
function PersonalNav({ page, personal, focusBadge, go }) {
  const timer = personal.timer;
  return (
    <nav className="personalNav" aria-label="Личные разделы">
      {PERSONAL_PAGES.map((section) => (
        <div key={section.id}>
          {section.heading ? <h3 className="navHeading">{section.heading}</h3> : null}
          <NavItem
            icon={section.icon}
            label={section.name}
            active={page.section === section.id}
            onClick={() => go(section.id)}
          >
            {section.id === "inbox" && personal.inbox?.length ? (
              <span className="count">{personal.inbox.length}</span>
            ) : null}
            {section.id === "focus" && timer ? focusBadge : null}
            {section.id === "focus" && !timer && personal.focus ? (
              <span className="focusIndicator" role="img" aria-label="Задача выбрана" title="Задача выбрана" />
            ) : null}
          </NavItem>
        </div>
      ))}
    </nav>
  );
}

export default function Sidebar({ workspace, page, inside, actions, focusBadge, ringing = 0 }) {
  const { go, openPanel, toggleMenu, closeMenu, openView, editView, foldGroup, openContext, quickShow, hideToTray } =
    actions;
  const design = workspace.design;
  const boards = openBoards(workspace);
  const views = design.views ?? [];
  const favourites = boards.filter(({ board }) => board.fav);
  const others = boards.filter(({ board }) => !board.fav);
  const personal = workspace.personal;
  const timer = personal.timer;
  const boardsDrag = useReorderDrag("board", (from, to) => actions.moveBoard?.(from, to));

  const boardRow = ({ board, index }) => (
    <div
      key={board.id}
      data-board={index}
      {...boardsDrag.handles(index, board.name)}
      className={`boardRow${page.section === "board" && workspace.current === index ? " selectedBoard" : ""}${boardsDrag.mark(index)}`}
      style={{ "--board": board.color || "var(--key)" }}
      onContextMenu={(event) => {
        event.preventDefault();
        openContext({ kind: "board", index }, event);
      }}
    >
      <button type="button" className="fill" onClick={() => go("board", index)}>
        <Icon name={boardSymbol(board.symbol)} />
        <span className="clip">{board.name}</span>
      </button>
      <IconButton
        name="dots"
        label={"Меню · " + board.name}
        action={(event) => openContext({ kind: "board", index }, event)}
      />
    </div>
  );

  const group = (title, key, list) => (
    <div className="navGroup" key={key}>
      <button type="button" className="groupHead" aria-expanded={!design[key]} onClick={() => foldGroup(key)}>
        <Icon name={design[key] ? "chevron" : "expand"} />
        {title}
      </button>
      {design[key] ? null : list.map(boardRow)}
    </div>
  );

  return (
    <aside>
      <div className="row brand">
        <img src="/sorvik.svg" width="28" alt="" />
        <span className="fill">
          Sorvik <span className="version">{shortVersion}</span>
        </span>
        {inside ? <IconButton name="bolt" label="Быстрый ввод" action={quickShow} /> : null}
        {inside ? <IconButton name="tray" label="Свернуть в трей" action={hideToTray} /> : null}
        <IconButton name="panel" label="Свернуть меню" action={toggleMenu} />
      </div>
      <div className="areaSwitch" role="group" aria-label="Разделы Sorvik">
        <button type="button" aria-pressed={page.area === "personal"} onClick={() => go(page.lastPersonal)}>
          Личное
        </button>
        <button type="button" aria-pressed={page.area === "kanban"} onClick={() => go("board")}>
          Канбан
        </button>
      </div>
      <NavItem
        icon="search"
        label="Поиск"
        className="searchbox"
        active={page.section === "search"}
        onClick={actions.search}
      >
        <kbd className="hint">Ctrl K</kbd>
      </NavItem>
      {page.area === "kanban" && timer ? (
        <NavItem icon="target" label="Фокус" active={page.section === "focus"} onClick={() => go("focus")}>
          {focusBadge}
        </NavItem>
      ) : null}
      <div className="navScroll">
        {page.area === "kanban" ? (
          <>
            {views.length ? (
              <ViewsGroup
                views={views}
                workspace={workspace}
                page={page}
                foldGroup={foldGroup}
                openContext={openContext}
                openView={openView}
                editView={editView}
              />
            ) : null}
            {favourites.length ? group("Избранное", "foldFav", favourites) : null}
            {group("Мои доски", "foldBoards", others)}
            <NavItem icon="plus" label="Новая доска" onClick={() => openPanel({ kind: "newBoard" })} />
            <div className="utilities" role="group" aria-label="Инструменты доски">
              <NavItem
                icon="analytics"
                label="Аналитика"
                active={page.section === "analytics"}
                onClick={() => go("analytics")}
              />
              <NavItem icon="template" label="Шаблоны" onClick={() => openPanel({ kind: "templates" })} />
              <NavItem icon="bolt" label="Автоматизация" onClick={() => openPanel({ kind: "rules" })} />
              <NavItem icon="archive" label="Архив" onClick={() => openPanel({ kind: "archive" })} />
              <NavItem icon="trash" label="Корзина" onClick={() => openPanel({ kind: "trash" })} />
            </div>
          </>
        ) : (
          <PersonalNav page={page} personal={personal} focusBadge={focusBadge} go={go} />
        )}
      </div>
      <nav className="sharedNav" aria-label="Планирование">
        <NavItem
          icon="calendar"
          label="Календарь"
          active={page.section === "calendar"}
          onClick={() => go("calendar")}
        />
        <NavItem icon="bell" label="Напоминания" active={page.section === "reminders"} onClick={() => go("reminders")}>
          {ringing ? <span className="count ringing">{ringing}</span> : null}
        </NavItem>
      </nav>
      <div className="row preferences">
        <NavItem icon="gear" label="Настройки" onClick={() => openPanel({ kind: "settings" })} />
        <IconButton name="paint" label="Галерея тем" action={() => openPanel({ kind: "themes" })} />
      </div>
      <button type="button" className="backdrop" aria-label="Закрыть меню" onClick={closeMenu} />
      {boardsDrag.ghost}
    </aside>
  );
}
