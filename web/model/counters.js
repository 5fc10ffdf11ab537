// Event counters: occurrences of repeating counters, value texts, progress, and the
// workspace reminders a counter owns ("counter/" + id + "/" + lead).
import { newId } from "./ids.js";
import { addDays, dayDiff, dayParts, minuteDate, monthDay, monthNumber, nowMinute, shiftDay } from "./dates.js";
import { longDate } from "./dateTexts.js";

export const COUNTER_UNITS = {
  days: "Дни",
  weeks: "Недели и дни",
  hours: "Часы",
  minutes: "Минуты",
  clock: "Дни и время",
};
export const COUNTER_REPEATS = { once: "Без повтора", month: "Ежемесячно", year: "Ежегодно" };
export const COUNTER_ICONS = {
  date: "Дата",
  gift: "Праздник",
  heart: "Любовь",
  plane: "Отпуск",
  game: "Игра",
  rocket: "Запуск",
  target: "Цель",
  mountain: "Путешествие",
  star: "Звезда",
  trophy: "Победа",
  book: "Учёба",
  music: "Музыка",
};
export const COUNTER_COLORS = ["#9c87ec", "#e9829d", "#4fba99", "#649de6", "#e79c50", "#c679d9"];

export function newCounter(now) {
  return {
    id: newId(),
    name: "",
    note: "",
    day: addDays(30, now),
    time: "",
    mode: "until",
    unit: "days",
    repeat: "once",
    start: addDays(0, now),
    pinned: false,
    icon: "date",
    color: COUNTER_COLORS[0],
  };
}

let grouping;
export function pluralRu(number, forms) {
  grouping ??= new Intl.NumberFormat("ru-RU");
  const n = Math.abs(Math.trunc(number));
  const form =
    n % 100 >= 11 && n % 100 <= 14
      ? forms[2]
      : n % 10 === 1
        ? forms[0]
        : n % 10 >= 2 && n % 10 <= 4
          ? forms[1]
          : forms[2];
  // Adding 0 turns -0 into 0, which would print as "-0".
  return `${grouping.format(number + 0)} ${form}`;
}

export const daysText = (n) => pluralRu(n, ["день", "дня", "дней"]);

export { longDate };

const stepOf = (counter) => (counter.repeat === "year" ? 12 : 1);

export function occurrence(counter, today) {
  if (counter.repeat === "once" || counter.day >= today) return { day: counter.day, previous: "" };
  const step = stepOf(counter);
  const start = dayParts(counter.day);
  let steps = Math.floor((monthNumber(dayParts(today)) - monthNumber(start)) / step);
  let day = monthDay(counter.day, steps * step, start.day);
  if (day < today) {
    steps += 1;
    day = monthDay(counter.day, steps * step, start.day);
  }
  return { day, previous: steps > 0 ? monthDay(counter.day, (steps - 1) * step, start.day) : "" };
}

function count(delta, unit) {
  return delta > 0 ? Math.ceil(delta / unit) : Math.floor(-delta / unit) + 0;
}

const pad2 = (n) => String(n).padStart(2, "0");

export function distanceText(unit, days, delta) {
  switch (unit) {
    case "clock": {
      const seconds = count(delta, 1000);
      const whole = Math.floor(seconds / 86400);
      const clock = [Math.floor(seconds / 3600) % 24, Math.floor(seconds / 60) % 60, seconds % 60].map(pad2).join(":");
      return (whole >= 1 ? `${whole} дн. ` : "") + clock;
    }
    case "hours":
      return pluralRu(count(delta, 3600000), ["час", "часа", "часов"]);
    case "minutes":
      return pluralRu(count(delta, 60000), ["минута", "минуты", "минут"]);
    default: {
      const abs = Math.abs(days);
      if (unit === "weeks" && abs >= 7) {
        const rest = abs % 7;
        return pluralRu(Math.floor(abs / 7), ["неделя", "недели", "недель"]) + (rest ? " " + daysText(rest) : "");
      }
      return daysText(abs);
    }
  }
}

const momentOf = (day, time) => minuteDate(`${day}T${time || "00:00"}`).getTime();

export function counterState(counter, now) {
  const at = new Date(now).getTime();
  const today = addDays(0, now);
  const { day, previous } = occurrence(counter, today);
  const target = counter.mode === "since" ? counter.day : day;
  const days = dayDiff(today, target);
  const targetMoment = momentOf(target, counter.time);
  const delta = targetMoment - at;
  const onDay = day === today;
  const celebrates = onDay && (!counter.time || momentOf(day, counter.time) <= at);
  const today0 =
    days === 0 && (counter.unit === "days" || counter.unit === "weeks" || (!counter.time && counter.mode === "until"));
  const value = today0 ? "Сегодня" : distanceText(counter.unit, days, delta);
  const distance = counter.unit === "days" || counter.unit === "weeks" ? days : delta;
  const heading = value === "Сегодня" ? "День события" : distance > 0 ? "Осталось" : "Прошло";
  let progress = null;
  const startPoint = previous || counter.start;
  if (counter.mode === "until" && startPoint && startPoint < target) {
    const startMoment = previous ? momentOf(previous, counter.time) : momentOf(counter.start, "");
    const ratio = ((at - startMoment) / (targetMoment - startMoment)) * 100;
    progress = Math.min(100, Math.max(0, ratio));
  }
  return { target, day, days, value, heading, progress, celebrates, onDay, delta };
}

const prefixOf = (counter) => `counter/${counter.id}/`;

export function counterOfReminder(workspace, id) {
  return (workspace.personal.counters ?? []).find((c) => id.startsWith(prefixOf(c))) ?? null;
}

// The lead of a counter reminder id, and whether it is a snoozed copy.
function leadOf(counter, id) {
  const rest = id.slice(prefixOf(counter).length);
  const cut = rest.indexOf("/");
  return {
    lead: Number(cut < 0 ? rest : rest.slice(0, cut)),
    snoozed: rest.includes("/later/"),
    base: prefixOf(counter) + (cut < 0 ? rest : rest.slice(0, cut)),
  };
}

export function counterReminderSettings(workspace, counter) {
  const own = workspace.reminders.filter((r) => r.id.startsWith(prefixOf(counter)) && !r.id.includes("/later/"));
  const onDay = own.find((r) => leadOf(counter, r.id).lead === 0);
  const other = own.find((r) => leadOf(counter, r.id).lead !== 0);
  return {
    day: !!onDay,
    lead: other ? leadOf(counter, other.id).lead : 0,
    time: (onDay ?? other)?.at.slice(11, 16) ?? "09:00",
  };
}

const reminderName = (counter, lead) => (lead === 0 ? "Событие" : "За " + daysText(lead)) + " · " + counter.name;

function buildReminder(counter, lead, time, now) {
  const today = addDays(0, now);
  let day = occurrence(counter, shiftDay(today, lead)).day;
  let at = `${shiftDay(day, -lead)}T${time}`;
  if (at <= nowMinute(now)) {
    if (counter.repeat === "once") {
      throw new Error(
        lead > 0
          ? "Время предварительного напоминания уже прошло. Выберите другой срок."
          : "Время напоминания уже прошло. Выберите другое время.",
      );
    }
    day = occurrence(counter, shiftDay(day, 1)).day;
    at = `${shiftDay(day, -lead)}T${time}`;
  }
  const reminder = { id: prefixOf(counter) + lead, name: reminderName(counter, lead), at };
  if (counter.repeat !== "once") {
    reminder.repeat = { kind: "counter", anchor: counter.day, months: stepOf(counter), lead };
  }
  return reminder;
}

export function saveCounter(workspace, counter, settings, now, remove = false) {
  const counters = workspace.personal.counters ?? [];
  const old = counters.find((c) => c.id === counter.id);
  const kept = old && sameFields(old, counter);
  const nextCounters = remove
    ? old
      ? counters.filter((c) => c.id !== counter.id)
      : counters
    : kept
      ? counters
      : old
        ? counters.map((c) => (c.id === counter.id ? counter : c))
        : [counter, ...counters];
  const prefix = prefixOf(counter);
  let reminders = workspace.reminders;
  if (remove) reminders = reminders.filter((r) => !r.id.startsWith(prefix));
  else if (settings) {
    const wanted = [...(settings.day ? [0] : []), ...(settings.lead > 0 ? [settings.lead] : [])];
    const regenerate =
      !old ||
      old.day !== counter.day ||
      old.repeat !== counter.repeat ||
      counterReminderSettings(workspace, old).time !== settings.time;
    if (regenerate) reminders = reminders.filter((r) => !r.id.startsWith(prefix));
    else {
      const ids = new Set(reminders.map((r) => r.id));
      reminders = reminders.flatMap((r) => {
        if (!r.id.startsWith(prefix)) return [r];
        const { lead, snoozed, base } = leadOf(counter, r.id);
        if (!wanted.includes(lead) && !(snoozed && !ids.has(base))) return [];
        const name = reminderName(counter, lead);
        return [r.name === name ? r : { ...r, name }];
      });
    }
    for (const lead of wanted) {
      if (!reminders.some((r) => r.id === prefix + lead))
        reminders = [...reminders, buildReminder(counter, lead, settings.time, now)];
    }
  }
  if (nextCounters === counters && sameItems(reminders, workspace.reminders)) return workspace;
  return {
    ...workspace,
    personal: nextCounters === counters ? workspace.personal : { ...workspace.personal, counters: nextCounters },
    reminders: sameItems(reminders, workspace.reminders) ? workspace.reminders : reminders,
  };
}

function sameFields(a, b) {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}

const sameItems = (a, b) => a === b || (a.length === b.length && a.every((item, i) => item === b[i]));

export const counterStyle = (counter) => ({ "--event": counter.color });

// --- The counters page's own rules ---

export const COUNTER_COLOR_NAMES = ["Сиреневый", "Розовый", "Зелёный", "Голубой", "Оранжевый", "Фиолетовый"];
export const COUNTER_FILTERS = ["Все", "Избранные", "Впереди", "Сегодня", "Прошедшие"];
export const COUNTER_SORTS = { date: "Ближайшие", name: "По названию", added: "Сначала новые" };
export const COUNTER_LEADS = [1, 2, 3, 7, 14];

// The six examples of the empty page; a count since starts 30 days ago without a progress start.
export function counterExamples(now) {
  const make = (icon, name, mode, repeat, color) => {
    const counter = { ...newCounter(now), icon, name, mode, repeat, color: COUNTER_COLORS[color - 1] };
    return mode === "since" ? { ...counter, day: addDays(-30, now), start: "" } : counter;
  };
  return [
    make("gift", "День рождения", "until", "year", 2),
    make("plane", "Отпуск", "until", "once", 4),
    make("heart", "Годовщина", "since", "year", 6),
    make("game", "Выход игры", "until", "once", 1),
    make("rocket", "Начало проекта", "since", "once", 3),
    make("star", "День зарплаты", "until", "month", 5),
  ];
}

export function counterFilter(index, counter, state) {
  switch (index) {
    case 1:
      return !!counter.pinned;
    case 2:
      return state.days > 0 || (state.onDay && !state.celebrates);
    case 3:
      return state.onDay;
    case 4:
      return state.days < 0;
    default:
      return true;
  }
}

const folded = (text) =>
  String(text ?? "")
    .toLowerCase()
    .replaceAll("ё", "е");

export function counterMatches(counter, state, query) {
  const words = folded(query).split(/\s+/).filter(Boolean);
  if (!words.length) return true;
  const text = folded([counter.name, counter.note, counter.day, longDate(state.target)].join(" "));
  return words.every((w) => text.includes(w));
}

let collator;
// Rows of {counter, state}: on the day first then the nearest, by name, or as stored.
export function sortCounters(rows, key) {
  if (key === "added") return rows;
  if (key === "name") {
    collator ??= new Intl.Collator("ru");
    return [...rows].sort((a, b) => collator.compare(a.counter.name, b.counter.name));
  }
  return [...rows].sort(
    (a, b) => Number(b.state.onDay) - Number(a.state.onDay) || Math.abs(a.state.delta) - Math.abs(b.state.delta),
  );
}

// Day or mode changed in the form: a count since cannot have a future day, and the progress
// start follows the day.
export function withCounterDay(counter, fields, today) {
  const next = { ...counter, ...fields };
  if (fields.mode === "since" && counter.mode !== "since" && next.day > today) next.day = today;
  if (next.mode === "since" || next.day <= today) next.start = "";
  else if (!(next.start && next.start < next.day)) next.start = today;
  return next;
}

export function counterFormProblem(counter, settings, now) {
  if (!counter.name.trim()) return "Укажите название.";
  if (counter.mode === "since" && momentOf(counter.day, counter.time) > new Date(now).getTime())
    return "Выберите прошедший момент или режим «До события».";
  if (counter.start && counter.start >= counter.day) return "Начало отсчёта должно быть раньше события.";
  if (settings && (settings.day || settings.lead > 0) && !/^\d\d:\d\d$/.test(settings.time))
    return "Укажите время уведомлений.";
  return "";
}

export const togglePinned = (counter) => ({ ...counter, pinned: !counter.pinned });

// The pinned widget's line: "Сегодня", or "Прошло " / "До события " and the value.
export function pinnedText(state) {
  if (state.value === "Сегодня") return "Сегодня";
  return (state.days < 0 || state.delta < 0 ? "Прошло " : "До события ") + state.value;
}

// The card's date line: the long date of the target with its time.
export const targetText = (counter, state) => longDate(state.target) + (counter.time ? " · " + counter.time : "");

// The card footer's alert text.
export function alertText(settings) {
  if (!settings.day && !settings.lead) return "";
  return (
    settings.time +
    (settings.lead ? " · за " + daysText(settings.lead) : "") +
    (settings.day ? " · в день события" : "")
  );
}

// The moment the pinned widget computes for: now on today, else the start of the shown day.
export const widgetMoment = (day, now) => (day === addDays(0, now) ? now : momentOf(day, ""));
