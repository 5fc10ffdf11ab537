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

// `save(next)` writes a workspace and takes it as the window's own (inside the shell it resolves
// once the store has it); `latest()` is the window's newest workspace, newer than a render's.
export function useQuickInput({ workspace, latest = () => workspace, save, busy, host, uploads = client }) {
  const inside = host.inside;
  const shortcut = quickShortcut(workspace.design);
  const [conflict, setConflict] = useState("");
  const [saving, setSaving] = useState(false);
  const current = useLatest({ latest, busy, save });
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

  // The window's one confirmed save, for every page and route that must know its change is
  // stored. `change` is the next workspace, or a function making it from the newest one: a
  // change made from an older workspace would undo whatever was stored after it.
  const confirmed = useCallback(
    async (change) => {
      const { latest: newest, busy: isBusy } = current.current;
      const base = newest();
      if (change === base) return;
      if (running.current || isBusy || document.querySelector("[data-reading-image]")) throw new Error(WAIT_TEXT);
      const next = typeof change === "function" ? change(base) : change;
      if (next === base) return;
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
        answer({ choices: quickChoices(current.current.latest()) });
        return;
      }
      if (!payload || typeof payload !== "object" || typeof payload.id !== "string") return;
      let error;
      try {
        await confirmed((ws) => {
          const next = applyCapture(ws, payload, host.now());
          if (next !== ws) uploads.registerUploads(payload.files, payload.uploads);
          return next;
        });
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
