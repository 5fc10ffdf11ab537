// Habits: plans that change over time, due days, day status, streaks, marks, pauses and the
// habit's reminder (a workspace reminder with the id "habit-" + habit id).
import { newId } from "./ids.js";
import { WEEKDAY_SHORT, addDays, dayDiff, nowMinute, shiftDay, weekdayOf } from "./dates.js";

export const HABIT_KINDS = {
  check: { name: "Отметка", icon: "check" }, count: { name: "Количество", icon: "target" },
  minutes: { name: "Длительность", icon: "clock" }, limit: { name: "Ограничение", icon: "view" },
  avoid: { name: "Отказ", icon: "leaf" }, steps: { name: "Шаги", icon: "mountain" },
};
export const HABIT_COLORS = ["green", "cyan", "lav", "gold", "pink", "red"];
export const habitColorStyle = (color) => ({ "--hc": `var(--${color})` });

const ALL_DAYS = [0, 1, 2, 3, 4, 5, 6];
const yesNo = (habit) => habit.kind === "check" || habit.kind === "avoid";
const MAX_VALUE = 99999999;
const BAD_DAY = "Этот день недоступен для отметки.";
const BAD_VALUE = "Проверьте значение.";

let numberFormat;
export function habitNumber(value) {
  numberFormat ??= new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 2 });
  return numberFormat.format(value);
}

export function newHabit(start, kind = "check", name = "", goal = 1, unit = "", color = "green") {
  return {
    id: newId(), name, group: "", kind, color, unit, log: {}, pauses: [],
    plans: [{ from: start, goal, days: [...ALL_DAYS], step: 1, anchor: start }],
  };
}

export const currentPlan = (habit) => habit.plans[habit.plans.length - 1];

export const openPause = (habit) => habit.pauses.find((pause) => !pause.until);

export function planFor(habit, date) {
  for (let i = habit.plans.length - 1; i >= 0; i -= 1) {
    if (habit.plans[i].from <= date) return habit.plans[i];
  }
  return undefined;
}

const sameDays = (a, b) => a.length === b.length && a.every((d, i) => d === b[i]);

export function changePlan(habit, plan, today) {
  const current = currentPlan(habit);
  if (plan.goal === current.goal && plan.step === current.step && sameDays(plan.days, current.days)) return habit;
  const from = habit.log[today] ? shiftDay(today, 1) : today;
  const kept = habit.plans.filter((p) => p.from < from);
  const next = { from, goal: plan.goal, days: [...plan.days], step: plan.step, anchor: plan.step === current.step ? current.anchor : from };
  return { ...habit, plans: [...kept, next] };
}

export function isPaused(habit, date) {
  return habit.pauses.some((pause) => pause.from <= date && (!pause.until || date < pause.until));
}

export function isDue(habit, date) {
  const plan = planFor(habit, date);
  if (!plan || isPaused(habit, date)) return false;
  if (plan.step > 1) return dayDiff(plan.anchor, date) % plan.step === 0;
  return plan.days.includes(weekdayOf(date));
}

export function scheduleText(plan) {
  if (plan.step > 1) return `Интервал · ${plan.step} дн.`;
  if (plan.days.length === 7) return "Ежедневно";
  return plan.days.map((d) => WEEKDAY_SHORT[d]).join(", ");
}

export function targetText(habit, plan = currentPlan(habit)) {
  if (habit.kind === "avoid") return "Воздержаться";
  if (habit.kind === "check") return "Отметка";
  if (habit.kind === "steps" && !plan.goal) return "Шаги за день";
  const amount = habitNumber(plan.goal) + (habit.unit ? " " + habit.unit : "");
  return (habit.kind === "limit" ? "Лимит · " : "Цель · ") + amount;
}

export function dayStatus(habit, date) {
  if (!isDue(habit, date)) return "off";
  const mark = habit.log[date];
  if (mark?.skip) return "skip";
  if (mark?.value === undefined || mark?.value === null) return "empty";
  const { goal } = planFor(habit, date);
  if (habit.kind === "limit") return mark.value <= goal ? "done" : "miss";
  return mark.value >= goal ? "done" : "miss";
}

const OPEN_TODAY = ["count", "minutes", "steps"];

export function habitStats(habit, today, monthDay) {
  const month = monthDay.slice(0, 7);
  const stats = { streak: 0, best: 0, done: 0, miss: 0, skips: 0, total: 0, count: 0 };
  let streak = 0;
  const first = habit.plans[0]?.from;
  for (let date = first; date && date <= today; date = shiftDay(date, 1)) {
    const status = dayStatus(habit, date);
    if (status === "off") continue;
    const inMonth = date.startsWith(month);
    if (status === "skip") {
      if (inMonth) stats.skips += 1;
      continue;
    }
    if (status === "empty" && (date === today || habit.kind === "steps")) continue;
    if (status === "done") {
      streak += 1;
      stats.best = Math.max(stats.best, streak);
    } else if (!(date === today && OPEN_TODAY.includes(habit.kind))) {
      streak = 0;
    }
    if (inMonth) {
      stats[status === "done" ? "done" : "miss"] += 1;
      const value = habit.log[date]?.value;
      if (value !== undefined && value !== null) {
        stats.total += value;
        stats.count += 1;
      }
    }
  }
  stats.streak = streak;
  return stats;
}

export function markDay(habit, date, today, mark) {
  if (date > today || !isDue(habit, date)) throw new Error(BAD_DAY);
  if (!mark) {
    if (!(date in habit.log)) return habit;
    const { [date]: _, ...log } = habit.log;
    return { ...habit, log };
  }
  const note = mark.note ?? "";
  let entry;
  if (mark.skip) {
    if (mark.value !== undefined && mark.value !== null) throw new Error(BAD_VALUE);
    entry = { skip: true, note };
  } else {
    const { value } = mark;
    const ok = typeof value === "number" && Number.isFinite(value) && value >= 0 && value <= MAX_VALUE
      && (!yesNo(habit) || value === 0 || value === 1) && (habit.kind !== "steps" || Number.isInteger(value));
    if (!ok) throw new Error(BAD_VALUE);
    entry = { skip: false, value, note };
  }
  // Days stay in calendar order, as the stored log keeps them.
  const log = Object.fromEntries([...Object.entries(habit.log).filter(([day]) => day !== date), [date, entry]].sort(([a], [b]) => (a < b ? -1 : 1)));
  return { ...habit, log };
}

export const habitReminderId = (habit) => "habit-" + habit.id;

export function habitReminderTime(workspace, habit) {
  const pause = openPause(habit);
  if (pause && pause.time !== undefined) return pause.time;
  const reminder = workspace.reminders.find((r) => r.id === habitReminderId(habit));
  return reminder ? reminder.at.slice(11, 16) : "";
}

export function togglePause(habit, date, time) {
  const open = openPause(habit);
  if (open) {
    const pauses = open.from < date
      ? habit.pauses.map((p) => (p === open ? { ...p, until: date } : p))
      : habit.pauses.filter((p) => p !== open);
    return { ...habit, pauses };
  }
  const pause = { from: habit.log[date] ? shiftDay(date, 1) : date };
  if (typeof time === "string") pause.time = time;
  return { ...habit, pauses: [...habit.pauses, pause] };
}

export function nextHabitReminder(habit, time, now) {
  if (!time || openPause(habit)) return null;
  const plan = currentPlan(habit);
  const today = addDays(0, now);
  const minute = nowMinute(now);
  let start = plan.from > today ? plan.from : today;
  if (start === today && (time <= minute.slice(11) || ["skip", "done"].includes(dayStatus(habit, today)))) {
    start = shiftDay(today, 1);
  }
  for (let i = 0; i < 367; i += 1) {
    const day = shiftDay(start, i);
    if (!isDue(habit, day)) continue;
    const repeat = plan.step > 1 || plan.days.length === 7
      ? { kind: "daily", step: plan.step, until: null }
      : { kind: "weekly", days: [...plan.days], until: null };
    return { id: habitReminderId(habit), name: "Привычка · " + habit.name, at: `${day}T${time}`, repeat };
  }
  throw new Error("Не удалось подобрать день напоминания.");
}

export function saveHabit(workspace, habit, time, now, remove = false) {
  const habits = workspace.personal.habits ?? [];
  const at = habits.findIndex((h) => h.id === habit.id);
  const nextHabits = remove
    ? habits.filter((h) => h.id !== habit.id)
    : at >= 0 ? habits.map((h, i) => (i === at ? habit : h)) : [...habits, habit];
  let { reminders } = workspace;
  if ((time !== undefined && time !== null) || remove) {
    const own = habitReminderId(habit);
    reminders = reminders.filter((r) => r.id !== own && !r.id.startsWith(own + "/later/"));
    if (!remove) {
      const next = nextHabitReminder(habit, time, now);
      if (next) reminders = [...reminders, next];
    }
  }
  const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
  if (same(nextHabits, habits) && same(reminders, workspace.reminders) && workspace.personal.habits) return workspace;
  return { ...workspace, personal: { ...workspace.personal, habits: nextHabits }, reminders };
}

const counts = (habit, date) => ["done", "skip"].includes(dayStatus(habit, date));

export function markAndReschedule(workspace, habit, date, today, mark, now) {
  const marked = markDay(habit, date, today, mark);
  if (marked === habit) return workspace;
  if (date === today && counts(habit, date) !== counts(marked, date)) {
    return saveHabit(workspace, marked, habitReminderTime(workspace, habit), now);
  }
  return saveHabit(workspace, marked, undefined, now);
}
