// The main window's side of quick input: the system-wide shortcut registered from the stored
// design at start and on every change, and the captures of the quick window applied, saved and
// answered.
import { useCallback, useEffect, useRef, useState } from "react";
import client from "../api/storage.js";
import { applyCapture, quickChoices } from "../model/capture.js";
import { errorText } from "../model/errors.js";
import { useLatest } from "../components/useLatest.js";

const DEFAULT_QUICK_SHORTCUT = "Ctrl+Alt+Space";
export const WAIT_TEXT = "Дождитесь окончания работы с данными и повторите.";

export const quickShortcut = (design) =>
  typeof design?.shortcut === "string" ? design.shortcut : DEFAULT_QUICK_SHORTCUT;

// `save(next)` is the window's confirmed save: it resolves once the workspace is written and
// taken as the window's own.
export function useQuickInput({ workspace, save, busy, host, uploads = client }) {
  const inside = host.inside;
  const shortcut = quickShortcut(workspace.design);
  const [conflict, setConflict] = useState("");
  const [saving, setSaving] = useState(false);
  const current = useLatest({ workspace, busy, save });
  const running = useRef(false);

  // Registered at start, so the shortcut works without opening the settings, and on each change.
  useEffect(() => {
    if (!inside) return undefined;
    let live = true;
    Promise.resolve()
      .then(() => host.commands.quickConfig(shortcut))
      .then(
        () => live && setConflict(""),
        (error) => live && setConflict(errorText(error)),
      );
    return () => {
      live = false;
    };
  }, [host, inside, shortcut]);

  const confirmed = useCallback(
    async (next) => {
      const { workspace: ws, busy: isBusy } = current.current;
      if (next === ws) return;
      if (running.current || isBusy || document.querySelector("[data-reading-image]")) throw new Error(WAIT_TEXT);
      running.current = true;
      const dialog = document.querySelector("dialog[open]");
      const wasInert = dialog?.inert;
      if (dialog) dialog.inert = true;
      setSaving(true);
      try {
        await current.current.save(next);
      } finally {
        if (dialog) dialog.inert = !!wasInert;
        running.current = false;
        setSaving(false);
      }
    },
    [current],
  );

  useEffect(() => {
    if (!inside) return undefined;
    let live = true;
    let stop = null;
    const answer = (payload) => host.commands.quickMessage(payload).catch(() => {});
    const onMessage = async ({ payload }) => {
      if (payload === "context") {
        answer({ choices: quickChoices(current.current.workspace) });
        return;
      }
      if (!payload || typeof payload !== "object" || typeof payload.id !== "string") return;
      let error;
      try {
        const ws = current.current.workspace;
        const next = applyCapture(ws, payload, host.now());
        if (next !== ws) {
          uploads.registerUploads(payload.files, payload.uploads);
          await confirmed(next);
        }
      } catch (e) {
        error = errorText(e);
      } finally {
        uploads.dropUploads(payload.files);
      }
      answer(error ? { id: payload.id, error } : { id: payload.id });
    };
    host.listen("quick-message", onMessage).then(
      (off) => {
        if (live) stop = off;
        else off();
      },
      () => {},
    );
    return () => {
      live = false;
      stop?.();
    };
  }, [host, inside, confirmed, uploads, current]);

  return { confirmed, saving, conflict, shortcut };
}
