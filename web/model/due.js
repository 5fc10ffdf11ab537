// Task due dates: reminder offsets, changing a due day, the reminder agenda and repeat dates.
import { dayParts, minuteDate, nowMinute, shiftDay, monthDay, weekdayOf } from "./dates.js";
import { taskDetails, withTaskDetails } from "./records.js";
import { taskList } from "./board.js";
import { normalizeText, queryWords } from "./search.js";
import { currentOccurrence } from "./recurrence.js";

export const REMINDER_OFFSETS = [
  [-1, "Не напоминать"],
  [0, "К сроку"],
  [5, "За 5 минут"],
  [15, "За 15 минут"],
  [30, "За 30 минут"],
  [60, "За час"],
  [120, "За 2 часа"],
  [1440, "За день"],
  [2880, "За 2 дня"],
  [10080, "За неделю"],
];

export const REPEAT_UNITS = {
  day: "Каждый день",
  weekday: "По будням",
  week: "Каждую неделю",
  month: "Каждый месяц",
  year: "Каждый год",
};

// A task repeat with all five keys; `until` is "" when the series has no end.
export function repeatRecord(repeat) {
  return { unit: repeat.unit, step: repeat.step, anchor: repeat.anchor, until: repeat.until ?? "", mode: repeat.mode };
}

export function taskReminder(due, time, offset, moment) {
  if (!due || offset === -1 || offset === undefined || offset === null) return undefined;
  if (offset === -2) return moment ? { minutes: -2, at: moment } : undefined;
  const base = minuteDate(`${due}T${time || "09:00"}`);
  if (!base) return undefined;
  // Real minutes before the due moment: clock fields would land a reminder in a skipped
  // hour at or after the moment itself.
  const text = nowMinute(new Date(base.getTime() - offset * 60000));
  return text.length === 16 ? { minutes: offset, at: text } : undefined;
}

export function postponeRecord(minutes, now) {
  return { minutes: -2, at: nowMinute(new Date(new Date(now).getTime() + minutes * 60000)) };
}

function sameReminder(a, b) {
  return a === b || (!!a && !!b && a.at === b.at && a.minutes === b.minutes);
}

export function setDue(task, day, defaultOffset = -1) {
  const details = task.details;
  const repeat = details?.repeat;
  const reminder = details?.reminder;
  if (!day) {
    if (details && (details.time || repeat || reminder)) {
      const { repeat: _r, reminder: _m, ...rest } = details;
      return { ...task, due: "", details: { ...rest, time: "" } };
    }
    return task.due === "" ? task : { ...task, due: "" };
  }
  if (!repeat && !reminder && (task.due || defaultOffset === -1)) {
    return task.due === day ? task : { ...task, due: day };
  }
  const base = taskDetails(task);
  // The default reminder is only for a task that had neither a due day nor a reminder.
  const offset = reminder ? reminder.minutes : task.due ? -1 : defaultOffset;
  const nextReminder = taskReminder(day, base.time, offset, reminder?.at);
  const anchor = dayParts(day).day;
  const nextRepeat = repeat && day !== task.due && repeat.anchor !== anchor ? { ...repeat, anchor } : repeat;
  if (task.due === day && sameReminder(nextReminder, reminder) && nextRepeat === repeat) return task;
  const { reminder: _old, ...rest } = base;
  const nextDetails = nextReminder ? { ...rest, reminder: nextReminder } : rest;
  if (nextRepeat) nextDetails.repeat = nextRepeat;
  return withTaskDetails({ ...task, due: day }, nextDetails);
}

export function taskReminders(workspace, filter, now) {
  return taskList(workspace, true, filter, now, true, true)
    .map((row) => ({ ...row, at: row.task.details.reminder.at }))
    .sort((a, b) => (a.at < b.at ? -1 : a.at > b.at ? 1 : 0));
}

export function reminderAgenda(workspace, filter, now) {
  const words = queryWords(filter?.query);
  const minute = nowMinute(now);
  const own = workspace.reminders
    .filter((r) => words.every((word) => normalizeText(r.name).includes(word)))
    .map((r) => (r.repeat ? { ...r, at: currentOccurrence(r, minute) } : r));
  const tasks = taskReminders(workspace, filter, now).map((row) => ({
    event: row,
    id: JSON.stringify([workspace.boards[row.board].id, row.task.id]),
    name: row.task.name,
    at: row.at,
  }));
  return [...own, ...tasks].sort((a, b) => (a.at < b.at ? -1 : a.at > b.at ? 1 : 0));
}

export function repeatDue(day, repeat, n = 1) {
  const start = dayParts(day);
  if (!start || !Number.isInteger(repeat.step) || repeat.step < 1 || !Number.isInteger(n) || n < 1) return "";
  let k = n * repeat.step;
  let result;
  switch (repeat.unit) {
    case "month":
    case "year":
      result = monthDay(day, repeat.unit === "year" ? k * 12 : k, repeat.anchor || start.day);
      break;
    case "day":
      result = shiftDay(day, k);
      break;
    case "week":
      result = shiftDay(day, 7 * k);
      break;
    case "weekday": {
      let from = day;
      const w = weekdayOf(day);
      if (w >= 5) {
        from = shiftDay(day, 7 - w);
        k -= 1;
      }
      const number = weekdayOf(from) + 1;
      result = shiftDay(from, k + 2 * Math.floor((number + k - 1) / 5));
      break;
    }
    default:
      return "";
  }
  if (!result || !dayParts(result) || result <= day || (repeat.until && result > repeat.until)) return "";
  return result;
}

export function catchUpDue(day, repeat, today) {
  const due = (n) => repeatDue(day, repeat, n);
  const fits = (n) => {
    const d = due(n);
    return !!d && d <= today;
  };
  let good = 0;
  let bad = 1;
  while (fits(bad)) {
    good = bad;
    bad *= 2;
  }
  while (bad - good > 1) {
    const mid = Math.floor((good + bad) / 2);
    if (fits(mid)) good = mid;
    else bad = mid;
  }
  if (repeat.mode === "calendar") return good === 0 ? "" : due(good);
  return due(good + 1);
}
