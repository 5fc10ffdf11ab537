// The main window: the frame around every view, the owner of the workspace and the page state,
// and the only place that hands changes to the saver.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ConfirmHost } from "../components/confirm.jsx";
import { FilterBar } from "../components/filters.jsx";
import { nowMinute } from "../model/dates.js";
import { alertsOf, lookOf, uiOf, isLightTheme } from "../model/look.js";
import { finishWelcome, setCurrent, setDesign as withDesign, setPersonal } from "../model/changes.js";
import { DIARY_FIRST, flushBeforeExit, guardedCall } from "./saver.js";
import {
  boardChanged,
  crossBoard,
  escapePage,
  go as goPage,
  initialPage,
  openBoards,
  panelBoard,
  paramsOf,
  resetSearch,
  visitOf,
  withParams,
} from "./navigation.js";
import { createPageHooks } from "./pageHooks.js";
import { useWorkspace } from "./useWorkspace.js";
import { useQuickInput } from "./quickInput.js";
import { useShotClient } from "./shotClient.js";
import { DRAFT_FIRST, useCloseGuard, useDailyJobs, useReminderErrors, useWindowKeys } from "./windowHooks.js";
import { RaisedNotice } from "./RaisedNotice.jsx";
import { rememberLook } from "./launchLook.js";
import Sidebar from "./Sidebar.jsx";
import { ContextMenu } from "./ContextMenu.jsx";
import { useWindowActions } from "./windowActions.js";
import { HeaderTools } from "./HeaderTools.jsx";
import { FindBar, Notices, PageView } from "./WindowParts.jsx";
import { FocusContext, LiveFocusBadge, useFocusController } from "../sections/focus/controller.jsx";
import { FocusReadyBar, RingingBanner, carryOut, useNoticeActions, useRinging } from "./notices.jsx";
import { useCalendarParts } from "./calendarParts.jsx";
import { useEntryEditor } from "../sections/inbox/entryEditing.jsx";
import { START_PAGES, pageOf, warmPages } from "../sections/registry.js";
import { useLatest } from "../components/useLatest.js";

// The mascot's drawing and its styles load only for the first meeting.
const WelcomeDialog = lazy(() => import("../components/Kest.jsx").then((m) => ({ default: m.WelcomeDialog })));
const KestFigure = lazy(() => import("../components/Kest.jsx").then((m) => ({ default: m.KestFigure })));
const DataPanel = lazy(() => import("../sections/data/DataPanel.jsx"));
const Dialogs = lazy(() => import("../dialogs/Dialogs.jsx"));

const NARROW = 940;
const DIARY_NOTICES = new Set([DIARY_FIRST, DRAFT_FIRST]);
// Pages whose Ctrl+F is their own even before they register a find.
const ownFind = { has: (section) => pageOf(section).ownFind === true };

const readNarrow = () => typeof window !== "undefined" && window.innerWidth <= NARROW;

// `resized` runs on every resize of the window (it closes the overlay menu).
function useNarrow(resized) {
  const [narrow, setNarrow] = useState(readNarrow);
  useEffect(() => {
    const onResize = () => {
      setNarrow(readNarrow());
      resized();
    };
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, [resized]);
  return narrow;
}

// The minute shown to the pages, kept fresh every ten seconds while the window is shown (a
// clock set anew or a wake from sleep shows soon) and at each minute's change while hidden, and
// at once when the window is focused or shown again.
const SHOWN_POLL_MS = 10000;
function useMinute(host) {
  const [now, setNow] = useState(() => nowMinute(host.now()));
  const refresh = useCallback(() => {
    const minute = nowMinute(host.now());
    setNow((old) => (old === minute ? old : minute));
  }, [host]);
  useEffect(() => {
    let id = 0;
    const wait = () => {
      const toMinute = 60000 - (((host.now() % 60000) + 60000) % 60000) + 20;
      const hidden = document.visibilityState === "hidden";
      id = setTimeout(tick, hidden ? toMinute : Math.min(SHOWN_POLL_MS, toMinute));
    };
    const tick = () => {
      refresh();
      wait();
    };
    const again = () => {
      clearTimeout(id);
      tick();
    };
    wait();
    window.addEventListener("focus", refresh);
    document.addEventListener("visibilitychange", again);
    return () => {
      clearTimeout(id);
      window.removeEventListener("focus", refresh);
      document.removeEventListener("visibilitychange", again);
    };
  }, [refresh, host]);
  return [now, refresh];
}

// The diary keeps its records in the window (a write under way, a draft kept for a retry, unsaved
// text): the draft notice follows them, and its warnings go once there is nothing left to warn about.
// A page busy with its own work (the notes page reading files) holds the notice actions back.
const holdsWatch = (setDiaryDraft, setPageBusy, setNotice) => (holds, fields) => {
  setDiaryDraft(holds.any("draft"));
  setPageBusy(holds.any("busy"));
  if (("draft" in fields && !fields.draft) || fields.editing === false)
    setNotice((n) => (DIARY_NOTICES.has(n) ? "" : n));
};

// The frame that first shows the main window, for the start-up measurements. Right after it, the
// pages loaded ahead start loading and preparing from the workspace.
function usePaintMark(workspaceRef) {
  useEffect(() => {
    let timer;
    const frame = requestAnimationFrame(() => {
      performance.mark?.("main-window-painted");
      timer = setTimeout(() => warmPages(workspaceRef.current), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [workspaceRef]);
}

// The root's classes: the sidebar hidden or shown, the theme's lightness and the design's modes.
const frameClasses = (design, page, look, ui) =>
  [
    "shell",
    design.hidden ? "hide" : "",
    page.menuOpen ? "show" : "",
    isLightTheme(look.theme) ? "light" : "",
    design.compact ? "compact" : "",
    design.covers === false ? "nocover" : "",
    ui.reduceMotion ? "reduceMotion" : "",
  ]
    .filter(Boolean)
    .join(" ");

// The filter's mode and whether a dialog's filter spans all boards, from the page shown.
const modeOf = (section) => (section === "search" || section === "calendar" ? section : "board");
const allBoardsOf = (page) =>
  page.section === "search" ? page.allSearch : page.section === "calendar" ? page.allCalendar : false;

// The page state; handlers made once read it through `pageRef`. A change of the boards outside
// the page's scope clears the page's search.
function usePageState(initial) {
  const [page, setPage] = useState(() => initialPage(initial.workspace));
  const pageRef = useLatest(page);
  const afterCommit = useCallback(
    (previous, next, keepView) => {
      if (!keepView && !crossBoard(pageRef.current) && boardChanged(previous, next)) setPage((p) => resetSearch(p));
    },
    [pageRef],
  );
  return { page, setPage, pageRef, afterCommit };
}

// Moving between pages.
function useGo({ workspaceRef, commit, holds, setPage, refreshNow }) {
  // The current board is part of the workspace: switching boards is an ordinary change.
  const makeCurrent = useCallback(
    (index) => {
      const next = setCurrent(workspaceRef.current, index);
      if (next !== workspaceRef.current) commit(next, true);
    },
    [commit, workspaceRef],
  );

  // `params`, when given, start the page afresh with them.
  const go = useCallback(
    (section, boardIndex, params) => {
      if (holds.any("writing")) return;
      setPage((p) => goPage(p, section, params));
      if (boardIndex !== undefined) makeCurrent(boardIndex);
      refreshNow();
    },
    [holds, refreshNow, makeCurrent, setPage],
  );
  // The pages' navigation: `{ board }` makes that board current, other parameters are the page's.
  const navigate = useCallback(
    (section, params) => (params?.board !== undefined ? go(section, params.board) : go(section, undefined, params)),
    [go],
  );
  const setParams = useCallback((fields) => setPage((p) => withParams(p, fields)), [setPage]);
  // The global search: the search page over all boards, however it was narrowed before.
  const search = useCallback(() => {
    if (holds.any("writing")) return;
    setPage((p) => ({ ...goPage(p, "search"), allSearch: true }));
    refreshNow();
  }, [holds, refreshNow, setPage]);
  return { makeCurrent, go, navigate, setParams, search };
}

// The window's keys: Ctrl+F opens the find bar, Ctrl+K the search; both put the caret in the
// find field, whose ref this returns.
function useFindKeys({ blocked, pageRef, pageHooks, setPage, search }) {
  const findInput = useRef(null);
  const focusFind = useCallback(() => setTimeout(() => findInput.current?.focus(), 0), []);
  const openSearch = useCallback(() => {
    search();
    focusFind();
  }, [focusFind, search]);
  useWindowKeys({
    blocked,
    pageRef,
    pageHooks,
    ownFind,
    openFind: useCallback(() => {
      if (pageRef.current.section !== "search") setPage((x) => ({ ...x, findOpen: true }));
      focusFind();
    }, [focusFind, pageRef, setPage]),
    openSearch,
    escape: useCallback(() => setPage(escapePage), [setPage]),
  });
  return { findInput, openSearch };
}

// The window's own state and what runs beside the pages: the workspace and its saver, the page,
// what is open over it, quick input, screenshots, the daily jobs, focus and the window's keys.
function useWindowState(initial, host) {
  const inside = host.inside;
  const { page, setPage, pageRef, afterCommit } = usePageState(initial);
  const ws = useWorkspace(initial, host, afterCommit);
  const { workspace, workspaceRef, commit, saver, setNotice } = ws;
  const [now, refreshNow] = useMinute(host);
  const [reminderError, setReminderError] = useState("");
  const [panel, setPanel] = useState(null);
  const [popup, setPopup] = useState(null);
  // The theme, accent and card width a dialog shows while they are chosen.
  const [previewLook, setPreviewLook] = useState(null);
  const [dataPanel, setDataPanel] = useState(false);
  const [diaryDraft, setDiaryDraft] = useState(false);
  const [pageBusy, setPageBusy] = useState(false);
  const [portable, setPortable] = useState(initial.portable);
  const openData = useCallback(() => setDataPanel(true), []);
  const closeMenu = useCallback(() => setPage((p) => (p.menuOpen ? { ...p, menuOpen: false } : p)), [setPage]);
  const narrow = useNarrow(closeMenu);
  const pageHooks = useMemo(() => createPageHooks(holdsWatch(setDiaryDraft, setPageBusy, setNotice)), [setNotice]);
  const holds = pageHooks.holds;
  const latest = useCallback(() => workspaceRef.current, [workspaceRef]);

  usePaintMark(workspaceRef);
  const { makeCurrent, go, navigate, setParams, search } = useGo({
    workspaceRef,
    commit,
    holds,
    setPage,
    refreshNow,
  });

  const quick = useQuickInput({ workspace, latest, save: ws.save, busy: dataPanel, host });
  const shot = useShotClient({ workspace, confirmed: quick.confirmed, host, blocked: !!panel || dataPanel });
  const storageRequest = useMemo(() => guardedCall(saver, holds), [saver, holds]);
  const hostNow = useCallback(() => host.now(), [host]);
  const focus = useFocusController({
    workspace,
    host,
    busy: ws.confirming,
    notify: setNotice,
    flush: () => flushBeforeExit(saver, holds),
    store: (personal) => commit(setPersonal(latest(), personal), true),
    openPage: () => go("focus"),
  });
  useCloseGuard({ host, inside, saver, pageHooks, setNotice, allowExit: focus.requestExit });
  const { findInput, openSearch } = useFindKeys({
    blocked: !!panel || dataPanel || !!popup,
    pageRef,
    pageHooks,
    setPage,
    search,
  });

  const calendarParts = useCalendarParts({
    host,
    portable,
    workspace,
    page,
    now,
    setError: setReminderError,
    setNotice,
    go,
    setPage,
  });
  return {
    host,
    inside,
    page,
    setPage,
    ws,
    workspace,
    commit,
    setNotice,
    now,
    reminderError,
    setReminderError,
    panel,
    setPanel,
    popup,
    setPopup,
    previewLook,
    setPreviewLook,
    dataPanel,
    setDataPanel,
    diaryDraft,
    pageBusy,
    portable,
    setPortable,
    openData,
    closeMenu,
    narrow,
    pageHooks,
    latest,
    makeCurrent,
    go,
    navigate,
    setParams,
    quick,
    shot,
    storageRequest,
    hostNow,
    focus,
    findInput,
    openSearch,
    calendarParts,
  };
}

// What the views act through: the window's actions, the entry editor, the ringing reminders,
// the notices' routes, and starting over on a loaded workspace.
function useWindowTools(win) {
  const { host, inside, workspace, latest, commit, page, setPage, go, makeCurrent, setPanel, setNotice } = win;
  const { popup, setPopup, closeMenu, narrow, setReminderError, focus, calendarParts, ws, portable } = win;
  const design = workspace.design;

  const setDesign = (fields) => commit(withDesign(workspace, fields), true);
  const toggleMenu = () => {
    if (narrow) setPage((p) => ({ ...p, menuOpen: !p.menuOpen }));
    else setDesign({ hidden: !design.hidden });
  };
  const { open, showNote, openMenu, setFilter, openViewMenu, actions } = useWindowActions({
    workspace,
    latest,
    commit,
    page,
    setPage,
    go,
    makeCurrent,
    setPanel,
    popup,
    setPopup,
    setNotice,
    setDesign,
    toggleMenu,
    closeMenu,
    openSearch: win.openSearch,
    host,
    setError: setReminderError,
  });
  const entries = useEntryEditor({ latest, commit, showNote, inside, now: win.hostNow });
  // The day's own changes wait while anything open could be editing the same workspace.
  useDailyJobs({
    workspace,
    today: win.now.slice(0, 10),
    quiet: !ws.confirming && !win.dataPanel && !win.panel && !popup && !entries.open,
    commit,
    write: ws.write,
    now: win.hostNow,
    setNotice,
    setError: setReminderError,
  });
  useReminderErrors(host, setReminderError);
  const ringing = useRinging(workspace, win.now, page.section, host);
  const notices = useNoticeActions({
    host,
    ready: !ws.confirming && !win.dataPanel && !win.panel && !popup && !focus.prompt && !entries.open && !win.pageBusy,
    workspace,
    now: win.now,
    act: (route) =>
      carryOut(route, {
        focus: focus.value,
        commit,
        go,
        setPanel,
        setPage,
        setNotice,
        openMeeting: calendarParts.calendar.openMeeting,
        edit: entries.edit,
        workspace: latest(),
      }),
  });
  // After a restore or a storage switch the window starts over on the loaded workspace.
  const onLoad = (loaded, nextPortable) => {
    ws.replace(loaded);
    notices.clear();
    ringing.forget();
    setPage((p) => resetSearch({ ...goPage(p, "board"), params: {} }));
    win.setDataPanel(false);
    // A settings dialog opened over the old data would apply its form to the new one.
    setPanel(null);
    setNotice(
      nextPortable === portable
        ? "Данные и настройки восстановлены."
        : nextPortable
          ? "Включён режим Portable."
          : "Включён обычный режим.",
    );
    win.setPortable(nextPortable);
  };
  return { setDesign, open, showNote, openMenu, setFilter, openViewMenu, actions, entries, ringing, notices, onLoad };
}

// What the pages read through the hooks of components/pageContext.jsx.
function pageContextOf(win, tools) {
  const { ws, inside, page } = win;
  return {
    ...win.pageHooks,
    workspace: ws.workspace,
    commit: ws.commit,
    save: win.quick.confirmed,
    update: ws.update,
    retry: ws.retry,
    status: inside ? ws.status : undefined,
    now: win.now,
    navigate: win.navigate,
    open: tools.open,
    showNote: tools.showNote,
    edit: tools.entries.edit,
    openMenu: tools.openMenu,
    page,
    setPage: win.setPage,
    setFilter: tools.setFilter,
    params: paramsOf(page),
    visit: visitOf(page),
    setParams: win.setParams,
    inside,
    portable: win.portable,
    quickShortcut: win.quick.shortcut,
    quickShow: tools.actions.quickShow,
    feeds: win.calendarParts.calendar.feeds,
    feedsVersion: win.calendarParts.calendar.version,
    storage: inside ? win.openData : undefined,
    call: win.storageRequest,
  };
}

// The title row, the notices, the find and filter bars and the page itself.
function WindowMain({ win, tools, focusBadge }) {
  const { workspace, page, setPage, commit, setPanel, inside, ws, shot, focus, go, setNotice } = win;
  const { open, setFilter, setDesign, ringing } = tools;
  const design = workspace.design;
  const boards = openBoards(workspace);
  const board = workspace.boards[workspace.current];
  const section = page.section;
  const boardOpen = !!board && !board.bin;
  return (
    <main inert={page.menuOpen ? true : undefined}>
      <HeaderTools
        workspace={workspace}
        page={page}
        today={win.now.slice(0, 10)}
        setPage={setPage}
        commit={commit}
        open={open}
        openMenu={tools.openMenu}
        openViewMenu={tools.openViewMenu}
        setPanel={setPanel}
        actions={tools.actions}
        narrow={win.narrow}
        compact={win.narrow || design.hidden}
        inside={inside}
        anyBoards={boards.length > 0}
        focusBadge={focusBadge}
        shot={shot}
      />
      <Notices
        inside={inside}
        design={design}
        open={open}
        setDesign={setDesign}
        error={win.reminderError}
        clearError={() => win.setReminderError("")}
        diaryDraft={win.diaryDraft}
        go={go}
        saveError={ws.saveError}
        retry={ws.retry}
        notice={ws.notice}
        clearNotice={() => setNotice("")}
        shot={shot}
        ringing={ringing.shown ? <RingingBanner list={ringing.list} go={go} dismiss={ringing.dismiss} /> : null}
        focusBar={
          workspace.personal.timer?.ready && section !== "focus" ? (
            <FocusReadyBar workspace={workspace} focus={focus.value} />
          ) : null
        }
        care={win.calendarParts.notices.care}
        calendar={win.calendarParts.notices.calendar}
        conflict={win.quick.conflict}
      />
      {section === "search" || page.findOpen ? (
        <FindBar
          page={page}
          setPage={setPage}
          boards={boards}
          current={workspace.current}
          chooseBoard={win.makeCurrent}
          inputRef={win.findInput}
        />
      ) : null}
      {(section === "board" && boardOpen) ||
      section === "search" ||
      section === "calendar" ||
      section === "analytics" ? (
        <FilterBar
          filter={page.filter}
          mode={modeOf(section)}
          view={(design.views ?? []).find((v) => v.id === page.viewInUse) ?? null}
          openFilter={() => setPanel({ kind: "filter" })}
          reset={() => setFilter(null)}
          openSave={() => open({ kind: "view", save: true })}
        />
      ) : null}
      <div className="pageArea">
        <PageView context={pageContextOf(win, tools)} board={board} anyBoards={boards.length > 0} />
      </div>
    </main>
  );
}

// What opens over the pages: the dialogs, the first meeting, the entry editor, the context menu,
// the data panel and the cheer for a finished task.
function WindowLayers({ win, tools }) {
  const { host, workspace, commit, page, setPage, panel, setPanel, popup, dataPanel, setDataPanel } = win;
  const { open, setFilter } = tools;
  // A new board, a board from a template and a task seeded for another board are shown where
  // they land: on the board page, with that board current.
  const panelCommit = (next, keepView) => {
    const board = panelBoard(panel, win.latest(), next);
    if (board < 0) return commit(next, keepView);
    win.go("board");
    commit(setCurrent(next, board), keepView);
  };
  return (
    <>
      {panel
        ? win.calendarParts.provide(
            <Suspense fallback={null}>
              <Dialogs
                panel={panel}
                close={() => setPanel(null)}
                workspace={workspace}
                commit={panelCommit}
                open={open}
                shotProblem={win.shot.problem}
                filter={page.filter}
                setFilter={setFilter}
                mode={modeOf(page.section)}
                allBoards={allBoardsOf(page)}
                viewInUse={page.viewInUse}
                setViewInUse={(id) => setPage((p) => ({ ...p, viewInUse: id }))}
                now={host.now()}
                previewLook={win.setPreviewLook}
                inside={win.inside}
                openNote={tools.showNote}
                commands={host.commands}
                openData={win.openData}
                startPages={START_PAGES}
                editors={win.calendarParts.editors}
              />
            </Suspense>,
          )
        : null}
      {workspace.design.intro === "new" ? (
        <Suspense fallback={null}>
          <WelcomeDialog save={(look) => commit(finishWelcome(workspace, look), true)} />
        </Suspense>
      ) : null}
      {tools.entries.element}
      {popup ? (
        <ContextMenu
          popup={popup}
          workspace={workspace}
          open={open}
          commit={commit}
          dismiss={() => win.setPopup(null)}
        />
      ) : null}
      {dataPanel ? (
        <Suspense fallback={null}>
          <DataPanel
            call={win.storageRequest}
            onClose={() => setDataPanel(false)}
            onLoad={tools.onLoad}
            inside={win.inside}
            listen={host.listen}
          />
        </Suspense>
      ) : null}
      {win.ws.joy ? (
        <div className="kestJoy" role="status">
          <Suspense fallback={null}>
            <KestFigure
              key={win.ws.joy}
              look={workspace.personal.kest ?? null}
              reaction="happy"
              motion={alertsOf(workspace.design).animation !== false}
            />
          </Suspense>
          <span>Задача выполнена!</span>
        </div>
      ) : null}
    </>
  );
}

export default function MainWindow({ initial, host }) {
  const win = useWindowState(initial, host);
  const tools = useWindowTools(win);
  const { workspace, page, ws, focus, previewLook } = win;
  const design = workspace.design;
  const look = previewLook ?? lookOf(design);
  const ui = uiOf(design);

  // The saved look, not a preview, is what the next launch screen wears.
  const { theme: savedTheme, key: savedKey } = lookOf(design);
  useEffect(() => rememberLook({ theme: savedTheme, key: savedKey }), [savedTheme, savedKey]);

  const focusBadge = workspace.personal.timer ? <LiveFocusBadge workspace={workspace} clock={host.now} /> : null;
  return (
    <FocusContext.Provider value={focus.value}>
      <div
        className={frameClasses(design, page, look, ui)}
        data-theme={look.theme}
        inert={ws.confirming || focus.closing ? true : undefined}
        style={{
          "--key": look.key,
          "--note-size": ui.noteSize + "px",
          "--card-width": (previewLook?.cardWidth ?? design.cardWidth) + "px",
        }}
      >
        <Sidebar
          workspace={workspace}
          page={page}
          inside={win.inside}
          actions={tools.actions}
          ringing={tools.ringing.list.length}
          focusBadge={focusBadge}
        />
        <WindowMain win={win} tools={tools} focusBadge={focusBadge} />
        <RaisedNotice text={DIARY_NOTICES.has(ws.notice) ? ws.notice : ""} clear={() => win.setNotice("")} />
        <WindowLayers win={win} tools={tools} />
        {focus.dialogs}
        <ConfirmHost />
      </div>
    </FocusContext.Provider>
  );
}
