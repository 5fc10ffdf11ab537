// The one set-up of a modal <dialog>: shown with showModal once it is in the page, and its
// cancel (Escape, or a cancel sent by the close guard) turned into the caller's close.
import { useLayoutEffect, useRef } from "react";

// `onCancel` runs instead of the browser closing the dialog by itself. `open` false keeps a
// rendered dialog shut (a host that shows it only while asked); `closeOnUnmount` closes it
// when the component goes, for a dialog that outlives its content in the page.
export function useModalDialog(onCancel, { open = true, closeOnUnmount = false } = {}) {
  const ref = useRef(null);
  // Shown in the same commit that puts it in the page, never drawn first as a plain box.
  useLayoutEffect(() => {
    const dialog = ref.current;
    if (open && dialog && !dialog.open) {
      // React's autoFocus ran before the dialog opened; showModal would move the focus on to
      // the first control, which is the close button of the heading.
      const asked = dialog.contains(document.activeElement) ? document.activeElement : null;
      dialog.showModal?.();
      (asked ?? firstField(dialog))?.focus?.();
    }
    if (!closeOnUnmount) return undefined;
    return () => {
      if (dialog?.open) dialog.close?.();
    };
  }, [open, closeOnUnmount]);
  // Listening from the commit that shows it: a dialog shown in a render of its own is open before
  // the passive effects run, and a cancel in between would be lost (the dialog would stay open).
  useLayoutEffect(() => {
    const dialog = ref.current;
    if (!dialog || !onCancel) return undefined;
    const listener = (event) => {
      // A file chooser that was dismissed sends its own cancel, which bubbles up to the dialog.
      if (event.target !== dialog) return;
      event.preventDefault();
      onCancel(event);
    };
    dialog.addEventListener("cancel", listener);
    return () => dialog.removeEventListener("cancel", listener);
  }, [onCancel, open]);
  return ref;
}

const FIELDS =
  "input:not([type=hidden], [type=checkbox], [type=radio], [type=range], [type=color], [type=file], [readonly], [disabled]), textarea:not([readonly], [disabled])";

// The first field to type into, when the dialog has one.
export const firstField = (dialog) => dialog.querySelector?.(FIELDS) ?? null;

// A click on the backdrop: the target is the dialog itself and the point is outside its box
// (a box of no size, as in a page without layout, counts as outside).
export function clickedOutside(event, dialog) {
  if (!dialog || event.target !== dialog) return false;
  const r = dialog.getBoundingClientRect();
  if (!r.width && !r.height) return true;
  return event.clientX < r.left || event.clientX > r.right || event.clientY < r.top || event.clientY > r.bottom;
}

// Whether a select shows its drop-down. An engine without the `:open` selector (this WebKit) throws
// on it; its drop-down is a menu of the toolkit that keeps the keys while it is open, so a key that
// reaches the page never comes from an open drop-down there.
export function dropDownOpen(target) {
  if (target?.tagName !== "SELECT" || typeof CSS === "undefined" || !CSS.supports?.("selector(:open)")) return false;
  return target.matches(":open");
}

// Escape, not already handled, not composing and not on an open drop-down: stop it here and
// close, unless the key repeats.
export function escapeCloses(event, close) {
  if (event.key !== "Escape" || event.defaultPrevented || event.isComposing || event.nativeEvent?.isComposing) return;
  if (dropDownOpen(event.target)) return;
  event.preventDefault();
  event.stopPropagation();
  if (!event.repeat) close();
}
