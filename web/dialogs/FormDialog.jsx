// The generic form dialog of the board dialogs: heading, close button, body, and a submit row.
import { useEffect, useRef, useState } from "react";
import { DialogFrame } from "../components/DialogFrame.jsx";
import { refusedDate } from "../components/pickers.jsx";
import { blankRequired, tellProblem } from "../components/validation.js";

// The named fields of a form as one record: check boxes as booleans, the rest as texts.
function formRecord(form) {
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

export function FormDialog({
  kind,
  title,
  close,
  submit,
  submitText = "Сохранить",
  extra = null,
  disabled = false,
  children,
}) {
  const [busy, setBusy] = useState(false);
  const busyRef = useRef(false);
  const live = useRef(true);
  useEffect(
    () => () => {
      live.current = false;
    },
    [],
  );
  const closeIfIdle = () => {
    if (!busyRef.current) close();
  };
  const onSubmit = async (event) => {
    event.preventDefault();
    if (!submit || busyRef.current) return;
    const form = event.currentTarget;
    const typed = refusedDate(form);
    if (typed) return typed.field.focus();
    // A name of blanks only is no name: said at the field, never a save that does nothing.
    const blank = blankRequired(form);
    if (blank) return tellProblem(blank, "Заполните это поле.");
    busyRef.current = true;
    setBusy(true);
    try {
      const result = await submit(formRecord(form));
      // A refusal with a reason: the reason stands under the field it names, or the first one.
      if (result && typeof result === "object" && result.problem) {
        const field =
          (result.field && form.elements.namedItem(result.field)) || form.querySelector("input, select, textarea");
        if (field) tellProblem(field, result.problem);
      } else if (result !== false) close();
    } finally {
      busyRef.current = false;
      if (live.current) setBusy(false);
    }
  };
  return (
    <DialogFrame className={"popup panel-" + kind} title={title} close={closeIfIdle} outside onSubmit={onSubmit}>
      {children}
      {submit ? (
        <div className="row actions">
          {extra}
          <span className="fill" />
          <button type="button" onClick={closeIfIdle}>
            Отмена
          </button>
          <button type="submit" className="primary" disabled={busy || disabled}>
            {submitText}
          </button>
        </div>
      ) : null}
    </DialogFrame>
  );
}
