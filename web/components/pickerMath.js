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
  const fresh =
    !state || state.column !== column || Math.sign(state.sum) !== Math.sign(amount) || time - state.time > 180;
  let sum = (fresh ? 0 : state.sum) + amount;
  let steps = 0;
  while (Math.abs(sum) >= 32) {
    steps += Math.sign(sum);
    sum -= Math.sign(sum) * 32;
  }
  return { state: { column, sum, time }, steps };
}

// What a user types into a date, time or date-and-time field, read as the field's value text
// (YYYY-MM-DD, HH:MM, or both joined by "T"). Digits alone are read as the visible order
// (day, month, year; hours, minutes). Null for anything that is no such value.
// The hours and minutes a text is written as, or null when it is no time at all.
function timeShape(text) {
  const t = text.trim();
  let m = t.match(/^(\d{1,2})\s*[:.\-\s]\s*(\d{1,2})$/);
  if (!m) {
    const digits = t.match(/^\d{1,4}$/)?.[0];
    if (!digits) return null;
    m = digits.length <= 2 ? [t, digits, "0"] : [t, digits.slice(0, digits.length - 2), digits.slice(-2)];
  }
  return { hours: Number(m[1]), minutes: Number(m[2]) };
}

export function typedTime(text) {
  const shape = timeShape(text);
  return shape && shape.hours < 24 && shape.minutes < 60 ? pad2(shape.hours) + ":" + pad2(shape.minutes) : null;
}

// The day, month and year a text is written as, whether or not such a day exists.
function dayShape(text, now) {
  const t = text.trim();
  let d, mo, y;
  let m = t.match(/^(\d{4})-(\d{1,2})-(\d{1,2})$/);
  if (m) [, y, mo, d] = m;
  else if ((m = t.match(/^(\d{1,2})[./\-\s](\d{1,2})(?:[./\-\s](\d{2}|\d{4}))?$/))) [, d, mo, y] = m;
  else if ((m = t.match(/^(\d{2})(\d{2})(\d{2}|\d{4})?$/))) [, d, mo, y] = m;
  else return null;
  let year = y === undefined ? new Date(now).getFullYear() : Number(y);
  if (y !== undefined && y.length === 2) year += 2000;
  return { year, month: Number(mo), day: Number(d) };
}

export function typedDay(text, now = Date.now()) {
  const shape = dayShape(text, now);
  if (!shape) return null;
  const { year, month, day } = shape;
  const probe = new Date(2000, month - 1, day);
  probe.setFullYear(year);
  if (month < 1 || month > 12 || probe.getDate() !== day || probe.getMonth() !== month - 1) return null;
  return String(year).padStart(4, "0") + "-" + pad2(month) + "-" + pad2(day);
}

const splitMoment = (text) => text.trim().match(/^(.+?)(?:\s+|T)(\S+)$/);

export function typedValue(type, text, now = Date.now()) {
  if (type === "time") return typedTime(text);
  if (type === "date") return typedDay(text, now);
  const m = splitMoment(text);
  if (!m) return null;
  const day = typedDay(m[1], now);
  const time = typedTime(m[2]);
  return day && time ? day + "T" + time : null;
}

const NO_DAY = "Такой даты не существует. Проверьте число и месяц.";
const NO_TIME = "Такого времени нет. Часы — от 00 до 23, минуты — от 00 до 59.";
const HOW = {
  date: "Введите дату в виде ДД.ММ.ГГГГ.",
  time: "Введите время в виде ЧЧ:ММ.",
  "datetime-local": "Введите дату и время в виде ДД.ММ.ГГГГ ЧЧ:ММ.",
};

// Why a typed text is refused, or "" when it is empty or a value within the limits. A text
// written as a day or a time that does not exist (31.02.2026, 25:00) is told apart from one
// that is no date at all.
export function typedProblem(type, text, { now = Date.now(), min, max } = {}) {
  if (text.trim() === "") return "";
  const value = typedValue(type, text, now);
  if (value) {
    if (type === "time") return "";
    const day = value.slice(0, 10);
    if (min && day < min.slice(0, 10)) return "Выберите дату не раньше " + shownValue("date", min.slice(0, 10)) + ".";
    if (max && day > max.slice(0, 10)) return "Выберите дату не позже " + shownValue("date", max.slice(0, 10)) + ".";
    return "";
  }
  if (type === "time") return timeShape(text) ? NO_TIME : HOW.time;
  if (type === "date") return dayShape(text, now) ? NO_DAY : HOW.date;
  const m = splitMoment(text);
  if (!m || !dayShape(m[1], now) || !timeShape(m[2])) return HOW[type];
  return typedDay(m[1], now) ? NO_TIME : NO_DAY;
}

// The value text as the field shows it: 31.12.2026, 08:29, or both.
export function shownValue(type, value) {
  if (!value) return "";
  if (type === "time") return value;
  const [day, time] = value.split("T");
  const [y, mo, d] = day.split("-");
  const shown = d + "." + mo + "." + y;
  return type === "date" ? shown : shown + " " + (time ?? "");
}

// The quick window's time as typed: digits and colons only, a colon after the first two of three
// or four bare digits, at most five characters.
export function quickTimeText(text) {
  const kept = String(text ?? "").replace(/[^0-9:]/g, "");
  const spaced = /^\d{3,4}$/.test(kept) ? kept.slice(0, 2) + ":" + kept.slice(2) : kept;
  return spaced.slice(0, 5);
}

export const FIELD_HINTS = { date: "ДД.ММ.ГГГГ", time: "ЧЧ:ММ", "datetime-local": "ДД.ММ.ГГГГ ЧЧ:ММ" };

// Whether a typed text is finished: a full year and two minute digits, so a value is not taken
// halfway through typing it.
const FULL_DAY = /^(\d{4}-\d{1,2}-\d{1,2}|\d{1,2}[./\-\s]\d{1,2}[./\-\s]\d{4}|\d{8})$/;
const FULL_TIME = /^(\d{1,2}\s*[:.\-\s]\s*\d{2}|\d{4})$/;
export function typedComplete(type, text) {
  const t = text.trim();
  if (type === "time") return FULL_TIME.test(t);
  if (type === "date") return FULL_DAY.test(t);
  const m = t.match(/^(.+?)(?:\s+|T)(\S+)$/);
  return !!m && FULL_DAY.test(m[1]) && FULL_TIME.test(m[2]);
}
