// Habits: plans that change over time, due days, day status, streaks, marks, pauses and the
// habit's reminder (a workspace reminder with the id "habit-" + habit id).
import { newId } from "./ids.js";
import { pluralRu } from "./counters.js";
import { addDays, dayDiff, daysInMonth, nowMinute, shiftDay, weekdayOf } from "./dates.js";
import { WEEKDAY_SHORT } from "./dateTexts.js";

export const HABIT_KINDS = {
  check: { name: "Отметка", icon: "check" },
  count: { name: "Количество", icon: "target" },
  minutes: { name: "Длительность", icon: "clock" },
  limit: { name: "Ограничение", icon: "view" },
  avoid: { name: "Отказ", icon: "leaf" },
  steps: { name: "Шаги", icon: "mountain" },
};
export const HABIT_COLORS = ["green", "cyan", "lav", "gold", "pink", "red"];
export const habitColorStyle = (color) => ({ "--hc": `var(--${color})` });

const ALL_DAYS = [0, 1, 2, 3, 4, 5, 6];
const yesNo = (habit) => habit.kind === "check" || habit.kind === "avoid";
const MAX_VALUE = 99999999;
const BAD_DAY = "Этот день недоступен для отметки.";
const BAD_VALUE = "Проверьте значение.";

let numberFormat;
function habitNumber(value) {
  numberFormat ??= new Intl.NumberFormat("ru-RU", { maximumFractionDigits: 2 });
  return numberFormat.format(value);
}

export function newHabit(start, kind = "check", name = "", goal = 1, unit = "", color = "green") {
  return {
    id: newId(),
    name,
    group: "",
    kind,
    color,
    unit,
    log: {},
    pauses: [],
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
  const next = {
    from,
    goal: plan.goal,
    days: [...plan.days],
    step: plan.step,
    anchor: plan.step === current.step ? current.anchor : from,
  };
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
    const ok =
      typeof value === "number" &&
      Number.isFinite(value) &&
      value >= 0 &&
      value <= MAX_VALUE &&
      (!yesNo(habit) || value === 0 || value === 1) &&
      (habit.kind !== "steps" || Number.isInteger(value));
    if (!ok) throw new Error(BAD_VALUE);
    entry = { skip: false, value, note };
  }
  // Days stay in calendar order, as the stored log keeps them.
  const log = Object.fromEntries(
    [...Object.entries(habit.log).filter(([day]) => day !== date), [date, entry]].sort(([a], [b]) => (a < b ? -1 : 1)),
  );
  return { ...habit, log };
}

const habitReminderId = (habit) => "habit-" + habit.id;

export function habitReminderTime(workspace, habit) {
  const pause = openPause(habit);
  if (pause && pause.time !== undefined) return pause.time;
  const reminder = workspace.reminders.find((r) => r.id === habitReminderId(habit));
  return reminder ? reminder.at.slice(11, 16) : "";
}

export function togglePause(habit, date, time) {
  const open = openPause(habit);
  if (open) {
    const pauses =
      open.from < date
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
    const repeat =
      plan.step > 1 || plan.days.length === 7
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
    : at >= 0
      ? habits.map((h, i) => (i === at ? habit : h))
      : [...habits, habit];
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

// --- The habits page's own rules ---

export const HABIT_COLOR_NAMES = {
  green: "Зелёный",
  cyan: "Голубой",
  lav: "Сиреневый",
  gold: "Оранжевый",
  pink: "Розовый",
  red: "Красный",
};

export const HABIT_EXAMPLES = [
  { kind: "check", name: "Зарядка", goal: 1, unit: "", color: "green" },
  { kind: "minutes", name: "Чтение", goal: 20, unit: "мин", color: "lav" },
  { kind: "steps", name: "Шаги", goal: 0, unit: "шагов", color: "cyan" },
  { kind: "count", name: "Вода", goal: 6, unit: "стаканов", color: "cyan" },
  { kind: "limit", name: "Кофе", goal: 2, unit: "чашки", color: "gold" },
  { kind: "avoid", name: "Без сладкого", goal: 1, unit: "", color: "pink" },
];

export const isYesNo = (kind) => kind === "check" || kind === "avoid";
// Only a count and a limit show the unit field, so only they must have a unit.
export const showsUnit = (kind) => kind === "count" || kind === "limit";
export const showsGoal = (kind) => !isYesNo(kind);

export const GOAL_LABELS = {
  limit: "Не больше за день",
  steps: "Цель в шагах · по желанию",
  minutes: "Минут в день",
  count: "Цель за день",
};

export function exampleTarget(example) {
  if (example.kind === "steps") return "Ручной ввод за день";
  return targetText({ kind: example.kind, unit: example.unit }, { goal: example.goal });
}

// The form of the settings dialog for a habit (or a new one) and its current reminder time.
export function habitForm(habit, time, today, example) {
  const source = example ?? habit;
  const plan = habit ? currentPlan(habit) : null;
  const kind = source?.kind ?? "check";
  return {
    name: source?.name ?? "",
    kind,
    group: habit?.group ?? "",
    color: source?.color ?? "green",
    goal: goalDefault(kind, habit, example),
    unit: unitDefault(kind, habit, example),
    schedule: plan && plan.step > 1 ? "interval" : plan && plan.days.length < 7 ? "weekly" : "daily",
    days: plan && plan.step === 1 ? [...plan.days] : [...ALL_DAYS],
    step: String(Math.max(2, plan?.step ?? 2)),
    start: habit ? habit.plans[0].from : today,
    remind: !!time,
    time: time || "19:00",
  };
}

function goalDefault(kind, habit, example) {
  if (example) return kind === "steps" && !example.goal ? "" : String(example.goal);
  if (habit && habit.kind === kind) {
    const goal = currentPlan(habit).goal;
    return kind === "steps" && !goal ? "" : String(goal);
  }
  return kind === "minutes" ? "20" : kind === "steps" ? "" : "1";
}

function unitDefault(kind, habit, example) {
  if (example) return example.unit;
  if (habit && habit.kind === kind) return habit.unit;
  return showsUnit(kind) ? "раз" : "";
}

// A kind change keeps the name and schedule and takes the goal and unit the new kind starts with.
export function withKind(form, kind, habit) {
  return { ...form, kind, goal: goalDefault(kind, habit), unit: unitDefault(kind, habit) };
}

// The first problem of the form, or "".
export function habitFormProblem(form, today) {
  if (!form.name.trim() || (showsUnit(form.kind) && !form.unit.trim()))
    return "Заполните название и единицу измерения.";
  if (form.schedule === "weekly" && !form.days.length) return "Выберите хотя бы один день.";
  if (showsGoal(form.kind)) {
    const text = String(form.goal).trim().replace(",", ".");
    const min = form.kind === "limit" || form.kind === "steps" ? 0 : 0.01;
    const goal = Number(text);
    if ((text || form.kind !== "steps") && (!text || !Number.isFinite(goal) || goal < min || goal > MAX_VALUE))
      return "Проверьте цель.";
  }
  if (form.schedule === "interval") {
    const step = Number(form.step);
    if (!Number.isInteger(step) || step < 2 || step > 365) return "Интервал — от 2 до 365 дней.";
  }
  if (form.start < "1900-01-01" || form.start > today) return "Проверьте дату начала.";
  return "";
}

// The habit the saved form makes; the settings dialog checks the form first.
function habitFromForm(habit, form, today) {
  const goal = isYesNo(form.kind)
    ? 1
    : String(form.goal).trim()
      ? Number(String(form.goal).trim().replace(",", "."))
      : 0;
  const step = form.schedule === "interval" ? Number(form.step) : 1;
  const days = form.schedule === "weekly" ? [...form.days].sort((a, b) => a - b) : [...ALL_DAYS];
  const from = habit ? habit.plans[0].from : form.start;
  const base = habit ?? newHabit(from, form.kind);
  const unit = isYesNo(form.kind) ? "" : form.unit.trim();
  const fields = {
    ...base,
    name: form.name.trim(),
    group: form.group.trim(),
    kind: form.kind,
    color: form.color,
    unit,
  };
  const plan = { from, goal, days, step, anchor: from };
  if (habit && Object.keys(habit.log).length) return changePlan(fields, plan, today);
  return { ...fields, plans: [plan] };
}

// The text of a mark: "Пропуск", "Нет данных", the yes/no words, or the value and unit.
export function markText(habit, mark) {
  if (!mark) return "";
  if (mark.skip) return "Пропуск";
  if (mark.value === undefined || mark.value === null) return "Нет данных";
  if (habit.kind === "avoid") return mark.value ? "Удалось воздержаться" : "Не удалось воздержаться";
  if (habit.kind === "check") return mark.value ? "Выполнено" : "Не выполнено";
  return habitNumber(mark.value) + (habit.unit ? " " + habit.unit : "");
}

// What the quick mark does: yes/no kinds without a skip or a note toggle the day (done, then
// no mark); everything else opens the mark dialog.
export function quickMark(habit, date) {
  const mark = habit.log[date];
  if (!isYesNo(habit.kind) || mark?.skip || mark?.note) return { dialog: true };
  return { dialog: false, mark: mark?.value === 1 ? null : { value: 1, skip: false, note: "" } };
}

// The primary button of the mark dialog for the field's text.
export function markSubmit(habit, mark, text) {
  const empty = !String(text).trim();
  if (empty && mark && !isYesNo(habit.kind)) return { label: "Убрать данные", disabled: false, remove: true };
  return { label: "Сохранить", disabled: empty && (!mark || isYesNo(habit.kind)), remove: false };
}

export const streakText = (n) => pluralRu(n, ["день", "дня", "дней"]);

// The habits of the list: the chosen group, due on the day when "По плану" is on, and the search.
export function listedHabits(habits, { group = "", planned = false, query = "", day }) {
  const words = query.trim().toLowerCase();
  return habits.filter(
    (h) =>
      (!group || h.group === group) &&
      (!planned || isDue(h, day)) &&
      (!words || `${h.name} ${h.group}`.toLowerCase().includes(words)),
  );
}

export const habitGroups = (habits) =>
  [...new Set(habits.map((h) => h.group).filter(Boolean))].sort((a, b) => a.localeCompare(b, "ru"));

// Done and planned of a day among the listed habits (planned: due and not skipped).
export function daySummary(habits, day) {
  let planned = 0;
  let done = 0;
  for (const habit of habits) {
    const status = dayStatus(habit, day);
    if (status === "off" || status === "skip") continue;
    planned += 1;
    if (status === "done") done += 1;
  }
  return { planned, done, text: planned ? `Выполнено ${done} из ${planned}` : "Нет запланированных привычек" };
}

// The month calendar of the details: 35 days, or 42 when the month reaches the sixth week.
export function habitMonth(month) {
  const first = month.slice(0, 7) + "-01";
  const lead = weekdayOf(first);
  const start = shiftDay(first, -lead);
  const length = lead + daysInMonth(Number(first.slice(0, 4)), Number(first.slice(5, 7))) > 35 ? 42 : 35;
  return Array.from({ length }, (_, i) => shiftDay(start, i));
}

// The month's marks, newest first.
export const monthMarks = (habit, month) =>
  Object.entries(habit.log)
    .filter(([day]) => day.startsWith(month.slice(0, 7)))
    .sort(([a], [b]) => (a < b ? 1 : -1));

// Saves the settings form: the habit built from it, its reminder time (kept in an open pause
// too, so resuming plans it again). Throws the form's or the reminder's problem.
export function saveHabitForm(workspace, habit, form, today, now) {
  const problem = habitFormProblem(form, today);
  if (problem) throw new Error(problem);
  let next = habitFromForm(habit, form, today);
  const time = form.remind ? form.time : "";
  const pause = openPause(next);
  if (pause) next = { ...next, pauses: next.pauses.map((p) => (p === pause ? { ...p, time } : p)) };
  return { workspace: saveHabit(workspace, next, time, now), id: next.id };
}
