// The generic form dialog of the board dialogs: heading, close button, body, and a submit row.
import { useEffect, useId, useRef, useState } from "react";
import { IconButton } from "../components/Icon.jsx";
import { escapeCloses } from "../components/confirm.jsx";

// The named fields of a form as one record: check boxes as booleans, the rest as texts.
export function formRecord(form) {
  const record = {};
  for (const el of form.elements) {
    if (!el.name) continue;
    if (el.type === "checkbox") record[el.name] = el.checked;
    else if (el.type === "radio") {
      if (el.checked) record[el.name] = el.value;
    } else record[el.name] = el.value;
  }
  return record;
}

export function outsideBox(event, dialog) {
  if (event.target !== dialog) return false;
  const r = dialog.getBoundingClientRect();
  if (!r.width && !r.height) return true;
  return event.clientX < r.left || event.clientX > r.right || event.clientY < r.top || event.clientY > r.bottom;
}

export function FormDialog({ kind, title, close, submit, submitText = "Сохранить", extra = null, disabled = false, children }) {
  const ref = useRef(null);
  const titleId = useId();
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const closeIfIdle = () => {
    if (!busyRef.current) close();
  };
  useEffect(() => {
    const dialog = ref.current;
    if (dialog && !dialog.open) dialog.showModal?.();
    const onCancel = (event) => {
      event.preventDefault();
      if (!busyRef.current) close();
    };
    dialog?.addEventListener("cancel", onCancel);
    return () => dialog?.removeEventListener("cancel", onCancel);
  }, [close]);
  const onSubmit = async (event) => {
    event.preventDefault();
    if (!submit || busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    try {
      const result = await submit(formRecord(event.currentTarget));
      if (result !== false) close();
    } finally {
      busyRef.current = false;
      if (ref.current?.isConnected) setBusy(false);
    }
  };
  return (
    <dialog ref={ref} className={"popup panel-" + kind} aria-labelledby={titleId}
      onKeyDown={(event) => escapeCloses(event, closeIfIdle)}
      onClick={(event) => { if (outsideBox(event, ref.current)) closeIfIdle(); }}>
      <form onSubmit={onSubmit}>
        <div className="row dialogHead">
          <h2 id={titleId}>{title}</h2>
          <IconButton name="close" label="Закрыть" action={closeIfIdle} />
        </div>
        {children}
        {submit ? (
          <div className="row actions">
            {extra}
            <span className="fill" />
            <button type="button" onClick={closeIfIdle}>Отмена</button>
            <button type="submit" className="primary" disabled={busy || disabled}>{submitText}</button>
          </div>
        ) : null}
      </form>
    </dialog>
  );
}
