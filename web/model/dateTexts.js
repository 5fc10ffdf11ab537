// The Russian date texts every page shows: weekday and month names, and one format per kind of
// place, in the forms the ru-RU locale writes. Written out once here, so that no page builds its
// own variant (a weekday in the nominative after "на", a dropped " г." on one page only).
import { dayParts, minuteDate, pad2, weekdayOf } from "./dates.js";

export const WEEKDAY_SHORT = ["Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"];
export const WEEKDAY_NAMES = ["понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"];
export const MONTH_NAMES = [
  "январь",
  "февраль",
  "март",
  "апрель",
  "май",
  "июнь",
  "июль",
  "август",
  "сентябрь",
  "октябрь",
  "ноябрь",
  "декабрь",
];
// The month as it reads after a day number: "30 декабря".
export const MONTH_OF = [
  "января",
  "февраля",
  "марта",
  "апреля",
  "мая",
  "июня",
  "июля",
  "августа",
  "сентября",
  "октября",
  "ноября",
  "декабря",
];
// Standing alone, as under a bar of a chart: "май".
export const MONTH_SHORT_NAMES = [
  "янв.",
  "февр.",
  "март",
  "апр.",
  "май",
  "июнь",
  "июль",
  "авг.",
  "сент.",
  "окт.",
  "нояб.",
  "дек.",
];
export const MONTH_SHORT = [
  "янв.",
  "февр.",
  "мар.",
  "апр.",
  "мая",
  "июн.",
  "июл.",
  "авг.",
  "сент.",
  "окт.",
  "нояб.",
  "дек.",
];

export const upperFirst = (text) => (text ? text[0].toUpperCase() + text.slice(1) : text);

const parts = (day) => dayParts(typeof day === "string" ? day.slice(0, 10) : day);

// "30 декабря"
export function dayMonth(day) {
  const p = parts(day);
  return p ? `${p.day} ${MONTH_OF[p.month - 1]}` : String(day ?? "");
}

// "30 декабря 2026 г.": the long date of names, titles and lists.
export function longDate(day) {
  const p = parts(day);
  return p ? `${p.day} ${MONTH_OF[p.month - 1]} ${p.year} г.` : String(day ?? "");
}

// "3 янв.", or "3 янв. 2026" with the year: lists and chips where room is short.
export function shortDay(day, withYear = false) {
  const p = parts(day);
  if (!p) return String(day ?? "");
  return `${p.day} ${MONTH_SHORT[p.month - 1]}` + (withYear ? ` ${p.year}` : "");
}

// "30.12.2026" and "30.12": tables, reports and downloads.
export function fullDay(day) {
  const p = parts(day);
  return p ? `${pad2(p.day)}.${pad2(p.month)}.${p.year}` : "";
}
export function numericDayMonth(day) {
  const p = parts(day);
  return p ? `${pad2(p.day)}.${pad2(p.month)}` : "";
}

// "Среда"
export const weekdayName = (day) => (parts(day) ? upperFirst(WEEKDAY_NAMES[weekdayOf(day.slice(0, 10))]) : "");

// "Среда, 30 декабря", with the year only when it is not the year of `today`.
export function weekdayDate(day, today) {
  const p = parts(day);
  if (!p) return String(day ?? "");
  const withYear = !today || day.slice(0, 4) !== today.slice(0, 4);
  return `${weekdayName(day)}, ${dayMonth(day)}` + (withYear ? ` ${day.slice(0, 4).replace(/^0+/, "")}` : "");
}

// "Декабрь 2026"
export function monthTitle(day) {
  const p = parts(day);
  return p ? `${upperFirst(MONTH_NAMES[p.month - 1])} ${p.year}` : String(day ?? "");
}

// "30 дек. 2026 г., 13:45": a moment, from a "YYYY-MM-DDTHH:MM" text or milliseconds. A text keeps
// its own clock time, also one that the local clock skips on the night it goes forward.
export function formatMoment(moment) {
  if (typeof moment === "string" && minuteDate(moment))
    return `${shortDay(moment.slice(0, 10), true)} г., ${moment.slice(11)}`;
  const date = new Date(moment);
  if (!date || Number.isNaN(date.getTime())) return String(moment ?? "");
  const day = `${String(date.getFullYear()).padStart(4, "0")}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`;
  return `${shortDay(day, true)} г., ${pad2(date.getHours())}:${pad2(date.getMinutes())}`;
}
