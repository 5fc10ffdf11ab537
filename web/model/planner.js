// The month calendar and the reminder centre: what a day cell shows, moving a task to a day,
// and the reminder centre's effects.
import { addMonths, nowMinute, weekdayOf } from "./dates.js";
import { WEEKDAY_SHORT, dayMonth, longDate, monthTitle, weekdayName } from "./dateTexts.js";
import { postponeRecord, reminderAgenda, setDue } from "./due.js";
import { replaceTask, taskList } from "./board.js";
import { advanceReminder, nextOccurrence } from "./recurrence.js";
import { deadlineClass } from "./search.js";
import { withTaskDetails, taskDetails } from "./records.js";

export const WEEKDAY_HEAD = WEEKDAY_SHORT;
export { dayMonth, longDate, monthTitle, weekdayName };
const GREEN = "#26bf94";
const RED = "#ef5f67";
const CYAN = "#27b8dc";
const LAVENDER = "#9a83ff";

export const shiftMonth = (day, n) => addMonths(day, n);
export const isWeekend = (day) => weekdayOf(day) >= 5;

// Tasks of all boards or the current one by due day (no due day under "").
export function tasksByDay(workspace, all, filter, now) {
  const out = new Map();
  for (const row of taskList(workspace, all, filter, now)) {
    const key = row.task.due || "";
    if (!out.has(key)) out.set(key, []);
    out.get(key).push(row);
  }
  return out;
}

// What one cell shows: tasks first (one when the day has events, else two), events filling
// the places left of two, and how many stay hidden.
export function cellItems(tasks = [], events = []) {
  const taskPlaces = Math.min(tasks.length, events.length ? 1 : 2);
  const shownTasks = tasks.slice(0, taskPlaces);
  const shownEvents = events.slice(0, 2 - taskPlaces);
  return {
    tasks: shownTasks,
    events: shownEvents,
    hidden: tasks.length + events.length - shownTasks.length - shownEvents.length,
  };
}

export function chipColor(workspace, row, now) {
  const board = workspace.boards[row.board];
  const lane = board?.cols[row.task.col];
  if (row.finished) return GREEN;
  if (deadlineClass(row.task, row.finished, now) === "late") return RED;
  return lane?.color || board?.color || (lane?.stage === "doing" ? CYAN : LAVENDER);
}

// A task dropped on a day: the new due day with its reminder and repeat, or the same workspace.
export function moveTaskToDay(workspace, row, day) {
  if (row.task.due === day) return workspace;
  return replaceTask(workspace, row, setDue(row.task, day, workspace.design.defaultReminder ?? -1));
}

// The reminder centre's list: ringing ones (not after the current minute) and upcoming ones.
export function reminderGroups(workspace, filter, now) {
  const minute = nowMinute(now);
  const ringing = [];
  const upcoming = [];
  for (const item of reminderAgenda(workspace, filter, now)) (item.at <= minute ? ringing : upcoming).push(item);
  return { ringing, upcoming };
}

export const isInboxReminder = (workspace, item) =>
  (workspace.personal?.inbox ?? []).some((entry) => item.id === entry.id || item.id.startsWith(entry.id + "/later/"));

export const nextOf = (item) => (item.repeat ? nextOccurrence(item.at, item.repeat) : null);

const setTaskReminder = (workspace, row, reminder) => {
  const { reminder: _old, ...rest } = taskDetails(row.task);
  return replaceTask(workspace, row, withTaskDetails(row.task, reminder ? { ...rest, reminder } : rest));
};

// Snoozing a ringing reminder by `minutes`.
export function snoozeReminder(workspace, item, minutes, now) {
  const later = postponeRecord(minutes, now);
  if (item.event) return setTaskReminder(workspace, item.event, later);
  return { ...workspace, reminders: advanceReminder(workspace.reminders, item.id, item.at, later.at) };
}

// Finishing a ringing one (the series moves on) or removing one that is not ringing.
export function dismissReminder(workspace, item, ringing) {
  if (item.event) return setTaskReminder(workspace, item.event, null);
  if (ringing) return { ...workspace, reminders: advanceReminder(workspace.reminders, item.id, item.at) };
  return { ...workspace, reminders: workspace.reminders.filter((r) => r.id !== item.id) };
}
