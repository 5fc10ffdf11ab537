// What the main window offers its pages, read through hooks instead of handed down as props:
// the workspace and the ways to change it, the clock, navigation, the dialogs, the window's view
// state (find bar query, scopes, the calendar's day), the page's own parameters, the shell and
// the registrations a page makes (its find, its keys, what holds the window open).
import { createContext, useContext, useMemo } from "react";

export const PageContext = createContext(null);

const nothing = () => {};
const unregister = () => nothing;
const DEFAULT_PAGE = Object.freeze({ filter: Object.freeze({ query: "", tag: "", level: "" }) });

function usePageContext() {
  return useContext(PageContext) ?? {};
}

// The workspace in hand, `commit` (the commit path), `save` (the confirmed save), `update`
// (kept while typing, saved a moment later), `retry` and the saver's `status`.
export function useWorkspace() {
  const { workspace, commit = nothing, save, update, retry, status } = usePageContext();
  return { workspace, commit, save, update, retry, status };
}

// The current minute ("YYYY-MM-DDTHH:MM") and the reader of the time in milliseconds.
export function useClock() {
  const { now = "", clock = Date.now } = usePageContext();
  return { now, clock };
}

// `navigate(page, params)`: another page, or the same one started afresh with its parameters
// (the note, the counter, the habit, the chosen day; `{ board }` makes a board current).
export function useNavigate() {
  return usePageContext().navigate ?? nothing;
}

// `open` a panel, `showNote` (a note on the notes page), `edit` (an entry in its editor) and
// `openMenu` (the context popup).
export function useDialogs() {
  const { open = nothing, showNote = nothing, edit = nothing, openMenu = nothing } = usePageContext();
  return { open, showNote, edit, openMenu };
}

// The window's view state that the header shares with the page: the filter and its query, the
// scopes and the calendar's day; `setFilter(null)` resets the search.
export function usePage() {
  const { page = DEFAULT_PAGE, setPage = nothing, setFilter = nothing } = usePageContext();
  return { page, setPage, filter: page.filter ?? DEFAULT_PAGE.filter, setFilter };
}

// The page's own parameters, `visit` (raised whenever the page is asked to start afresh) and
// `setParams` (merged into the parameters without a fresh start).
export function usePageParams() {
  const { params = {}, visit = 0, setParams = nothing } = usePageContext();
  return { params, visit, setParams };
}

// Inside the desktop shell or not (undefined outside a window), the portable mode, the quick
// input, the calendar feeds (the same object throughout; `feedsVersion` is raised whenever a feed,
// its meetings or its visibility change) and the data panel (`storage` opens it, `call` its
// request function).
export function useShell() {
  const {
    inside,
    portable = false,
    quickShortcut,
    quickShow,
    feeds,
    feedsVersion = 0,
    storage,
    call,
  } = usePageContext();
  return { inside, portable, quickShortcut, quickShow, feeds, feedsVersion, storage, call };
}

// Ctrl+F taken for the page's own find, the page's keys, a guard holding the window open.
export function usePageHooks() {
  const { registerFind = unregister, registerKeys = unregister, registerCloseGuard = unregister } = usePageContext();
  return { registerFind, registerKeys, registerCloseGuard };
}

const NO_HOLD = Object.freeze({ get: () => ({}), set: nothing });

// A record the window keeps under `name` beyond the page's life and reads before it closes, leaves
// a page or hands storage actions on: `writing` (data being written), `draft` (unwritten data kept
// for a retry) and `editing` (unsaved text). `set` merges fields into it.
export function useCloseGuard(name) {
  const { holds } = usePageContext();
  return useMemo(() => (holds ? holds.of(name) : NO_HOLD), [holds, name]);
}
