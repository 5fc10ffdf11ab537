// The main window's workspace: the state, the saver, and the three ways a change is handed on
// (commit runs the commit pipeline and saves; save waits until the workspace is written;
// update keeps typing in the state and saves a moment later).
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { reviewOnStart } from "../model/changes.js";
import { commitChange } from "../model/commit.js";
import { WorkspaceSaver } from "./saver.js";

const IMPORTED = "Доски из Sorvik 0.2 перенесены в SQLite. Исходные данные сохранены.";
const JOY_MS = 3000;

// `afterCommit(previous, next, keepView)` lets the window react to a committed change.
export function useWorkspace(initial, host, afterCommit) {
  const inside = host.inside;
  const [workspace, setWorkspace] = useState(() => reviewOnStart(initial.workspace, host.now()));
  const [saveError, setSaveError] = useState(initial.warning);
  const [notice, setNotice] = useState(initial.imported ? IMPORTED : "");
  const [status, setStatus] = useState("saved");
  const [confirming, setConfirming] = useState(false);
  const [joy, setJoy] = useState(0);
  const workspaceRef = useRef(workspace);
  useLayoutEffect(() => {
    workspaceRef.current = workspace;
  }, [workspace]);

  // One saver for the window's life.
  const [saver] = useState(
    () =>
      new WorkspaceSaver({
        call: host.call,
        notify: setSaveError,
        pendingBackup: !!initial.warning,
        status: setStatus,
      }),
  );

  // `how` is the saver's method ("save" now, "defer" a moment later), or none to keep it unsaved.
  const write = useCallback(
    (next, how) => {
      workspaceRef.current = next;
      setWorkspace(next);
      if (inside && how) saver[how](next);
    },
    [inside, saver],
  );

  const commit = useCallback(
    (next, keepView = false) => {
      const previous = workspaceRef.current;
      const result = commitChange(previous, next, host.now());
      if (result.notice) setNotice(result.notice);
      if (result.joy) setJoy((n) => n + 1);
      afterCommit?.(previous, result.workspace, keepView);
      write(result.workspace, "save");
    },
    [host, write, afterCommit],
  );

  // The confirmed save: the state changes only once the workspace is written. A plain browser
  // stores nothing, so there the change is only taken.
  const save = useCallback(
    async (next) => {
      if (!inside) {
        write(next);
        return;
      }
      setConfirming(true);
      try {
        await saver.confirmed(next);
        write(next);
      } finally {
        setConfirming(false);
      }
    },
    [inside, saver, write],
  );

  const update = useCallback((next) => write(next, "defer"), [write]);
  // A workspace loaded anew (a restore, a storage switch) replaces the one in hand unsaved.
  const replace = useCallback((loaded) => write(reviewOnStart(loaded, host.now())), [write, host]);
  const retry = useCallback(() => saver.flush().catch(() => {}), [saver]);

  useEffect(() => {
    if (!joy) return undefined;
    const id = setTimeout(() => setJoy(0), JOY_MS);
    return () => clearTimeout(id);
  }, [joy]);

  return {
    workspace,
    workspaceRef,
    saver,
    commit,
    save,
    update,
    write,
    replace,
    retry,
    status,
    saveError,
    notice,
    setNotice,
    confirming,
    joy,
  };
}
