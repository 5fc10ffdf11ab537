// The main window: the frame around every view, the owner of the workspace and the page state,
// and the only place that hands changes to the saver.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ConfirmHost, confirmAction } from "../components/confirm.jsx";
import { Icon, IconButton } from "../components/Icon.jsx";
import { addDays, nowMinute } from "../model/dates.js";
import { alertsOf, lookOf, uiOf, boardSymbol, isLightTheme } from "../model/look.js";
import { finishedTaskIn } from "../model/board.js";
import { counterOfReminder } from "../model/counters.js";
import { markReview } from "../model/focus.js";
import { applyRulesAndRepeats, rulesNotice } from "../model/rules.js";
import { recordHistory, startTracking } from "../model/history.js";
import { autoPay } from "../model/financeRules.js";
import { WorkspaceSaver, errorText, flushBeforeExit, guardedCall } from "./saver.js";
import { useQuickInput } from "./quickInput.js";
import { PAGE_TITLES, boardChanged, crossBoard, go as goPage, initialPage, isPersonalPage, openBoards, resetSearch } from "./navigation.js";
import Sidebar from "./Sidebar.jsx";
import { ContextMenu, menuPoint } from "./ContextMenu.jsx";
import { FilterBar } from "../components/filters.jsx";
import { moveBoard, replaceBoard } from "../model/board.js";
import { filterRecord } from "../model/search.js";
import SearchPage from "../sections/search/SearchPage.jsx";
import InboxPage from "../sections/inbox/InboxPage.jsx";
import FocusPage from "../sections/focus/FocusPage.jsx";

const BoardView = lazy(() => import("./BoardView.jsx"));
const Analytics = lazy(() => import("../sections/analytics/Analytics.jsx"));
const Calendar = lazy(() => import("../sections/calendar/Calendar.jsx"));
const ReminderCenter = lazy(() => import("../sections/reminders/ReminderCenter.jsx"));
const MyDay = lazy(() => import("../sections/today/MyDay.jsx"));
const NotesPage = lazy(() => import("../sections/notes/NotesPage.jsx"));
const FinanceView = lazy(() => import("../sections/finance/FinanceView.jsx"));
const DiaryPage = lazy(() => import("../sections/diary/DiaryPage.jsx"));
const HabitsPage = lazy(() => import("../sections/habits/HabitsPage.jsx"));
const CountersPage = lazy(() => import("../sections/counters/CountersPage.jsx"));
const CanvasView = lazy(() => import("../sections/canvas/CanvasView.jsx"));
const DataPanel = lazy(() => import("../sections/data/DataPanel.jsx"));
const Dialogs = lazy(() => import("../dialogs/Dialogs.jsx"));

const LAZY_PAGES = {
  board: [BoardView, "Загрузка…"], analytics: [Analytics, "Открываю аналитику…"], calendar: [Calendar, "Загрузка…"],
  reminders: [ReminderCenter, "Загрузка…"], today: [MyDay, "Загрузка…"], notes: [NotesPage, "Открываю заметки…"],
  finance: [FinanceView, "Открываю финансы…"], diary: [DiaryPage, "Открываю дневник…"], habits: [HabitsPage, "Открываю привычки…"],
  counters: [CountersPage, "Открываю счётчики…"], canvas: [CanvasView, "Открываю холст…"],
};
const IMMEDIATE_PAGES = { search: SearchPage, inbox: InboxPage, focus: FocusPage };
const NO_PRIMARY = new Set(["notes", "finance", "diary", "habits", "counters", "canvas", "inbox"]);
const IMPORTED = "Доски из Sorvik 0.2 перенесены в SQLite. Исходные данные сохранены.";
const CLOSE_QUESTION = "Последние изменения не сохранены. Закрыть Sorvik и потерять их?";
const NARROW = 940;
const JOY_MS = 3000;

// Send a cancel to an open confirmation or unsaved dialog; true when there was one.
function cancelDialog() {
  const dialog = document.querySelector("dialog.confirmation[open], dialog[data-unsaved][open]");
  if (!dialog) return false;
  dialog.dispatchEvent(new Event("cancel", { cancelable: true }));
  return true;
}

const anyDialogOpen = () => !!document.querySelector("dialog[open]");

function useNarrow() {
  const read = () => typeof window !== "undefined" && window.innerWidth <= NARROW;
  const [narrow, setNarrow] = useState(read);
  useEffect(() => {
    const onResize = () => setNarrow(read());
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return narrow;
}

export default function MainWindow({ initial, host }) {
  const inside = host.inside;
  const [workspace, setWorkspace] = useState(() => {
    const ws = initial.workspace;
    const personal = markReview(ws.personal, host.now());
    return personal === ws.personal ? ws : { ...ws, personal };
  });
  const [page, setPage] = useState(() => initialPage(initial.workspace, host.now()));
  const [now, setNow] = useState(() => nowMinute(host.now()));
  const [saveError, setSaveError] = useState(initial.warning);
  const [success, setSuccess] = useState(initial.imported ? IMPORTED : "");
  const [reminderError, setReminderError] = useState("");
  const [status, setStatus] = useState("saved");
  const [panel, setPanel] = useState(null);
  const [popup, setPopup] = useState(null);
  // The theme, accent and card width a dialog shows while they are chosen.
  const [previewLook, setPreviewLook] = useState(null);
  const [dataPanel, setDataPanel] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [diaryDraft, setDiaryDraft] = useState(false);
  const [joy, setJoy] = useState(0);
  const [portable, setPortable] = useState(initial.portable);
  const narrow = useNarrow();
  const workspaceRef = useRef(workspace);
  workspaceRef.current = workspace;
  const pageRef = useRef(page);
  pageRef.current = page;
  const findInput = useRef(null);
  const recovery = useRef({ writing: false, current: undefined, notify: (show) => setDiaryDraft(!!show) }).current;

  const saver = useMemo(
    () => new WorkspaceSaver({ call: host.call, notify: setSaveError, pendingBackup: !!initial.warning, status: setStatus }),
    // One saver for the window's life.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [],
  );

  const refreshNow = useCallback(() => {
    const minute = nowMinute(host.now());
    setNow((old) => (old === minute ? old : minute));
  }, [host]);

  // The frame that first shows the main window, for the start-up measurements.
  useEffect(() => {
    const frame = requestAnimationFrame(() => performance.mark?.("main-window-painted"));
    return () => cancelAnimationFrame(frame);
  }, []);

  useEffect(() => {
    const id = setInterval(refreshNow, 10000);
    window.addEventListener("focus", refreshNow);
    return () => {
      clearInterval(id);
      window.removeEventListener("focus", refreshNow);
    };
  }, [refreshNow]);

  const commit = useCallback((next, keepView = false) => {
    const previous = workspaceRef.current;
    let result = next;
    if (next.boards !== previous.boards) {
      const today = addDays(0, host.now());
      const ruled = applyRulesAndRepeats(previous, next, today);
      result = recordHistory(previous, ruled.workspace, host.now());
      const notice = rulesNotice(ruled.applied, ruled.repeats);
      if (notice) setSuccess(notice);
      if (alertsOf(result.design).showPet && finishedTaskIn(previous, result)) setJoy((n) => n + 1);
    }
    if (!keepView && !crossBoard(pageRef.current) && boardChanged(previous, result)) setPage((p) => resetSearch(p));
    workspaceRef.current = result;
    setWorkspace(result);
    if (inside) saver.save(result);
  }, [host, inside, saver]);

  // The confirmed save: the state changes only once the workspace is written.
  const save = useCallback(async (next) => {
    setConfirming(true);
    try {
      await saver.confirmed(next);
      workspaceRef.current = next;
      setWorkspace(next);
    } finally {
      setConfirming(false);
    }
  }, [saver]);

  const quick = useQuickInput({ workspace, save, busy: dataPanel, host });

  const update = useCallback((next) => {
    workspaceRef.current = next;
    setWorkspace(next);
    if (inside) saver.defer(next);
  }, [inside, saver]);

  // The current board is part of the workspace: switching boards is an ordinary change.
  const makeCurrent = useCallback((index) => {
    const ws = workspaceRef.current;
    if (ws.current !== index && ws.boards[index]) commit({ ...ws, current: index }, true);
  }, [commit]);

  const go = useCallback((section, boardIndex) => {
    if (recovery.writing) return;
    setPage((p) => goPage(p, section));
    if (boardIndex !== undefined) makeCurrent(boardIndex);
    refreshNow();
  }, [recovery, refreshNow, makeCurrent]);

  useEffect(() => {
    if (!joy) return undefined;
    const id = setTimeout(() => setJoy(0), JOY_MS);
    return () => clearTimeout(id);
  }, [joy]);

  const retry = useCallback(() => saver.flush().catch(() => {}), [saver]);
  const storageRequest = useMemo(() => guardedCall(saver, recovery), [saver, recovery]);

  // Day jobs: bills paid by themselves, calendar repeats caught up.
  const today = now.slice(0, 10);
  const quiet = !confirming && !dataPanel && !panel;
  useEffect(() => {
    if (!quiet) return;
    const ws = workspace;
    if (!anyDialogOpen()) {
      try {
        const paid = autoPay(ws, today);
        if (paid !== ws) {
          commit(paid, true);
          setSuccess("Плановые платежи записаны в финансах.");
          return;
        }
      } catch (error) {
        setReminderError(errorText(error));
      }
    }
    const caught = applyRulesAndRepeats(ws, ws, today, true);
    let next = caught.repeats ? recordHistory(ws, caught.workspace, host.now()) : startTracking(caught.workspace, host.now());
    if (next !== ws) {
      workspaceRef.current = next;
      setWorkspace(next);
      if (inside) saver.save(next);
      if (caught.repeats) setSuccess("Создано по расписанию · " + caught.repeats);
    }
  }, [workspace, today, quiet, commit, host, inside, saver]);

  // The close guard.
  useEffect(() => {
    if (!inside) return undefined;
    let stop = null;
    let active = true;
    host.onCloseRequested(async (event) => {
      if (recovery.writing || recovery.current) {
        event.preventDefault();
        if (!recovery.writing) setSuccess("Откройте дневник и сохраните черновик перед выходом.");
        return;
      }
      if (cancelDialog()) {
        event.preventDefault();
        return;
      }
      if (document.querySelector("[data-reading-image]")) {
        event.preventDefault();
        return;
      }
      try {
        await flushBeforeExit(saver, recovery);
        if (cancelDialog()) event.preventDefault();
      } catch {
        if (recovery.current) {
          event.preventDefault();
          return;
        }
        if (cancelDialog()) {
          event.preventDefault();
          return;
        }
        if (!(await confirmAction(CLOSE_QUESTION, "Выйти"))) event.preventDefault();
      }
    }).then((off) => {
      if (active) stop = off;
      else off();
    }, () => {});
    return () => {
      active = false;
      stop?.();
    };
  }, [host, inside, saver, recovery]);

  // Window keys: Ctrl+K / Ctrl+F and Escape.
  useEffect(() => {
    const onKey = (event) => {
      if (panel || dataPanel || anyDialogOpen()) return;
      const p = pageRef.current;
      if ((event.ctrlKey || event.metaKey) && (event.code === "KeyK" || event.code === "KeyF")) {
        if (event.code === "KeyF" && p.section === "diary") {
          event.preventDefault();
          document.querySelector(".diaryFind input, input.diaryFind")?.focus();
          return;
        }
        if (event.code === "KeyF" && p.section === "notes" && document.querySelector(".noteDocument")) {
          event.preventDefault();
          window.dispatchEvent(new Event("find-in-note"));
          return;
        }
        event.preventDefault();
        if (event.code === "KeyF") {
          if (p.section !== "search") setPage((x) => ({ ...x, findOpen: true }));
        } else {
          setPage((x) => ({ ...goPage(x, "search"), allSearch: true }));
        }
        setTimeout(() => findInput.current?.focus(), 0);
        return;
      }
      if (event.key === "Escape") {
        if (p.menuOpen) setPage((x) => ({ ...x, menuOpen: false }));
        else if (p.section === "search") setPage((x) => goPage(x, x.searchReturn));
        else if (p.findOpen) setPage((x) => ({ ...x, findOpen: false, filter: { ...x.filter, query: "" } }));
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [panel, dataPanel]);

  useEffect(() => setPage((p) => (p.menuOpen ? { ...p, menuOpen: false } : p)), [narrow]);

  const design = workspace.design;
  const look = previewLook ?? lookOf(design);
  const ui = uiOf(design);
  const light = isLightTheme(look.theme);
  const boards = openBoards(workspace);
  const board = workspace.boards[workspace.current];
  const boardOpen = !!board && !board.bin;
  const section = page.section;
  const compact = narrow || design.hidden;
  const awayCompact = compact && section !== "board";
  const personalPage = isPersonalPage(section);
  const personal = workspace.personal;

  const setDesign = (fields) => commit({ ...workspace, design: { ...workspace.design, ...fields } }, true);
  const toggleMenu = () => {
    if (narrow) setPage((p) => ({ ...p, menuOpen: !p.menuOpen }));
    else setDesign({ hidden: !design.hidden });
  };
  const open = (descriptor) => {
    const counter = descriptor.kind === "reminder" && descriptor.reminder?.id ? counterOfReminder(workspace, descriptor.reminder.id) : null;
    if (counter) {
      go("counters");
      setPage((p) => ({ ...p, counter: counter.id, counterVisit: p.counterVisit + 1 }));
      return;
    }
    setPage((p) => ({ ...p, menuOpen: false }));
    setPanel(descriptor);
  };
  const showNote = (id) => {
    setPanel(null);
    go("notes");
    setPage((p) => ({ ...p, note: id, noteVisit: p.noteVisit + 1 }));
  };
  // After a restore or a storage switch the window starts over on the loaded workspace.
  const onLoad = (loaded, nextPortable) => {
    const personal = markReview(loaded.personal, host.now());
    const next = personal === loaded.personal ? loaded : { ...loaded, personal };
    workspaceRef.current = next;
    setWorkspace(next);
    setPage((p) => resetSearch({ ...goPage(p, "board"), note: "", chosenDay: "" }));
    setDataPanel(false);
    // A settings dialog opened over the old data would apply its form to the new one.
    setPanel(null);
    setSuccess(nextPortable === portable ? "Данные и настройки восстановлены." : nextPortable ? "Включён режим Portable." : "Включён обычный режим.");
    setPortable(nextPortable);
  };
  const openView = (view) => {
    const target = view.board === -1 ? null : workspace.boards[view.board];
    if (target?.bin) {
      setSuccess("Доска скрыта. Верните её из архива или корзины, чтобы открыть представление.");
      setPage((p) => ({ ...p, menuOpen: false }));
      return;
    }
    const mode = view.mode ?? "board";
    setPage((p) => {
      const next = goPage(p, mode);
      const flags = view.board === -1
        ? { allSearch: mode === "search" ? true : next.allSearch, allCalendar: mode === "calendar" ? true : next.allCalendar, allAnalytics: mode === "analytics" ? true : next.allAnalytics }
        : {};
      return { ...next, ...flags, calendarDay: mode === "calendar" && view.board === -1 ? addDays(0, host.now()) : next.calendarDay, filter: view.filter ?? next.filter, findOpen: !!view.filter?.query, viewInUse: view.id };
    });
    if (view.board !== -1) makeCurrent(view.board);
  };
  const openMenu = (event, target) => {
    event?.preventDefault?.();
    setPopup({ ...target, ...menuPoint(event, target.trigger) });
  };
  const setFilter = (next) => setPage((p) => (next ? { ...p, filter: filterRecord(next) } : resetSearch(p)));
  const mode = section === "search" || section === "calendar" ? section : "board";
  const allBoards = section === "search" ? page.allSearch : section === "calendar" ? page.allCalendar : false;
  const activeView = (design.views ?? []).find((v) => v.id === page.viewInUse) ?? null;
  const saveLabel = page.viewInUse ? "Обновить представление" : "Сохранить представление";
  const openViewMenu = (event) => {
    const trigger = event.currentTarget;
    if (popup?.kind === "view") {
      setPopup(null);
      return;
    }
    openMenu(null, {
      kind: "view", trigger, sort: page.filter.sort ?? "", saveLabel,
      setSort: (sort) => setFilter({ ...page.filter, sort }), save: () => open({ kind: "view", save: true }),
    });
  };
  const actions = {
    go, openPanel: open, toggleMenu, openView,
    closeMenu: () => setPage((p) => ({ ...p, menuOpen: false })),
    editView: (view) => open({ kind: "view", view }),
    foldGroup: (key) => (key === "views" ? setPage((p) => ({ ...p, viewsFolded: !p.viewsFolded })) : setDesign({ [key]: !design[key] })),
    moveBoard: (from, to) => commit(moveBoard(workspaceRef.current, from, to)),
    openContext: (target, event) => {
      if (target.kind === "board") openMenu(event, { kind: "board", i: target.index });
    },
    quickShow: () => host.commands.quickShow().catch(() => {}),
    hideToTray: () => host.commands.hideToTray().catch((error) => setReminderError(errorText(error))),
  };

  const title = section === "board"
    ? boardOpen ? board.name : "Мои доски"
    : PAGE_TITLES[section];

  const primary = () => {
    if (NO_PRIMARY.has(section)) return null;
    if (!boards.length) return <button type="button" className="primary" onClick={() => open({ kind: "newBoard" })}>Доска</button>;
    const lane = boardOpen ? board.cols.findIndex((c) => !c.bin) : -1;
    if (lane < 0) return <button type="button" className="primary" onClick={() => open({ kind: "column" })}>Колонка</button>;
    const day = section === "today" ? page.chosenDay : section === "calendar" ? page.calendarDay : undefined;
    return <button type="button" className="primary" onClick={() => open({ kind: "task", lane, day })}>Задача</button>;
  };

  const pageProps = {
    workspace, commit, save, update, retry, go, now, page, setPage, showNote, open, recovery, portable, inside, quickShortcut: quick.shortcut, quickShow: actions.quickShow,
    status: inside ? status : undefined, storage: inside ? () => setDataPanel(true) : undefined, call: storageRequest,
  };
  let pageView;
  if (section === "board" && !boardOpen && !boards.length) {
    pageView = (
      <div className="empty">
        <h2>Нет открытых досок</h2>
        <p>Создайте доску или верните её из архива или корзины.</p>
        <button type="button" className="primary" onClick={() => open({ kind: "newBoard" })}>Новая доска</button>
      </div>
    );
  } else if (section === "board" && boardOpen) {
    pageView = (
      <Suspense fallback={<p className="loading">Загрузка…</p>}>
        <BoardView key={workspace.current} {...pageProps} now={now} covers={design.covers !== false && !design.compact} menu={openMenu}
          b={board} f={page.filter} open={open} change={(next) => commit(replaceBoard(workspace, workspace.current, next))} clear={() => setFilter(null)} />
      </Suspense>
    );
  } else if (IMMEDIATE_PAGES[section]) {
    const View = IMMEDIATE_PAGES[section];
    pageView = <View {...pageProps} />;
  } else {
    const [View, loading] = LAZY_PAGES[section] ?? LAZY_PAGES.board;
    pageView = <Suspense fallback={<p className="loading">{loading}</p>}><View key={section === "today" ? page.chosenDay : section} {...pageProps} /></Suspense>;
  }

  const findLabel = personalPage ? "Поиск в разделе" : section === "board" ? "Поиск по доске" : "Поиск";
  const findPlaceholder = personalPage ? "Поиск · " + PAGE_TITLES[section]
    : section === "search" ? "Задачи, заметки и входящие…" : section === "board" ? "Поиск по доске"
    : section === "reminders" ? "Поиск напоминаний" : "Поиск задач";
  const findShown = section === "search" || page.findOpen;
  const setQuery = (query) => setPage((p) => ({ ...p, filter: { ...p.filter, query } }));

  const classes = ["shell", design.hidden ? "hide" : "", page.menuOpen ? "show" : "", light ? "light" : "", design.compact ? "compact" : "",
    design.covers === false ? "nocover" : "", ui.reduceMotion ? "reduceMotion" : ""].filter(Boolean).join(" ");

  return (
    <div
      className={classes}
      data-theme={look.theme}
      style={{ "--key": look.key, "--note-size": ui.noteSize + "px", "--card-width": (previewLook?.cardWidth ?? design.cardWidth) + "px" }}
      inert={confirming ? true : undefined}
    >
      <Sidebar workspace={workspace} page={page} inside={inside} actions={actions} />
      <main inert={page.menuOpen ? true : undefined}>
        <div className="row top">
          <IconButton name="list" label="Открыть меню" className="menuButton" action={toggleMenu} />
          <div className="row title fill">
            {section === "board" && boardOpen ? (
              <>
                <span className="glyph" style={{ color: board.color || "var(--key)" }}><Icon name={boardSymbol(board.symbol)} /></span>
                <h1 onContextMenu={(event) => event.preventDefault()}>{title}</h1>
                <IconButton name="star" label={board.fav ? "Убрать из избранного" : "В избранное"} className={board.fav ? "on" : ""}
                  action={() => commit({ ...workspace, boards: workspace.boards.map((b, i) => (i === workspace.current ? { ...b, fav: !b.fav } : b)) }, true)} />
                <IconButton name="dots" label="Меню доски" action={(event) => openMenu(null, { kind: "board", i: workspace.current, trigger: event.currentTarget })} />
              </>
            ) : <h1>{title}</h1>}
          </div>
          <div className="row tools">
            {compact && personal.timer && section !== "focus" ? <button type="button" onClick={() => go("focus")}>Открыть фокус</button> : null}
            {awayCompact ? <button type="button" onClick={() => go("board")}>К доске</button> : null}
            {awayCompact && section !== "reminders" ? <IconButton name="bell" label="Напоминания" action={() => go("reminders")} /> : null}
            {inside && awayCompact ? <IconButton name="tray" label="В трей" action={actions.hideToTray} /> : null}
            {awayCompact && !["search", "reminders"].includes(section) && !personalPage
              ? <IconButton name="search" label="Поиск по всем разделам" action={() => go("search")} /> : null}
            {(personalPage && section !== "diary") || section === "reminders"
              ? <IconButton name="search" label="Поиск в разделе" action={() => setPage((p) => ({ ...p, findOpen: true }))} /> : null}
            {section !== "reminders" && !personalPage
              ? <button type="button" disabled={!boardOpen} onClick={() => setPanel({ kind: "filter" })}><Icon name="filter" />Фильтр</button> : null}
            {section === "board" && boardOpen && !narrow && board.cols.some((c) => !c.bin)
              ? <button type="button" title="Новая колонка в конце доски" onClick={() => open({ kind: "column", at: board.cols.length })}>Колонка</button> : null}
            {(section === "search" || section === "calendar") && boardOpen
              ? <IconButton name="bookmark" label={page.viewInUse ? "Обновить представление" : "Сохранить представление"} action={() => open({ kind: "view", save: true })} /> : null}
            {section === "board" && boardOpen ? <button type="button" title="Вид доски" onClick={openViewMenu}><Icon name="view" />Вид</button> : null}
            {section === "reminders" && (workspace.reminders.length || page.filter.query)
              ? <button type="button" aria-label="Добавить напоминание" onClick={() => open({ kind: "reminder" })}>Напоминание</button> : null}
            {primary()}
          </div>
        </div>
        <div className="notices">
          {inside && design.intro !== "done" && design.intro !== "new" ? (
            <div className="notice welcome">
              <button type="button" onClick={() => open({ kind: "settings", tab: "kest" })}>Познакомьтесь с кестёнком и настройте его образ</button>
              <button type="button" onClick={() => setDesign({ intro: "done" })}>Настроить позже</button>
            </div>
          ) : null}
          {quick.conflict ? <div className="notice" role="alert">{quick.conflict}</div> : null}
          {reminderError ? (
            <div className="notice" role="alert">{reminderError}<button type="button" onClick={() => setReminderError("")}>Скрыть</button></div>
          ) : null}
          {diaryDraft ? (
            <div className="notice" role="alert">Черновик дневника ещё не сохранён. Откройте дневник для повторной записи.
              <button type="button" onClick={() => go("diary")}>В дневник</button></div>
          ) : null}
          {saveError ? (
            <div className="notice saveError" role="alert">{saveError}{inside ? <button type="button" onClick={retry}>Повторить</button> : null}</div>
          ) : null}
          {success ? (
            <div className="notice success" role="status">{success}<button type="button" onClick={() => setSuccess("")}>Скрыть</button></div>
          ) : null}
        </div>
        {findShown ? (
          <div className="row find">
            <input ref={findInput} aria-label={findLabel} placeholder={findPlaceholder} value={page.filter.query} onChange={(event) => setQuery(event.target.value)} />
            {section === "search" ? (
              <select aria-label="Область поиска" value={page.allSearch ? "all" : String(workspace.current)}
                onChange={(event) => {
                  const value = event.target.value;
                  if (value === "all") setPage((p) => ({ ...p, allSearch: true }));
                  else {
                    setPage((p) => ({ ...p, allSearch: false }));
                    makeCurrent(Number(value));
                  }
                }}>
                <option value="all">Все доски</option>
                {boards.map(({ board: b, index }) => <option key={b.id} value={index}>{b.name}</option>)}
              </select>
            ) : null}
            <IconButton name="close" label={section === "search" ? "Очистить запрос" : "Закрыть поиск"}
              action={() => setPage((p) => ({ ...p, findOpen: false, filter: { ...p.filter, query: "" } }))} />
          </div>
        ) : null}
        {(section === "board" && boardOpen) || section === "search" || section === "calendar" ? (
          <FilterBar filter={page.filter} mode={mode} view={activeView} openFilter={() => setPanel({ kind: "filter" })}
            reset={() => setFilter(null)} openSave={() => open({ kind: "view", save: true })} />
        ) : null}
        <div className="pageArea">{pageView}</div>
      </main>
      {panel ? <Suspense fallback={null}><Dialogs panel={panel} close={() => setPanel(null)} workspace={workspace} commit={commit} open={open}
        filter={page.filter} setFilter={setFilter} mode={mode} allBoards={allBoards} viewInUse={page.viewInUse}
        setViewInUse={(id) => setPage((p) => ({ ...p, viewInUse: id }))} now={host.now()} previewLook={setPreviewLook} inside={inside} openNote={showNote}
        commands={host.commands} openData={() => setDataPanel(true)} /></Suspense> : null}
      {popup ? <ContextMenu popup={popup} workspace={workspace} open={open} commit={commit} dismiss={() => setPopup(null)} /> : null}
      {dataPanel ? (
        <Suspense fallback={null}>
          <DataPanel call={storageRequest} onClose={() => setDataPanel(false)} onLoad={onLoad} inside={inside} listen={host.listen} />
        </Suspense>
      ) : null}
      {joy ? <div className="kestJoy" role="status">Задача выполнена!</div> : null}
      <ConfirmHost />
    </div>
  );
}
