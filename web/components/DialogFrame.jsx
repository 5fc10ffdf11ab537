// The frame of the ordinary dialogs: a modal <dialog> with a heading and a close button, closed by
// Escape, by a cancel and (when asked) by a click on the backdrop; with `onSubmit` the body is a form.
import { useId } from "react";
import { IconButton } from "./Icon.jsx";
import { clickedOutside, escapeCloses, useModalDialog } from "./useModalDialog.js";

export function DialogFrame({
  title,
  close,
  className = "popup",
  unsaved = false,
  outside = false,
  onSubmit,
  children,
}) {
  const ref = useModalDialog(close);
  const titleId = useId();
  const body = (
    <>
      <div className="row dialogHead">
        <h2 id={titleId}>{title}</h2>
        <IconButton name="close" label="Закрыть" action={close} />
      </div>
      {children}
    </>
  );
  return (
    <dialog
      ref={ref}
      className={className}
      aria-labelledby={titleId}
      data-unsaved={unsaved ? "" : undefined}
      onKeyDown={(event) => escapeCloses(event, close)}
      onClick={
        outside
          ? (event) => {
              if (clickedOutside(event, ref.current)) close();
            }
          : undefined
      }
    >
      {onSubmit ? <form onSubmit={onSubmit}>{body}</form> : body}
    </dialog>
  );
}
