// The focus timer: work and break countdowns and a stopwatch kept in the personal record,
// the sessions of banked work time, and the report of focused time.
import { newId } from "./ids.js";
import { dayParts, weekdayOf } from "./dates.js";
import { taskKey } from "./refs.js";

export const DEFAULT_INTERVALS = Object.freeze({ mode: "work", work: 25, short: 5, long: 15, every: 4 });
const DEFAULT_LIMIT = 1500;

export const intervalsOf = (personal) => personal.intervals ?? DEFAULT_INTERVALS;
export const isBreak = (timer) => timer?.mode === "break";
export const isRunning = (timer) => !!timer && !!timer.since && (timer.review === undefined || timer.review === null);
const isWatch = (timer) => timer?.mode === "watch";
const limitOf = (timer) => timer.limit ?? DEFAULT_LIMIT;
const underReview = (timer) => timer.review !== undefined && timer.review !== null;

export function timerDeadline(timer) {
  if (!isRunning(timer) || isWatch(timer)) return 0;
  return timer.since + (limitOf(timer) - timer.elapsed) * 1000;
}

function timerElapsed(timer, now) {
  if (!timer) return 0;
  let elapsed = timer.elapsed;
  if (isRunning(timer)) elapsed += Math.max(0, Math.floor((now - timer.since) / 1000));
  return isWatch(timer) ? elapsed : Math.min(elapsed, limitOf(timer));
}

export const elapsedNow = (personal, now) => timerElapsed(personal.timer, now);

const pad2 = (n) => String(n).padStart(2, "0");

export function formatClock(seconds) {
  const s = Math.max(0, Math.floor(seconds));
  const hours = Math.floor(s / 3600);
  const rest = [Math.floor(s / 60) % 60, s % 60].map(pad2).join(":");
  return hours ? `${pad2(hours)}:${rest}` : rest;
}

export function clockText(timer, now, idle = DEFAULT_LIMIT) {
  if (!timer) return formatClock(idle);
  const elapsed = timerElapsed(timer, now);
  return formatClock(isWatch(timer) ? elapsed : limitOf(timer) - elapsed);
}

export function startTimer(personal, task, now) {
  if (personal.timer) return personal;
  const intervals = intervalsOf(personal);
  const timer =
    intervals.mode === "watch"
      ? { run: newId(), mode: "watch", since: now, elapsed: 0 }
      : { run: newId(), mode: "work", limit: intervals.work * 60, since: now, elapsed: 0 };
  return { ...personal, focus: task ?? null, timer };
}

export function bankSegment(personal, now) {
  const timer = personal.timer;
  if (!isRunning(timer)) return personal;
  const elapsed = timerElapsed(timer, now);
  const seconds = elapsed - timer.elapsed;
  const run = timer.run ?? newId();
  const next = { ...personal, timer: { ...timer, run, elapsed, since: 0 } };
  if (seconds > 0 && !isBreak(timer)) {
    next.sessions = [
      ...personal.sessions,
      { id: newId(), run, task: personal.focus ?? null, started: timer.since, seconds },
    ];
  }
  return next;
}

export function markReady(personal, now) {
  const timer = personal.timer;
  if (!timer || timer.ready || underReview(timer)) return personal;
  const banked = bankSegment(personal, now);
  return { ...banked, timer: { ...banked.timer, ready: true } };
}

export function cyclePosition(personal) {
  const timer = personal.timer;
  const worked = !!timer && timer.elapsed > 0 && !isBreak(timer);
  return ((personal.cycle ?? 0) + (worked ? 1 : 0)) % intervalsOf(personal).every;
}

export function breakMinutes(personal) {
  const intervals = intervalsOf(personal);
  return cyclePosition(personal) === 0 && personal.timer?.elapsed > 0 ? intervals.long : intervals.short;
}

function withoutTimer(personal) {
  const { timer: _, ...rest } = personal;
  return rest;
}

export function stopTimer(personal, keep, now) {
  const timer = personal.timer;
  if (!timer || underReview(timer)) return personal;
  const banked = bankSegment(personal, now);
  if (keep) {
    const t = banked.timer;
    if (!isWatch(t) && !t.ready && t.elapsed >= limitOf(t)) return { ...banked, timer: { ...t, ready: true } };
    return banked;
  }
  return { ...withoutTimer(banked), cycle: cyclePosition(banked) };
}

export function markReview(personal, at) {
  if (!isRunning(personal.timer)) return personal;
  return { ...personal, timer: { ...personal.timer, review: at } };
}

export function reviewMaximum(timer, now) {
  const seconds = Math.max(0, Math.floor((now - timer.since) / 1000));
  return isWatch(timer) ? seconds : Math.min(seconds, limitOf(timer) - timer.elapsed);
}

export function applyReview(personal, seconds, now) {
  const timer = personal.timer;
  if (!timer || !underReview(timer)) return personal;
  if (!Number.isInteger(seconds) || seconds < 0 || seconds > reviewMaximum(timer, now)) return personal;
  const { review: _, ...resumed } = timer;
  return stopTimer({ ...personal, timer: resumed }, true, timer.since + seconds * 1000);
}

export function timerAction(personal, action, now) {
  const timer = personal.timer;
  if (!timer) return action === "start" ? startTimer(personal, personal.focus, now) : personal;
  if (underReview(timer)) return personal;
  if (action === "finish") return markReady(personal, now);
  if (action === "cancel" && !timer.ready) {
    const rest = withoutTimer(personal);
    return timer.run ? { ...rest, sessions: personal.sessions.filter((s) => s.run !== timer.run) } : rest;
  }
  if (timer.ready) {
    if (action === "later") return stopTimer(personal, false, now);
    if (action === "next" && isBreak(timer)) return startTimer(stopTimer(personal, false, now), personal.focus, now);
    if (action === "rest" && !isBreak(timer)) {
      const minutes = breakMinutes(personal);
      const stopped = stopTimer(personal, false, now);
      return { ...stopped, timer: { run: newId(), mode: "break", limit: minutes * 60, since: now, elapsed: 0 } };
    }
    if (action === "extend" && !isBreak(timer)) {
      // A ready or reviewed timer with `since` set would fail the stored-timer check.
      const { ready: _r, review: _v, ...rest } = timer;
      return { ...personal, timer: { ...rest, mode: "work", since: now, limit: timer.elapsed + 300 } };
    }
    return personal;
  }
  if (action === "pause" && isRunning(timer)) return stopTimer(personal, true, now);
  if (action === "resume" && !isRunning(timer)) return { ...personal, timer: { ...timer, since: now } };
  return personal;
}

export function dayRange(day, week = false) {
  const p = dayParts(day);
  const first = week ? p.day - weekdayOf(day) : p.day;
  const start = new Date(p.year, p.month - 1, first).getTime();
  const end = new Date(p.year, p.month - 1, first + (week ? 7 : 1)).getTime();
  return { start, end };
}

export function focusReport(personal, day, now, week = false, board) {
  const range = dayRange(day, week);
  const sessions = [...personal.sessions];
  const timer = personal.timer;
  if (isRunning(timer) && !isBreak(timer)) {
    sessions.push({
      id: "current",
      run: timer.run ?? "current",
      task: personal.focus ?? null,
      started: timer.since,
      seconds: elapsedNow(personal, now) - timer.elapsed,
    });
  }
  const byTask = new Map();
  const runs = new Set();
  let total = 0;
  for (const session of sessions) {
    if (board && session.task?.board !== board) continue;
    const start = session.started;
    const overlap = Math.min(now, range.end, start + session.seconds * 1000) - Math.max(range.start, start);
    if (overlap <= 0) continue;
    const key = session.task ? taskKey(session.task) : "";
    const run = session.run ?? session.id;
    const row = byTask.get(key) ?? { task: session.task ?? null, ms: 0, runs: new Set() };
    row.ms += overlap;
    row.runs.add(run);
    byTask.set(key, row);
    runs.add(run);
    total += overlap;
  }
  const rows = [...byTask.values()]
    .map((row) => ({ task: row.task, ms: row.ms, runs: row.runs.size }))
    .sort((a, b) => b.ms - a.ms);
  return { minutes: Math.floor(total / 60000), count: runs.size, rows };
}

// ---- what the screens and the native mirror read from the timer ----

const hasReview = (timer) => !!timer && timer.review !== undefined && timer.review !== null;
export const isUnderReview = hasReview;

// 0 no timer, 1 running, 2 paused, 3 work ready, 4 break ready, 5 under review.
export function focusPhase(timer) {
  if (!timer) return 0;
  if (hasReview(timer)) return 5;
  if (timer.ready) return isBreak(timer) ? 4 : 3;
  return isRunning(timer) ? 1 : 2;
}

export function timerStateText(timer) {
  if (hasReview(timer)) return "Проверьте время";
  if (timer?.ready) return isBreak(timer) ? "Возвращаемся?" : "Фокус завершён";
  if (timer && !isRunning(timer)) return "На паузе";
  if (isBreak(timer)) return "Перерыв";
  if (isWatch(timer)) return "Секундомер";
  return "Фокус";
}

// The state and the title on one line, as the day's clock block and the mini window show them
// ("Перерыв · Перерыв" for a running break).
export function timerLine(timer, title) {
  const state = timerStateText(timer);
  return title ? state + " · " + title : state;
}

export function timerClockText(snapshot, now = Date.now()) {
  const timer = snapshot?.timer ?? null;
  if (hasReview(timer)) return "Проверить";
  if (timer?.ready) return formatClock(timer.elapsed ?? 0);
  return clockText(timer, now, snapshot?.idle ?? DEFAULT_LIMIT);
}

// The focus task's name, "Задача недоступна" when the reference no longer resolves.
function focusTitle(workspace) {
  const personal = workspace.personal;
  if (isBreak(personal.timer)) return "Перерыв";
  if (!personal.focus) return "Без задачи";
  const board = workspace.boards.find((b) => b.id === personal.focus.board);
  const task = board && !board.bin ? board.items.find((t) => t.id === personal.focus.task) : null;
  const lane = task && board.cols[task.col];
  return task && !task.bin && lane && !lane.bin ? task.name : "Задача недоступна";
}

export function focusSnapshot(workspace) {
  const personal = workspace.personal;
  const intervals = intervalsOf(personal);
  return {
    timer: personal.timer ?? null,
    idle: intervals.mode === "watch" ? 0 : intervals.work * 60,
    minutes: breakMinutes(personal),
    title: focusTitle(workspace),
  };
}

export function focusBannerInfo(workspace) {
  const personal = workspace.personal;
  const timer = personal.timer;
  const rest = isBreak(timer);
  const elapsed = formatClock(timer?.elapsed ?? 0);
  const hidden = workspace.design?.alerts?.private === true;
  const title = focusTitle(workspace);
  let subtitle;
  if (rest) subtitle = "Перерыв окончен · " + elapsed;
  else if (personal.focus && !hidden && title !== "Задача недоступна") subtitle = title;
  else subtitle = "Время отдохнуть · " + breakMinutes(personal) + " мин";
  return {
    rest,
    key: JSON.stringify([timer?.run ?? null, timer?.elapsed ?? 0, timer?.limit ?? null]),
    title: rest ? "Возвращаемся?" : "Фокус завершён · " + elapsed,
    subtitle,
  };
}

// Milliseconds to the next whole second of a segment that started at `since`.
export const secondTickDelay = (since, now) => 1000 - ((((now - since) % 1000) + 1000) % 1000) + 2;

// ---- the focus panel's intervals ----

export const INTERVAL_LIMITS = [
  ["work", "Работа, мин", 240],
  ["short", "Перерыв, мин", 120],
  ["long", "Длинный перерыв, мин", 120],
  ["every", "Сессий до длинного перерыва", 12],
];

// Field texts as typed; true when each is a whole number in its range.
export function intervalsValid(fields) {
  return INTERVAL_LIMITS.every(([key, , max]) => {
    const text = String(fields[key] ?? "").trim();
    if (!/^\d+$/.test(text)) return false;
    const n = Number(text);
    return n >= 1 && n <= max;
  });
}

// The personal record with new intervals; the cycle starts over when its length changed.
export function saveIntervals(personal, fields) {
  const old = intervalsOf(personal);
  const intervals = {
    mode: old.mode,
    work: Number(fields.work),
    short: Number(fields.short),
    long: Number(fields.long),
    every: Number(fields.every),
  };
  const next = { ...personal, intervals };
  if (intervals.every !== old.every) next.cycle = 0;
  return next;
}

export function setTimerMode(personal, mode) {
  if (personal.timer) return personal;
  const old = intervalsOf(personal);
  return old.mode === mode ? personal : { ...personal, intervals: { ...old, mode } };
}

export function chooseFocus(personal, task) {
  return { ...personal, focus: task ?? null };
}

// The focus page's list order: due today, overdue, due later, no due date (stable).
export function focusGroup(task, today) {
  if (!task.due) return 3;
  if (task.due === today) return 0;
  return task.due < today ? 1 : 2;
}
