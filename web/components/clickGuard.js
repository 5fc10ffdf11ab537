// A press that closed a dialog is often the first of a double click: the second would land on
// whatever lay under the dialog (opening a row, selecting page text). A press that comes within
// a double click's time and reach after a press inside a modal dialog that has gone since is
// swallowed whole, from its pointerdown to its click.
export const DOUBLE_MS = 500;
const REACH = 8;
const REST = ["pointerup", "mousedown", "mouseup", "click", "dblclick", "auxclick", "contextmenu"];

export function installClickGuard(doc = document) {
  let last = null;
  let blocking = false;
  const swallow = (event) => {
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  const onDown = (event) => {
    const target = event.target instanceof Element ? event.target : null;
    const dialog = target?.closest("dialog[open]") ?? null;
    const before = last;
    const gone = !!before?.dialog && !(before.dialog.isConnected && before.dialog.open);
    const near = !!before && Math.hypot(event.clientX - before.x, event.clientY - before.y) <= REACH;
    blocking = gone && near && event.timeStamp - before.at < DOUBLE_MS && dialog !== before.dialog;
    const at = { at: event.timeStamp, x: event.clientX, y: event.clientY };
    if (blocking) {
      // A third press of the same burst is swallowed as well.
      last = { ...at, dialog: before.dialog };
      swallow(event);
    } else last = { ...at, dialog };
  };
  const onRest = (event) => {
    if (blocking) swallow(event);
  };
  const off = new AbortController();
  const on = { capture: true, signal: off.signal };
  doc.addEventListener("pointerdown", onDown, on);
  for (const name of REST) doc.addEventListener(name, onRest, on);
  return () => off.abort();
}
