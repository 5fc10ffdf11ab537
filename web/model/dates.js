// Local calendar days ("YYYY-MM-DD"), minutes ("YYYY-MM-DDTHH:MM") and times ("HH:MM").
// A day becomes a date at 12:00 local time before it is shifted, so daylight saving
// changes never move it to another day.

export const pad2 = (n) => String(n).padStart(2, "0");

const pad4 = (n) => (n < 0 ? "-" + String(-n).padStart(4, "0") : String(n).padStart(4, "0"));

export function isLeapYear(year) {
  return (year % 4 === 0 && year % 100 !== 0) || year % 400 === 0;
}

export function daysInMonth(year, month) {
  return [31, isLeapYear(year) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31][month - 1];
}

// A local date at the given components; years below 100 are taken literally.
function localDate(year, month, day, hours = 12, minutes = 0) {
  const date = new Date(2000, month - 1, day, hours, minutes);
  date.setFullYear(year, month - 1, day);
  return date;
}

export function dayOf(date) {
  const d = date instanceof Date ? date : new Date(date);
  return `${pad4(d.getFullYear())}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

export function timeOf(date) {
  const d = date instanceof Date ? date : new Date(date);
  return `${pad2(d.getHours())}:${pad2(d.getMinutes())}`;
}

// {year, month, day} of a valid day text, else null.
export function dayParts(text) {
  const m = typeof text === "string" ? /^(\d{4})-(\d{2})-(\d{2})$/.exec(text) : null;
  if (!m) return null;
  const year = Number(m[1]);
  const month = Number(m[2]);
  const day = Number(m[3]);
  if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return null;
  return { year, month, day };
}

export const isDay = (text) => dayParts(text) !== null;

export function isTime(text) {
  const m = typeof text === "string" ? /^(\d{2}):(\d{2})$/.exec(text) : null;
  return !!m && Number(m[1]) < 24 && Number(m[2]) < 60;
}

// The day at local noon, or null for a text that is no valid day.
export function dayDate(text) {
  const p = dayParts(text);
  return p ? localDate(p.year, p.month, p.day) : null;
}

export function dayText(year, month, day) {
  return `${pad4(year)}-${pad2(month)}-${pad2(day)}`;
}

export function shiftDay(day, n) {
  const date = dayDate(day);
  if (!date) return "";
  date.setDate(date.getDate() + n);
  return dayOf(date);
}

export function addDays(n, base = Date.now()) {
  const date = new Date(base instanceof Date ? base.getTime() : base);
  date.setHours(12, 0, 0, 0);
  date.setDate(date.getDate() + n);
  return dayOf(date);
}

// Whole days from day a to day b.
export function dayDiff(a, b) {
  const da = dayParts(a);
  const db = dayParts(b);
  if (!da || !db) return NaN;
  return Math.round((Date.UTC(db.year, db.month - 1, db.day) - Date.UTC(da.year, da.month - 1, da.day)) / 86400000);
}

// 0 = Monday .. 6 = Sunday.
export function weekdayOf(day) {
  const p = dayParts(day);
  if (!p) return -1;
  const date = new Date(Date.UTC(2000, 0, 1));
  date.setUTCFullYear(p.year, p.month - 1, p.day);
  return (date.getUTCDay() + 6) % 7;
}

export const monthNumber = (p) => p.year * 12 + (p.month - 1);

// Day `anchor` (clamped) of the month that lies n months after the month of `day`.
export function monthDay(day, n, anchor) {
  const p = dayParts(day);
  if (!p) return "";
  const total = monthNumber(p) + n;
  const year = Math.floor(total / 12);
  const month = total - year * 12 + 1;
  if (year < 1 || year > 9999) return "";
  return dayText(year, month, Math.min(anchor ?? p.day, daysInMonth(year, month)));
}

export function addMonths(day, n) {
  return monthDay(day, n);
}

export function nowMinute(date = Date.now()) {
  const d = date instanceof Date ? date : new Date(date);
  return `${dayOf(d)}T${timeOf(d)}`;
}

// The local Date of a minute text, or null.
export function minuteDate(text) {
  if (typeof text !== "string" || text.length !== 16 || text[10] !== "T") return null;
  const p = dayParts(text.slice(0, 10));
  if (!p || !isTime(text.slice(11))) return null;
  return localDate(p.year, p.month, p.day, Number(text.slice(11, 13)), Number(text.slice(14, 16)));
}

export function isMinute(text) {
  const date = minuteDate(text);
  return !!date && nowMinute(date) === text;
}

export function isFutureMinute(text, now = Date.now()) {
  const date = minuteDate(text);
  return !!date && nowMinute(date) === text && date.getTime() > new Date(now).getTime();
}

// The days of the month's grid, Monday first, at least five weeks.
export function monthGrid(day) {
  const p = dayParts(day);
  if (!p) return [];
  const first = dayText(p.year, p.month, 1);
  const lead = weekdayOf(first);
  const weeks = Math.max(5, Math.ceil((lead + daysInMonth(p.year, p.month)) / 7));
  const start = shiftDay(first, -lead);
  return Array.from({ length: weeks * 7 }, (_, i) => shiftDay(start, i));
}
