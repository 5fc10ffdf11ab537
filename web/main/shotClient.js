// The main window's side of screenshots: the capture shortcut registered from the stored design
// at start and on every change, starting a capture (now or after a countdown), the choices the
// shot windows ask for, and finished captures stored into the workspace.
import { useCallback, useEffect, useRef, useState } from "react";
import client from "../api/storage.js";
import { applyShot, shotChoices } from "../model/capture.js";
import { errorText } from "../model/errors.js";
import { useLatest } from "../components/useLatest.js";

const SHOT_DEFAULTS = Object.freeze({ shortcut: "PrintScreen", mode: "area", delay: 0 });
export const EDITOR_OPEN = "Закройте открытый редактор Sorvik или выберите «Входящие».";

export function shotSettings(design) {
  const s = design?.screenshot ?? {};
  return {
    shortcut: typeof s.shortcut === "string" ? s.shortcut : SHOT_DEFAULTS.shortcut,
    mode: typeof s.mode === "string" ? s.mode : SHOT_DEFAULTS.mode,
    delay: Number.isFinite(s.delay) && s.delay > 0 ? s.delay : 0,
  };
}

export const cameraLabel = (shortcut) => "Снимок экрана" + (shortcut ? " · " + shortcut : "");
export const countdownText = (left) => "Снимок экрана через " + left + " с";

// `confirmed(next)` stores a workspace with the confirmed save; `blocked` is set while a panel of
// the main window is open, and an open dialog or unsaved editor blocks as well.
export function useShotClient({ workspace, confirmed, blocked = false, host, uploads = client }) {
  const inside = host.inside;
  const { shortcut, mode, delay } = shotSettings(workspace.design);
  const [problem, setProblem] = useState("");
  const [left, setLeft] = useState(0);
  const busy = useRef(false);
  const counting = useRef(false);
  const timer = useRef(0);
  const current = useLatest({ workspace, confirmed, blocked, mode, delay });

  useEffect(() => {
    if (!inside) return undefined;
    let live = true;
    Promise.resolve()
      .then(() => host.commands.shotConfig(shortcut))
      .then(
        () => live && setProblem(""),
        (error) => live && setProblem(errorText(error)),
      );
    return () => {
      live = false;
    };
  }, [host, inside, shortcut]);

  const capture = useCallback(() => {
    busy.current = true;
    Promise.resolve()
      .then(() => host.commands.shotStart(current.current.mode))
      .catch((error) => setProblem(errorText(error)))
      .finally(() => {
        busy.current = false;
      });
  }, [host, current]);

  const begin = useCallback(() => {
    if (busy.current || counting.current) return;
    let remaining = current.current.delay;
    if (!(remaining > 0)) {
      capture();
      return;
    }
    counting.current = true;
    setLeft(remaining);
    const step = () => {
      remaining -= 1;
      setLeft(remaining);
      if (remaining > 0) {
        timer.current = setTimeout(step, 1000);
        return;
      }
      // The notice is gone from the screen before the capture starts.
      counting.current = false;
      busy.current = true;
      timer.current = setTimeout(capture, 100);
    };
    timer.current = setTimeout(step, 1000);
  }, [capture, current]);

  const cancel = useCallback(() => {
    if (!counting.current) return;
    clearTimeout(timer.current);
    counting.current = false;
    setLeft(0);
  }, []);

  useEffect(() => () => clearTimeout(timer.current), []);

  useEffect(() => {
    if (!inside) return undefined;
    let live = true;
    const offs = [];
    const keep = (off) => (live ? offs.push(off) : off());
    const answer = (source, payload) => host.commands.shotMessage(source, payload).catch(() => {});
    const onMessage = async ({ payload: event }) => {
      const source = event?.source;
      const payload = event?.payload;
      if (typeof source !== "string") return;
      if (payload === "choices") {
        answer(source, { choices: shotChoices(current.current.workspace) });
        return;
      }
      if (payload && typeof payload === "object" && typeof payload.failure === "string") {
        setProblem(payload.failure);
        return;
      }
      if (!payload || typeof payload !== "object" || typeof payload.id !== "string") return;
      let error;
      try {
        const editing = current.current.blocked || !!document.querySelector("dialog[open], [data-unsaved]");
        if (payload.existing && editing) throw new Error(EDITOR_OPEN);
        await current.current.confirmed((ws) => {
          const next = applyShot(ws, payload, host.now());
          if (next !== ws) uploads.registerUploads(payload.files, payload.uploads);
          return next;
        });
      } catch (e) {
        error = errorText(e);
      } finally {
        uploads.dropUploads(payload.files);
      }
      answer(source, error ? { id: payload.id, error } : { id: payload.id });
    };
    host.listen("shot-message", onMessage).then(keep, () => {});
    host.listen("shot-intent", () => begin()).then(keep, () => {});
    return () => {
      live = false;
      offs.forEach((off) => off());
    };
  }, [host, inside, uploads, begin, current]);

  return { problem, dismiss: useCallback(() => setProblem(""), []), begin, left, cancel, shortcut };
}
