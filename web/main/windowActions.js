// What the main window's parts can ask of it: open a dialog or a menu, open a note or a saved
// view, change the filter, and the actions of the sidebar.
import { counterOfReminder } from "../model/counters.js";
import { moveBoard } from "../model/board.js";
import { filterRecord } from "../model/search.js";
import { errorText } from "../model/errors.js";
import { resetSearch, viewPage } from "./navigation.js";
import { menuPoint } from "./ContextMenu.jsx";

// A hook by its name only: the handlers it makes read the workspace in hand when they run.
export function useWindowActions(w) {
  const { workspace, page, setPage, go, setPanel, popup, setPopup, closeMenu, host } = w;
  const open = (descriptor) => {
    const counter =
      descriptor.kind === "reminder" && descriptor.reminder?.id
        ? counterOfReminder(workspace, descriptor.reminder.id)
        : null;
    if (counter) {
      go("counters", undefined, { counter: counter.id });
      return;
    }
    closeMenu();
    setPanel(descriptor);
  };
  const showNote = (id) => {
    setPanel(null);
    go("notes", undefined, { note: id });
  };
  const openView = (view) => {
    if (view.board !== -1 && workspace.boards[view.board]?.bin) {
      w.setNotice("Доска скрыта. Верните её из архива или корзины, чтобы открыть представление.");
      closeMenu();
      return;
    }
    setPage((p) => viewPage(p, view));
    if (view.board !== -1) w.makeCurrent(view.board);
  };
  const openMenu = (event, target) => {
    event?.preventDefault?.();
    setPopup({ ...target, ...menuPoint(event, target.trigger) });
  };
  const setFilter = (next) => setPage((p) => (next ? { ...p, filter: filterRecord(next) } : resetSearch(p)));
  const openViewMenu = (event) => {
    if (popup?.kind === "view") return setPopup(null);
    openMenu(null, {
      kind: "view",
      trigger: event.currentTarget,
      sort: page.filter.sort ?? "",
      saveLabel: page.viewInUse ? "Обновить представление" : "Сохранить представление",
      setSort: (sort) => setFilter({ ...page.filter, sort }),
      save: () => open({ kind: "view", save: true }),
    });
  };
  const actions = {
    go,
    search: w.openSearch,
    openPanel: open,
    toggleMenu: w.toggleMenu,
    openView,
    closeMenu,
    editView: (view) => open({ kind: "view", view }),
    foldGroup: (key) =>
      key === "views"
        ? setPage((p) => ({ ...p, viewsFolded: !p.viewsFolded }))
        : w.setDesign({ [key]: !workspace.design[key] }),
    moveBoard: (from, to) => w.commit(moveBoard(w.latest(), from, to)),
    openContext: (target, event) => {
      if (target.kind === "board") openMenu(event, { kind: "board", i: target.index });
      if (target.kind === "view") {
        const view = (workspace.design.views ?? []).find((v) => v.id === target.id);
        if (!view) return;
        // The view popup of this saved view: its sort, chosen by opening the view with it, and
        // the dialog that updates it.
        openMenu(event, {
          kind: "view",
          trigger: event?.currentTarget,
          sort: view.filter?.sort ?? "",
          saveLabel: "Обновить представление",
          setSort: (sort) => {
            openView(view);
            if (view.board === -1 || !workspace.boards[view.board]?.bin) setFilter({ ...view.filter, sort });
          },
          save: () => open({ kind: "view", view }),
        });
      }
    },
    quickShow: () => host.commands.quickShow().catch(() => {}),
    hideToTray: () => host.commands.hideToTray().catch((error) => w.setError(errorText(error))),
  };
  return { open, showNote, openView, openMenu, setFilter, openViewMenu, actions };
}
