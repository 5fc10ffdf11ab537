// The reminder banner: what a notice shows, which answers it offers, what an answer means, the
// popup's queue of banners, and the reminders that ring in the main window.
import { nowMinute } from "./dates.js";
import { formatMoment } from "./dateTexts.js";
import { normalizeLook } from "./kest.js";
import { dateContext, dayLabel } from "./search.js";
import { currentOccurrence, advanceReminder } from "./recurrence.js";
import { postponeRecord, reminderAgenda } from "./due.js";
import { resolveTask } from "./refs.js";
import { replaceTask } from "./board.js";
import { taskDetails, withTaskDetails } from "./records.js";

const LIVE_REPEAT = 600;
const TEST_REPEAT = 10;
export const BANNER_LIFETIME = 10000;
const CARE_MAX_AGE = 30000;

const joinParts = (parts) => parts.filter(Boolean).join(" · ");

export function isOverdueNotice(notice) {
  const event = notice?.event;
  if (!event) return false;
  const minute = notice.minute ?? "";
  if (event.due) return `${event.due}T${event.time || "23:59"}` < minute;
  return !!event.at && event.at < minute;
}

function counterDay(notice) {
  const event = notice.event;
  if (!event || (event.board !== null && event.board !== undefined)) return false;
  const id = String(event.id ?? "");
  return (
    id.startsWith("counter/") &&
    !id.includes("/later/") &&
    notice.options?.private !== true &&
    String(event.at ?? "").slice(0, 10) === String(notice.minute ?? "").slice(0, 10) &&
    !!event.title
  );
}

export function bannerContent(notice) {
  const look = normalizeLook(notice.look ?? null);
  const base = { ...look, options: notice.options ?? {}, theme: notice.theme };
  if (notice.calendar) {
    return {
      ...base,
      title: notice.calendar.title,
      subtitle: notice.calendar.subtitle,
      source: null,
      repeat: 0,
      calendar: notice.calendar,
    };
  }
  if (notice.focusEnd) {
    const info = notice.focusInfo;
    return {
      ...base,
      title: info?.title ?? "Фокус завершён",
      subtitle: info?.subtitle ?? "Можно сделать перерыв",
      source: null,
      repeat: 0,
      focusEnd: true,
      focusInfo: info,
    };
  }
  const event = notice.event ?? null;
  if (counterDay(notice)) {
    const title = event.title;
    const split = title.indexOf(" · ");
    const lead = split >= 0 ? title.slice(0, split) : title;
    const rest = split >= 0 ? title.slice(split + 3) : "";
    const celebrating = String(event.id).split("/")[2] === "0";
    const subtitle = celebrating ? "Поздравляю! Сегодня тот самый день." : lead.replace(/^За /, "До события · ");
    return { ...base, title: rest || title, subtitle, source: event, repeat: LIVE_REPEAT, celebrating };
  }
  let title;
  let subtitle;
  if (event) {
    title = event.title || "Новое напоминание";
    if (notice.options?.private) subtitle = "Подробности в Sorvik";
    else if (event.due) {
      subtitle = joinParts([event.boardName, dayLabel(event.due, dateContext(minuteMs(notice.minute))), event.time]);
    } else subtitle = formatMoment(event.at);
  } else {
    title = "Напоминания · " + (notice.count ?? 0);
    subtitle = "Откройте список, чтобы посмотреть все";
  }
  return { ...base, title, subtitle, source: event, repeat: LIVE_REPEAT, worried: isOverdueNotice(notice) };
}

// The notice's minute as a moment (local time); the present when it does not read.
function minuteMs(minute) {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/.exec(minute ?? "");
  return m ? new Date(+m[1], m[2] - 1, +m[3], +m[4], +m[5]).getTime() : Date.now();
}

const isTestSample = (sample) => !("source" in sample);

export function bannerReaction(sample) {
  if (sample.care) return "rest";
  if (sample.focusEnd || sample.celebrating) return "happy";
  if (sample.worried) return "worried";
  return undefined;
}

export function bannerKind(sample) {
  if (sample.celebrating !== undefined) return "Счётчики";
  if (sample.careTest) return "Пример";
  if (sample.care) return "Забота";
  if (sample.calendar) return "Календарь";
  if (sample.focusEnd) return "Фокус";
  if (sample.source) return "Напоминание";
  return "Проверка";
}

// The answer buttons, primary first: [label, result, main]. `concealed` is a hidden care text
// not yet shown; its "Показать" has the result "reveal".
export function bannerActions(sample, concealed = false) {
  const out = [];
  if (sample.care) {
    out.push(concealed ? ["Показать", "reveal", true] : ["Спасибо", undefined, true]);
    if (!sample.careTest) out.push(["До завтра", "pauseCare", false]);
  } else if (sample.calendar) {
    if (sample.calendar.canJoin) out.push(["Подключиться", "join", true]);
    out.push(["Календарь", "open", !sample.calendar.canJoin]);
    if (sample.calendar.canDelay) out.push(["Через 5 мин", 5, false]);
  } else if (sample.focusEnd) {
    if (sample.focusInfo?.rest) out.push(["Начать", "next", true], ["Позже", "later", false]);
    else out.push(["Перерыв", "rest", true], ["Ещё 5 минут", "extend", false]);
  } else {
    out.push([sample.source === null ? "Посмотреть" : "Открыть", "open", true]);
  }
  if (sample.source !== null && !sample.care && !sample.calendar && !sample.focusEnd) {
    out.push([isTestSample(sample) ? "Через 10 с" : "Через 10 мин", 10, false]);
  }
  if (sample.source) out.push(["Через час", 60, false]);
  return out;
}

// ---- acting on an answer in the main window ----

export function findNoticeTarget(workspace, reference, now = Date.now()) {
  if (!reference) return null;
  if (reference.board === null || reference.board === undefined) {
    const reminder = workspace.reminders.find((r) => r.id === reference.id);
    return reminder && currentOccurrence(reminder, nowMinute(now)) === reference.at ? { reminder } : null;
  }
  const found = resolveTask(workspace, { board: reference.board, task: reference.id });
  if (!found || found.finished || !found.task.due || found.task.details?.reminder?.at !== reference.at) return null;
  return { task: found };
}

export function snoozeNotice(workspace, reference, minutes, now = Date.now()) {
  const target = findNoticeTarget(workspace, reference, now);
  if (!target) return null;
  const later = postponeRecord(minutes, now);
  if (target.task) {
    const task = target.task.task;
    return replaceTask(workspace, target.task, withTaskDetails(task, { ...taskDetails(task), reminder: later }));
  }
  return { ...workspace, reminders: advanceReminder(workspace.reminders, target.reminder.id, reference.at, later.at) };
}

// The test sample of the settings' banner lab for a task row of the all-boards list (or none).
export function testSample({ look, options, theme, row, boardName }) {
  const hidden = options?.private === true;
  const task = row?.task;
  const sample = {
    ...normalizeLook(look ?? null),
    options,
    theme,
    repeat: TEST_REPEAT,
    title: hidden ? "Новое напоминание" : task?.name || "Проверить управление",
    subtitle: hidden
      ? "Подробности в Sorvik"
      : joinParts([
          boardName || "Пример",
          task?.due ? dayLabel(task.due, dateContext()) : "Без срока",
          task?.details?.time,
        ]),
  };
  if (row?.ref) sample.task = row.ref;
  return sample;
}

// ---- the popup's queue ----

// The queue after a new sample: a care prompt only into an empty queue and while fresh; any
// other sample after dropping queued care prompts and test samples.
export function queueSample(queue, sample, key, now = Date.now()) {
  if (sample.care) {
    const fresh = typeof sample.care.at === "number" && now - sample.care.at <= CARE_MAX_AGE;
    return queue.length === 0 && fresh ? [{ sample, key }] : queue;
  }
  return [...queue.filter((entry) => !entry.sample.care && !isTestSample(entry.sample)), { sample, key }];
}

function sampleKind(sample) {
  if (sample.calendar) return "calendar";
  if (sample.focusEnd) return "focus";
  if (sample.source?.board || sample.task) return "task";
  return "reminder";
}

// What `preview_visible` is told about the shown sample.
export function visibleArgs(sample) {
  const args = { visible: true, sound: sample.options?.sound === true, kind: sampleKind(sample) };
  if (sample.options?.sounds) args.sounds = sample.options.sounds;
  if (sample.calendar?.tone) args.tone = sample.calendar.tone;
  args.fallback = sample.care || isTestSample(sample) ? null : `${sample.title}\n${sample.subtitle}`;
  return args;
}

// What the popup does with an answer: {open: action} for `preview_open`, {again: seconds} to show
// a test sample again, or nothing.
export function answerAction(sample, choice) {
  if (choice === undefined || choice === null) return null;
  if (choice === "pauseCare" && sample.care) return { open: { care: { ...sample.care, action: "pause" } } };
  if (sample.calendar) {
    const action = { calendar: sample.calendar };
    if (choice === 5) action.minutes = 5;
    if (choice === "join") action.join = true;
    return { open: action };
  }
  if (typeof choice === "string" && choice !== "open") {
    return { open: { focusEnd: true, focusKey: sample.focusInfo?.key, focusAction: choice } };
  }
  if (isTestSample(sample) && typeof choice === "number") return { again: sample.repeat };
  const action = {};
  if (sample.focusEnd) action.focusEnd = true;
  if ("source" in sample) action.source = sample.source;
  if (sample.task) action.task = sample.task;
  if (typeof choice === "number") action.minutes = choice;
  return { open: action };
}

// ---- the reminders ringing in the main window ----

export function ringingReminders(workspace, now = Date.now()) {
  const minute = nowMinute(now);
  return reminderAgenda(workspace, null, now).filter((r) => r.at <= minute);
}

export const ringingKey = (list) => list.map((r) => `${r.id},${r.at}`).join(",");

const NOTICE_GONE = "Напоминание уже изменено или снято.";

const baseId = (id) => String(id ?? "").split("/later/")[0];

// What the main window does with a notice action, as a plain description:
// {go, day?, text?} navigation, {calendar, join} a calendar notice's meeting, {focus: action} a timer action, {commit: workspace} a snooze,
// {text} a notice, {counter: id}, {habit: id}, {inbox: id}, {task: resolved}, {reminder}.
export function noticeRoute(workspace, action, focusKey, now = Date.now()) {
  if (action.calendar) return { calendar: action.calendar, join: action.join === true };
  if (action.focusEnd) {
    if (!action.focusAction) return { go: "focus" };
    return focusKey !== null && action.focusKey === focusKey ? { focus: action.focusAction } : null;
  }
  if (typeof action.minutes === "number" && action.minutes !== 5 && action.source) {
    const next = snoozeNotice(workspace, action.source, action.minutes, now);
    return next ? { commit: next } : { text: NOTICE_GONE };
  }
  const target = action.source ? findNoticeTarget(workspace, action.source, now) : null;
  if (target?.reminder) {
    const id = target.reminder.id;
    const counter = (workspace.personal.counters ?? []).find((c) => id.startsWith(`counter/${c.id}/`));
    if (counter) return { counter: counter.id };
    const base = baseId(id);
    if (base.startsWith("habit-")) return { habit: base.slice(6) };
    if (base === "diary-write") return { go: "diary" };
    if ((workspace.personal.inbox ?? []).some((entry) => entry.id === base)) return { inbox: base };
    return { reminder: target.reminder };
  }
  if (target?.task) return { task: target.task };
  if (action.task) {
    const found = resolveTask(workspace, action.task);
    if (found) return { task: found };
  }
  return action.task || action.source ? { go: "reminders", text: NOTICE_GONE } : { go: "reminders" };
}
