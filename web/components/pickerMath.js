// The arithmetic of the date and time pickers.
import { pad2 } from "../model/dates.js";

export const MIN_DAY = "0100-01-01";
export const MAX_DAY = "9999-12-31";

// A clock value stepped by `delta` units of hours or minutes, wrapping.
export function stepTime(value, part, delta) {
  const [h, m] = value.split(":").map(Number);
  if (part === "hours") return pad2((((h + delta) % 24) + 24) % 24) + ":" + pad2(m);
  return pad2(h) + ":" + pad2((((m + delta) % 60) + 60) % 60);
}

// The typed text of an hours or minutes input: a whole HH:MM in the hours, else up to two
// digits below the limit. Returns the new value (or null to refuse) and whether to move on.
export function typedPart(value, part, text) {
  const [h, m] = value.split(":");
  if (part === "hours") {
    const whole = /^([01]\d|2[0-3]):([0-5]\d)$/.exec(text);
    if (whole) return { value: whole[1] + ":" + whole[2], next: true };
  }
  if (!/^\d{0,2}$/.test(text)) return null;
  const limit = part === "hours" ? 24 : 60;
  if (text !== "" && Number(text) >= limit) return null;
  const padded = text.length === 2 ? text : text;
  return { value: part === "hours" ? padded + ":" + m : h + ":" + padded, next: part === "hours" && text.length === 2 };
}

// Leaving an input with one digit pads it.
export const padPart = (text) => (text.length === 1 ? "0" + text : text === "" ? "00" : text);

// Where the picker goes: right-aligned with the field, 8 px below it when it fits above the
// window's bottom less 8 px, else 8 px above, kept 8 px inside; centred when neither fits.
export function pickerPlacement(field, size, view) {
  const left = Math.max(8, Math.min(field.right - size.width, view.width - size.width - 8));
  const below = field.bottom + 8;
  if (below + size.height <= view.height - 8) return { left, top: below };
  const above = field.top - 8 - size.height;
  if (above >= 8) return { left, top: above };
  return { left, top: Math.max(8, (view.height - size.height) / 2) };
}

// The wheel of a clock column: movement adds up (40 per line), afresh when the column or the
// direction changes or 180 ms passed; every 32 units step once.
export function wheelSteps(state, column, deltaY, deltaMode, time) {
  const amount = deltaMode === 1 ? deltaY * 40 : deltaY;
  const fresh = !state || state.column !== column || Math.sign(state.sum) !== Math.sign(amount) || time - state.time > 180;
  let sum = (fresh ? 0 : state.sum) + amount;
  let steps = 0;
  while (Math.abs(sum) >= 32) {
    steps += Math.sign(sum);
    sum -= Math.sign(sum) * 32;
  }
  return { state: { column, sum, time }, steps };
}
