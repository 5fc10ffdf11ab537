// The quick window's capture: what is typed and chosen, the files read for it, and its trip to
// the main window, which applies it and answers by the capture's id.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { checkBatch, readAttachment } from "../api/attachments.js";
import { pastedFiles } from "../api/clipboard.js";
import { NO_TARGET, defaultTarget } from "../model/capture.js";
import { isFutureMinute, nowMinute } from "../model/dates.js";
import { guessCategory, quickAmount } from "../model/financeRules.js";
import { newId } from "../model/ids.js";
import { errorText } from "../model/errors.js";

const ANSWER_MS = 30000;
const NO_ANSWER = "Нет ответа от Sorvik. Проверьте приложение и повторите.";

export const minuteIn = (minutes, now) => nowMinute(now + minutes * 60000);

// The amount typed, and the account and category it would be booked to.
function payment(finance, text, account, category) {
  const amount = quickAmount(text);
  const chosen = finance?.accounts.find((a) => a.id === (account || finance.main)) ?? finance?.accounts[0];
  const guessed = finance && amount ? guessCategory(finance.categories, amount.note) : "";
  return { amount, account: chosen, category: category ?? guessed };
}

// Files read for the capture, one after the other; the first failure is told. Handlers called
// between renders read the latest drafts and flags from `latest`; `sending()` tells whether the
// capture is on its way.
function useDrafts(setError, inside, sending) {
  const [drafts, setDrafts] = useState([]);
  const [reading, setReading] = useState(false);
  const latest = useRef({ drafts, reading });
  useLayoutEffect(() => {
    latest.current = { drafts, reading };
  });

  const addFiles = async (files) => {
    if (!files.length || latest.current.reading || sending()) return;
    try {
      checkBatch(
        files,
        latest.current.drafts.map((d) => d.attachment),
      );
    } catch (e) {
      setError(errorText(e));
      return;
    }
    setReading(true);
    latest.current.reading = true;
    let failure = "";
    const read = [];
    for (const file of files) {
      try {
        read.push(await readAttachment(file));
      } catch (e) {
        failure ||= errorText(e);
      }
    }
    setDrafts((old) => [...old, ...read]);
    setReading(false);
    setError(failure);
  };

  const onPaste = async (event) => {
    if (event.clipboardData?.getData?.("text")) return;
    const own = event.clipboardData?.files?.length;
    if (own) event.preventDefault();
    try {
      const files = await pastedFiles(event, { inside });
      await addFiles(files);
    } catch (e) {
      setError(errorText(e));
    }
  };

  const remove = (id) => setDrafts((old) => old.filter((d) => d.attachment.id !== id));
  return { drafts, setDrafts, reading, addFiles, onPaste, remove };
}

// The window's answer listeners: the choices the main window offers, and the answer to the
// capture on its way. Each showing of the window asks for the choices again.
function useQuickEvents(host, onShow, onMessage, setError) {
  useEffect(() => {
    let live = true;
    const offs = [];
    Promise.all([host.listen("quick-show", onShow), host.listen("quick-message", onMessage)]).then(
      (list) => {
        if (!live) {
          list.forEach((off) => off());
          return;
        }
        offs.push(...list);
        onShow();
      },
      (e) => live && setError(errorText(e)),
    );
    return () => {
      live = false;
      offs.forEach((off) => off());
    };
  }, [host, onShow, onMessage, setError]);
}

// `fieldRef` is the window's text field, focused on each showing and after a refused capture.
export function useQuickCapture(host, fieldRef) {
  const [choices, setChoices] = useState(null);
  const [target, setTarget] = useState(NO_TARGET);
  const [text, setText] = useState("");
  const [area, setArea] = useState("inbox");
  const [account, setAccount] = useState("");
  const [category, setCategory] = useState(null);
  const [minute, setMinute] = useState(() => minuteIn(10, host.now()));
  const [error, setError] = useState("");
  const [sending, setSending] = useState(false);
  // What the event handlers read: the latest values, the capture's id and its answer timer.
  const state = useRef(null);
  if (state.current === null) state.current = { captureId: newId(), timer: null };
  const files = useDrafts(setError, host.inside, () => state.current.sending);
  const { drafts, reading, setDrafts } = files;
  useLayoutEffect(() => {
    Object.assign(state.current, { text, drafts, sending, target });
  });

  const hide = useCallback(() => {
    if (state.current.sending) return;
    host.commands.quickHide().catch(() => {});
  }, [host]);

  const finish = useCallback(
    (failure) => {
      clearTimeout(state.current.timer);
      state.current.timer = null;
      setSending(false);
      state.current.sending = false;
      if (failure) {
        setError(failure);
        setTimeout(() => fieldRef.current?.focus(), 0);
        return;
      }
      host.commands.quickHide().catch(() => {});
      setText("");
      setDrafts([]);
      setTarget(NO_TARGET);
      setAccount("");
      setCategory(null);
      setError("");
      setMinute(minuteIn(10, host.now()));
      setArea("inbox");
      state.current.captureId = newId();
    },
    [host, fieldRef, setDrafts],
  );

  const onShow = useCallback(() => {
    performance.mark?.("quick-shown");
    const s = state.current;
    if (!s.text && !s.drafts.length && !s.sending) {
      setTarget(NO_TARGET);
      setMinute(minuteIn(10, host.now()));
      setError("");
    }
    host.commands.quickMessage("context").catch((e) => setError(errorText(e)));
    fieldRef.current?.focus();
    // The first frame with the field focused, for the latency measurements.
    requestAnimationFrame(() => {
      if (document.activeElement === fieldRef.current) performance.mark?.("quick-ready");
    });
  }, [host, fieldRef]);

  const onMessage = useCallback(
    ({ payload }) => {
      if (!payload || typeof payload !== "object") return;
      if (payload.choices) {
        setChoices(payload.choices);
        setTarget((old) =>
          defaultTarget(payload.choices, old.board || payload.choices.current, old.board ? old.col : undefined),
        );
        return;
      }
      if (state.current.sending && payload.id === state.current.captureId) finish(payload.error);
    },
    [finish],
  );
  useQuickEvents(host, onShow, onMessage, setError);

  const booked = payment(choices?.finance, text, account, category);
  const canSend =
    !reading &&
    !sending &&
    (text.trim() !== "" || drafts.length > 0) &&
    (area !== "finance" || (!!booked.amount && !!booked.account && !drafts.length)) &&
    (area !== "task" || !!target.board);

  const send = () => {
    if (!canSend) return;
    if (area === "remind" && !isFutureMinute(minute, host.now())) {
      setError("Выберите будущее время.");
      return;
    }
    const id = state.current.captureId;
    const uploads = Object.fromEntries(drafts.map((d) => [d.attachment.id, d.raw]));
    const payload = {
      id,
      text,
      mode: area,
      at: minute,
      target: target.board ? target : NO_TARGET,
      files: drafts.map((d) => d.attachment),
      uploads,
    };
    if (area === "finance")
      payload.payment = { account: booked.account.id, category: booked.category, currency: booked.account.currency };
    setSending(true);
    state.current.sending = true;
    setError("");
    state.current.timer = setTimeout(() => finish(NO_ANSWER), ANSWER_MS);
    host.commands.quickMessage(payload).catch((e) => finish(errorText(e)));
  };

  return {
    choices,
    files,
    booked,
    canSend,
    send,
    hide,
    error,
    sending,
    text,
    setText,
    area,
    setArea,
    setAccount,
    setCategory,
    target,
    setTarget,
    minute,
    setMinute,
  };
}
