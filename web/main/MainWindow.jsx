// The main window: the frame around every view, the owner of the workspace and the page state,
// and the only place that hands changes to the saver.
import { lazy, Suspense, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ConfirmHost } from "../components/confirm.jsx";
import { FilterBar } from "../components/filters.jsx";
import { nowMinute } from "../model/dates.js";
import { lookOf, uiOf, isLightTheme } from "../model/look.js";
import { finishWelcome, setCurrent, setDesign as withDesign, setPersonal } from "../model/changes.js";
import { DIARY_FIRST, flushBeforeExit, guardedCall } from "./saver.js";
import {
  boardChanged,
  crossBoard,
  escapePage,
  go as goPage,
  initialPage,
  openBoards,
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
const DataPanel = lazy(() => import("../sections/data/DataPanel.jsx"));
const Dialogs = lazy(() => import("../dialogs/Dialogs.jsx"));

const NARROW = 940;
const DIARY_NOTICES = new Set([DIARY_FIRST, DRAFT_FIRST]);
// Pages whose Ctrl+F is their own even before they register a find.
const ownFind = { has: (section) => pageOf(section).ownFind === true };

const readNarrow = () => typeof window !== "undefined" && window.innerWidth <= NARROW;

// `changed` runs when a resize turns the layout narrow or wide.
function useNarrow(changed) {
  const [narrow, setNarrow] = useState(readNarrow);
  useEffect(() => {
    let last = readNarrow();
    const onResize = () => {
      const next = readNarrow();
      if (next === last) return;
      last = next;
      setNarrow(next);
      changed();
    };
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, [changed]);
  return narrow;
}

// The minute shown to the pages, kept fresh every ten seconds and when the window is focused.
function useMinute(host) {
  const [now, setNow] = useState(() => nowMinute(host.now()));
  const refresh = useCallback(() => {
    const minute = nowMinute(host.now());
    setNow((old) => (old === minute ? old : minute));
  }, [host]);
  useEffect(() => {
    const id = setInterval(refresh, 10000);
    window.addEventListener("focus", refresh);
    return () => {
      clearInterval(id);
      window.removeEventListener("focus", refresh);
    };
  }, [refresh]);
  return [now, refresh];
}

// The diary keeps its records in the window (a write under way, a draft kept for a retry, unsaved
// text): the draft notice follows them, and its warnings go once there is nothing left to warn about.
const diaryWatch = (setDiaryDraft, setNotice) => (holds, fields) => {
  setDiaryDraft(holds.any("draft"));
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

// The page state; handlers made once read it through `pageRef`. A change of the boards outside
// the page's scope clears the page's search.
function usePageState(initial, host) {
  const [page, setPage] = useState(() => initialPage(initial.workspace, host.now()));
  const pageRef = useLatest(page);
  const afterCommit = useCallback(
    (previous, next, keepView) => {
      if (!keepView && !crossBoard(pageRef.current) && boardChanged(previous, next)) setPage((p) => resetSearch(p));
    },
    [pageRef],
  );
  return { page, setPage, pageRef, afterCommit };
}

export default function MainWindow({ initial, host }) {
  const inside = host.inside;
  const { page, setPage, pageRef, afterCommit } = usePageState(initial, host);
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
  const [portable, setPortable] = useState(initial.portable);
  const openData = useCallback(() => setDataPanel(true), []);
  const closeMenu = useCallback(() => setPage((p) => (p.menuOpen ? { ...p, menuOpen: false } : p)), [setPage]);
  const narrow = useNarrow(closeMenu);
  const findInput = useRef(null);
  const pageHooks = useMemo(() => createPageHooks(diaryWatch(setDiaryDraft, setNotice)), [setNotice]);
  const holds = pageHooks.holds;
  const latest = useCallback(() => workspaceRef.current, [workspaceRef]);

  usePaintMark(workspaceRef);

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
      // Unsaved text in the diary's editor holds the user in the diary.
      if (holds.any("editing") && section !== "diary") {
        setNotice(DIARY_FIRST);
        return;
      }
      setPage((p) => goPage(p, section, params));
      if (boardIndex !== undefined) makeCurrent(boardIndex);
      refreshNow();
    },
    [holds, refreshNow, makeCurrent, setNotice, setPage],
  );
  // The pages' navigation: `{ board }` makes that board current, other parameters are the page's.
  const navigate = useCallback(
    (section, params) => (params?.board !== undefined ? go(section, params.board) : go(section, undefined, params)),
    [go],
  );
  const setParams = useCallback((fields) => setPage((p) => withParams(p, fields)), [setPage]);

  const quick = useQuickInput({ workspace, save: ws.save, busy: dataPanel, host });
  const shot = useShotClient({ workspace, confirmed: quick.confirmed, host, blocked: !!panel || dataPanel });
  const storageRequest = useMemo(() => guardedCall(saver, holds), [saver, holds]);
  const hostNow = useCallback(() => host.now(), [host]);
  useDailyJobs({
    workspace,
    today: now.slice(0, 10),
    quiet: !ws.confirming && !dataPanel && !panel,
    commit,
    write: ws.write,
    now: hostNow,
    setNotice,
    setError: setReminderError,
  });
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
  const focusFind = useCallback(() => setTimeout(() => findInput.current?.focus(), 0), []);
  useWindowKeys({
    blocked: !!panel || dataPanel,
    pageRef,
    pageHooks,
    ownFind,
    openFind: useCallback(() => {
      if (pageRef.current.section !== "search") setPage((x) => ({ ...x, findOpen: true }));
      focusFind();
    }, [focusFind, pageRef, setPage]),
    openSearch: useCallback(() => {
      setPage((x) => ({ ...goPage(x, "search"), allSearch: true }));
      focusFind();
    }, [focusFind, setPage]),
    escape: useCallback(() => setPage(escapePage), [setPage]),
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

  const design = workspace.design;
  const look = previewLook ?? lookOf(design);
  const ui = uiOf(design);
  const boards = openBoards(workspace);
  const board = workspace.boards[workspace.current];
  const section = page.section;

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
    host,
    setError: setReminderError,
  });
  const entries = useEntryEditor({ latest, commit, showNote, inside, now: hostNow });
  useReminderErrors(host, setReminderError);
  const ringing = useRinging(workspace, now, section, host);
  const notices = useNoticeActions({
    host,
    ready: !ws.confirming && !dataPanel && !panel && !popup && !focus.prompt && !entries.open,
    workspace,
    now,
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
    setDataPanel(false);
    // A settings dialog opened over the old data would apply its form to the new one.
    setPanel(null);
    setNotice(
      nextPortable === portable
        ? "Данные и настройки восстановлены."
        : nextPortable
          ? "Включён режим Portable."
          : "Включён обычный режим.",
    );
    setPortable(nextPortable);
  };
  const mode = section === "search" || section === "calendar" ? section : "board";
  const allBoards = section === "search" ? page.allSearch : section === "calendar" ? page.allCalendar : false;

  // What the pages read through the hooks of components/pageContext.jsx.
  const pageContext = {
    ...pageHooks,
    workspace,
    commit,
    save: ws.save,
    update: ws.update,
    retry: ws.retry,
    status: inside ? ws.status : undefined,
    now,
    navigate,
    open,
    showNote,
    edit: entries.edit,
    openMenu,
    page,
    setPage,
    setFilter,
    params: paramsOf(page),
    visit: visitOf(page),
    setParams,
    inside,
    portable,
    quickShortcut: quick.shortcut,
    quickShow: actions.quickShow,
    feeds: calendarParts.calendar.feeds,
    storage: inside ? openData : undefined,
    call: storageRequest,
  };
  const classes = frameClasses(design, page, look, ui);
  const boardOpen = !!board && !board.bin;

  const focusBadge = workspace.personal.timer ? <LiveFocusBadge workspace={workspace} clock={host.now} /> : null;
  return (
    <FocusContext.Provider value={focus.value}>
      <div
        className={classes}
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
          inside={inside}
          actions={actions}
          ringing={ringing.list.length}
          focusBadge={focusBadge}
        />
        <main inert={page.menuOpen ? true : undefined}>
          <HeaderTools
            workspace={workspace}
            page={page}
            setPage={setPage}
            commit={commit}
            open={open}
            openMenu={openMenu}
            openViewMenu={openViewMenu}
            setPanel={setPanel}
            actions={actions}
            narrow={narrow}
            compact={narrow || design.hidden}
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
            error={reminderError}
            clearError={() => setReminderError("")}
            diaryDraft={diaryDraft}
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
            care={calendarParts.notices.care}
            calendar={calendarParts.notices.calendar}
            conflict={quick.conflict}
          />
          {section === "search" || page.findOpen ? (
            <FindBar
              page={page}
              setPage={setPage}
              boards={boards}
              current={workspace.current}
              chooseBoard={makeCurrent}
              inputRef={findInput}
            />
          ) : null}
          {(section === "board" && boardOpen) ||
          section === "search" ||
          section === "calendar" ||
          section === "analytics" ? (
            <FilterBar
              filter={page.filter}
              mode={mode}
              view={(design.views ?? []).find((v) => v.id === page.viewInUse) ?? null}
              openFilter={() => setPanel({ kind: "filter" })}
              reset={() => setFilter(null)}
              openSave={() => open({ kind: "view", save: true })}
            />
          ) : null}
          <div className="pageArea">
            <PageView context={pageContext} board={board} anyBoards={boards.length > 0} />
          </div>
        </main>
        <RaisedNotice text={DIARY_NOTICES.has(ws.notice) ? ws.notice : ""} clear={() => setNotice("")} />
        {panel
          ? calendarParts.provide(
              <Suspense fallback={null}>
                <Dialogs
                  panel={panel}
                  close={() => setPanel(null)}
                  workspace={workspace}
                  commit={commit}
                  open={open}
                  shotProblem={shot.problem}
                  filter={page.filter}
                  setFilter={setFilter}
                  mode={mode}
                  allBoards={allBoards}
                  viewInUse={page.viewInUse}
                  setViewInUse={(id) => setPage((p) => ({ ...p, viewInUse: id }))}
                  now={host.now()}
                  previewLook={setPreviewLook}
                  inside={inside}
                  openNote={showNote}
                  commands={host.commands}
                  openData={openData}
                  startPages={START_PAGES}
                  editors={calendarParts.editors}
                />
              </Suspense>,
            )
          : null}
        {design.intro === "new" ? (
          <Suspense fallback={null}>
            <WelcomeDialog save={(look) => commit(finishWelcome(workspace, look), true)} />
          </Suspense>
        ) : null}
        {entries.element}
        {popup ? (
          <ContextMenu popup={popup} workspace={workspace} open={open} commit={commit} dismiss={() => setPopup(null)} />
        ) : null}
        {dataPanel ? (
          <Suspense fallback={null}>
            <DataPanel
              call={storageRequest}
              onClose={() => setDataPanel(false)}
              onLoad={onLoad}
              inside={inside}
              listen={host.listen}
            />
          </Suspense>
        ) : null}
        {ws.joy ? (
          <div className="kestJoy" role="status">
            Задача выполнена!
          </div>
        ) : null}
        {focus.dialogs}
        <ConfirmHost />
      </div>
    </FocusContext.Provider>
  );
}
