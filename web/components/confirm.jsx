// The confirmation question, the Escape rule of dialogs and the standard dialog shell.
import { useEffect, useId, useRef, useState } from "react";
import { IconButton } from "./Icon.jsx";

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

// Escape, not already handled, not composing and not on an open drop-down: stop it here and
// close, unless the key repeats.
export function escapeCloses(event, close) {
  if (event.key !== "Escape" || event.defaultPrevented || event.isComposing || event.nativeEvent?.isComposing) return;
  const target = event.target;
  if (target?.tagName === "SELECT" && target.matches?.(":open")) return;
  event.preventDefault();
  event.stopPropagation();
  if (!event.repeat) close();
}

function lastOpenDialog() {
  const open = document.querySelectorAll("dialog[open]");
  return open.length ? open[open.length - 1] : null;
}

export function ConfirmHost() {
  const [question, setQuestion] = useState(null);
  const ref = useRef(null);
  const current = useRef(null);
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
      if (event.key !== "Escape" || event.isComposing || event.defaultPrevented || event.target !== document.body) return;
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
  }, []);

  useEffect(() => {
    const dialog = ref.current;
    if (question && dialog && !dialog.open) dialog.showModal?.();
  }, [question]);

  const answer = (yes) => {
    const q = current.current;
    if (!q) return;
    current.current = null;
    setQuestion(null);
    ref.current?.close?.();
    const ownerOpen = !q.owner || (q.owner.isConnected && q.owner.open);
    q.resolve(yes && ownerOpen);
  };

  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return undefined;
    const onCancel = (event) => {
      event.preventDefault();
      answer(false);
    };
    dialog.addEventListener("cancel", onCancel);
    return () => dialog.removeEventListener("cancel", onCancel);
  });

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
        <button type="button" className={DANGEROUS.has(question.action) ? "danger" : "primary"} onClick={() => answer(true)}>
          {question.action}
        </button>
      </div>
    </dialog>
  );
}

export function DayDialog({ title, close, unsaved = false, children, className = "" }) {
  const ref = useRef(null);
  const titleId = useId();
  useEffect(() => {
    const dialog = ref.current;
    if (dialog && !dialog.open) dialog.showModal?.();
  }, []);
  useEffect(() => {
    const dialog = ref.current;
    if (!dialog) return undefined;
    const onCancel = (event) => {
      event.preventDefault();
      close();
    };
    dialog.addEventListener("cancel", onCancel);
    return () => dialog.removeEventListener("cancel", onCancel);
  }, [close]);
  return (
    <dialog
      ref={ref}
      className={`popup dayDialog${className ? " " + className : ""}`}
      aria-labelledby={titleId}
      data-unsaved={unsaved ? "" : undefined}
      onKeyDown={(event) => escapeCloses(event, close)}
    >
      <div className="row dialogHead">
        <h2 id={titleId}>{title}</h2>
        <IconButton name="close" label="Закрыть" action={close} />
      </div>
      {children}
    </dialog>
  );
}
