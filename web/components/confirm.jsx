// The confirmation question, the Escape rule of dialogs and the standard dialog shell.
import { useEffect, useId, useRef, useState } from "react";
import { DialogFrame } from "./DialogFrame.jsx";
import { escapeCloses, useModalDialog } from "./useModalDialog.js";

export { escapeCloses };

const DANGEROUS = new Set(["Удалить", "Не сохранять", "Выйти", "Убрать", "Заменить"]);

let host = null;

// Resolves true only for the action button, and only while the dialog the question was asked
// from (if any) is still open.
export function confirmAction(message, action = "Удалить") {
  if (!host || host.busy()) return Promise.resolve(false);
  const owner = document.activeElement?.closest?.("dialog[open]") ?? null;
  return new Promise((resolve) => host.ask({ message, action, owner, resolve }));
}

export const confirmDiscard = () => confirmAction("Закрыть без сохранения изменений?", "Не сохранять");

function lastOpenDialog() {
  const open = document.querySelectorAll("dialog[open]");
  return open.length ? open[open.length - 1] : null;
}

export function ConfirmHost() {
  const [question, setQuestion] = useState(null);
  const current = useRef(null);
  const ref = useModalDialog(() => answer(false), { open: !!question });
  const headingId = useId();

  useEffect(() => {
    const mine = {
      busy: () => current.current !== null,
      ask: (q) => {
        current.current = q;
        setQuestion(q);
      },
    };
    host = mine;
    const onKey = (event) => {
      if (event.key !== "Escape" || event.isComposing || event.defaultPrevented || event.target !== document.body)
        return;
      if (event.repeat) return;
      const target = current.current ? ref.current : lastOpenDialog();
      target?.dispatchEvent(new Event("cancel", { cancelable: true }));
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      if (host === mine) host = null;
      current.current?.resolve(false);
      current.current = null;
    };
  }, [ref]);

  function answer(yes) {
    const q = current.current;
    if (!q) return;
    current.current = null;
    setQuestion(null);
    ref.current?.close?.();
    const ownerOpen = !q.owner || (q.owner.isConnected && q.owner.open);
    q.resolve(yes && ownerOpen);
  }

  if (!question) return null;
  const info = question.action === "Понятно";
  return (
    <dialog ref={ref} className="popup confirmation" role="alertdialog" aria-labelledby={headingId}>
      <h2 id={headingId}>{question.message}</h2>
      <div className="row actions">
        {info ? null : (
          <button type="button" onClick={() => answer(false)}>
            {question.action === "Не сохранять" ? "Продолжить" : "Отмена"}
          </button>
        )}
        <button
          type="button"
          className={DANGEROUS.has(question.action) ? "danger" : "primary"}
          onClick={() => answer(true)}
        >
          {question.action}
        </button>
      </div>
    </dialog>
  );
}

// The plain frame of the day and settings dialogs.
export function DayDialog({ title, close, unsaved = false, children, className = "" }) {
  return (
    <DialogFrame
      title={title}
      close={close}
      unsaved={unsaved}
      className={`popup dayDialog${className ? " " + className : ""}`}
    >
      {children}
    </DialogFrame>
  );
}
