// The main window's effects that run beside its pages: the day's jobs, the close guard, the
// window keys and the reminder errors of the native side.
import { useEffect } from "react";
import { confirmAction } from "../components/confirm.jsx";
import { dayJobs } from "../model/commit.js";
import { flushBeforeExit } from "./saver.js";
import { errorText } from "../model/errors.js";

const CLOSE_QUESTION = "Последние изменения не сохранены. Закрыть Sorvik и потерять их?";
export const DRAFT_FIRST = "Откройте дневник и сохраните черновик перед выходом.";

export const anyDialogOpen = () => !!document.querySelector("dialog[open]");

// Send a cancel to an open confirmation or unsaved dialog; true when there was one.
function cancelDialog() {
  const dialog = document.querySelector("dialog.confirmation[open], dialog[data-unsaved][open]");
  if (!dialog) return false;
  dialog.dispatchEvent(new Event("cancel", { cancelable: true }));
  return true;
}

// Bills paid by themselves and calendar repeats caught up, whenever the day turns or the
// workspace changes while the window is quiet (no panel, no confirmed save).
export function useDailyJobs({ workspace, today, quiet, commit, write, now, setNotice, setError }) {
  useEffect(() => {
    if (!quiet) return;
    const result = dayJobs(workspace, today, now(), { payBills: !anyDialogOpen() });
    if (result.error) setError(errorText(result.error));
    if (result.workspace === workspace) return;
    if (result.commit) commit(result.workspace, true);
    else write(result.workspace, "save");
    if (result.notice) setNotice(result.notice);
  }, [workspace, today, quiet, commit, write, now, setNotice, setError]);
}

// Holds the window while the diary's draft is unwritten, a dialog would lose its changes or a
// page holds it; otherwise writes what is pending and asks before losing it.
// `allowExit` is the focus timer's word: false while its exit dialog asks first.
export function useCloseGuard({ host, inside, saver, pageHooks, setNotice, allowExit = () => true }) {
  useEffect(() => {
    if (!inside) return undefined;
    let stop = null;
    let active = true;
    const held = () => pageHooks.holdsClose() || !!document.querySelector("[data-reading-image]");
    const holds = pageHooks.holds;
    host
      .onCloseRequested(async (event) => {
        if (holds.any("writing") || holds.any("draft")) {
          event.preventDefault();
          if (!holds.any("writing")) setNotice(DRAFT_FIRST);
          return;
        }
        if (cancelDialog() || held() || !allowExit()) {
          event.preventDefault();
          return;
        }
        try {
          await flushBeforeExit(saver, holds);
          if (cancelDialog()) event.preventDefault();
        } catch {
          if (holds.any("draft") || cancelDialog()) {
            event.preventDefault();
            return;
          }
          if (!(await confirmAction(CLOSE_QUESTION, "Выйти"))) event.preventDefault();
        }
      })
      .then(
        (off) => {
          if (active) stop = off;
          else off();
        },
        () => {},
      );
    return () => {
      active = false;
      stop?.();
    };
  }, [host, inside, saver, pageHooks, setNotice, allowExit]);
}

// Ctrl+K opens the search of all sections and Ctrl+F the find bar, unless the page takes Ctrl+F
// for its own find; Escape closes the menu, the search page or the find bar. `keys` gets the
// event first and answers true when it handled it.
export function useWindowKeys({ blocked, pageRef, pageHooks, ownFind, openFind, openSearch, escape }) {
  useEffect(() => {
    const onKey = (event) => {
      if (blocked || anyDialogOpen()) return;
      if (pageHooks.keys(event)) return;
      const section = pageRef.current.section;
      if ((event.ctrlKey || event.metaKey) && (event.code === "KeyK" || event.code === "KeyF")) {
        event.preventDefault();
        if (event.code === "KeyK") openSearch();
        else if (!pageHooks.find(event) && !ownFind.has(section)) openFind();
        return;
      }
      if (event.key === "Escape") escape();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [blocked, pageRef, pageHooks, ownFind, openFind, openSearch, escape]);
}

// The native side tells here when firing the due reminders failed (its tick or the popup).
export function useReminderErrors(host, setError) {
  useEffect(() => {
    if (!host.inside) return undefined;
    let active = true;
    let stop = null;
    host
      .listen("reminder-error", ({ payload }) => {
        if (active) setError(errorText(payload));
      })
      .then(
        (off) => (active ? (stop = off) : off()),
        () => {},
      );
    return () => {
      active = false;
      stop?.();
    };
  }, [host, setError]);
}
