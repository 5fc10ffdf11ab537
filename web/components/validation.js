// The page's own words for a field a form refuses. The engine's bubbles speak the system's
// language (English under C.UTF-8), so every `invalid` event is answered here instead: the
// message stands under the field until the field is changed, left empty-handed or its dialog goes.
const GAP = 4;

// The text for a refused field, from what its validity says.
export function problemText(field) {
  const v = field.validity ?? {};
  if (v.valueMissing) return "Заполните это поле.";
  if (v.badInput) return "Введите число.";
  if (v.rangeUnderflow) return "Значение должно быть не меньше " + field.min + ".";
  if (v.rangeOverflow) return "Значение должно быть не больше " + field.max + ".";
  if (v.stepMismatch) return "Введите допустимое значение.";
  if (v.tooLong) return "Слишком длинный текст: не больше " + field.maxLength + " знаков.";
  if (v.tooShort) return "Слишком короткий текст: не меньше " + field.minLength + " знаков.";
  if (v.typeMismatch || v.patternMismatch) return "Проверьте, как заполнено поле.";
  return "Проверьте это поле.";
}

let current = null;

// Shows `text` under `field` (one message at a time) and puts the focus there.
export function tellProblem(field, text) {
  current?.hide();
  const doc = field.ownerDocument;
  const note = doc.createElement("div");
  note.className = "sorvikProblem";
  note.setAttribute("role", "alert");
  note.textContent = text;
  const popover = typeof note.showPopover === "function";
  // Above modal dialogs, which sit in the top layer.
  if (popover) note.setAttribute("popover", "manual");
  doc.body.append(note);
  if (popover) note.showPopover();
  const r = field.getBoundingClientRect();
  const width = doc.documentElement.clientWidth;
  const height = doc.documentElement.clientHeight;
  const n = note.getBoundingClientRect();
  let top = r.bottom + GAP;
  if (top + n.height > height - GAP) top = Math.max(GAP, r.top - n.height - GAP);
  note.style.left = Math.max(GAP, Math.min(r.left, width - n.width - GAP)) + "px";
  note.style.top = top + "px";
  field.setAttribute("aria-invalid", "true");
  const off = new AbortController();
  const hide = () => {
    off.abort();
    note.remove();
    if (field.getAttribute("aria-invalid") === "true" && !field.validity?.customError)
      field.removeAttribute("aria-invalid");
    if (current?.note === note) current = null;
  };
  for (const name of ["input", "change"]) field.addEventListener(name, hide, { signal: off.signal });
  field.closest("dialog")?.addEventListener("close", hide, { signal: off.signal });
  doc.addEventListener("scroll", hide, { capture: true, signal: off.signal });
  doc.defaultView?.addEventListener("resize", hide, { signal: off.signal });
  // Gone with its field (a dialog that unmounts, a page that changes).
  const watch = setInterval(() => {
    if (!field.isConnected || field.getClientRects().length === 0) hide();
  }, 200);
  off.signal.addEventListener("abort", () => clearInterval(watch));
  current = { note, hide };
  if (doc.activeElement !== field) field.focus({ preventScroll: false });
  return hide;
}

// Answers the engine's validation in `doc`; the first refused field of a submit speaks.
export function installValidation(doc = document) {
  let answered = false;
  const onInvalid = (event) => {
    event.preventDefault();
    // One form check fires `invalid` for every refused field at once: only the first speaks.
    if (answered) return;
    answered = true;
    queueMicrotask(() => (answered = false));
    tellProblem(event.target, problemText(event.target));
  };
  doc.addEventListener("invalid", onInvalid, true);
  return () => {
    doc.removeEventListener("invalid", onInvalid, true);
    current?.hide();
  };
}

// A required field left empty or holding blanks only, in a form the page checks itself.
export function blankRequired(form) {
  return [...form.elements].find(
    (el) => el.required && !el.disabled && typeof el.value === "string" && !el.value.trim() && el.type !== "checkbox",
  );
}
