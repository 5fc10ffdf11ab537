// The recurrence of a workspace reminder: next and current occurrence, postponing, names.
import { newId } from "./ids.js";
import { dayDiff, dayParts, isDay, monthDay, monthNumber, shiftDay, weekdayOf } from "./dates.js";
import { WEEKDAY_SHORT } from "./dateTexts.js";

// The k-th date of a counter series: the anchor's month + k × months, on the anchor's day.
function counterDate(rule, k) {
  return monthDay(rule.anchor, k * rule.months);
}

function counterIndex(rule, day) {
  const r = dayParts(shiftDay(day, rule.lead));
  const a = dayParts(rule.anchor);
  if (!r || !a || !(rule.months > 0)) return null;
  return { r: shiftDay(day, rule.lead), k: Math.floor((monthNumber(r) - monthNumber(a)) / rule.months) };
}

// First counter occurrence after the day (forward) or the last not after it (backward).
function counterSearch(rule, day, forward) {
  const found = counterIndex(rule, day);
  if (!found) return "";
  let { k } = found;
  const date = counterDate(rule, k);
  if (forward && date && date <= found.r) k += 1;
  if (!forward && date && date > found.r) k -= 1;
  const chosen = counterDate(rule, k);
  return chosen ? shiftDay(chosen, -rule.lead) : "";
}

function nextDay(day, rule) {
  switch (rule.kind) {
    case "daily":
      return shiftDay(day, rule.step);
    case "weekly":
      for (let k = 1; k <= 7; k += 1) {
        const candidate = shiftDay(day, k);
        if (rule.days.includes(weekdayOf(candidate))) return candidate;
      }
      return "";
    case "monthly":
      return monthDay(day, 1, rule.anchor);
    case "counter":
      return counterSearch(rule, day, true);
    case "dates":
      return rule.dates.find((d) => d > day) ?? "";
    default:
      return "";
  }
}

export function nextOccurrence(minute, rule) {
  if (!rule || typeof minute !== "string") return null;
  const day = minute.slice(0, 10);
  const next = nextDay(day, rule);
  if (!next || next.length !== 10 || !isDay(next) || next <= day) return null;
  if (rule.until && next > rule.until) return null;
  return next + minute.slice(10);
}

function currentDay(rule, start, limit) {
  switch (rule.kind) {
    case "daily": {
      const v = dayDiff(start, limit);
      return rule.step > 0 && v > 0 ? shiftDay(start, v - (v % rule.step)) : start;
    }
    case "weekly":
      for (let back = 0; back <= 6; back += 1) {
        const candidate = shiftDay(limit, -back);
        if (rule.days.includes(weekdayOf(candidate))) return candidate;
      }
      return start;
    case "monthly": {
      const here = monthDay(limit, 0, rule.anchor);
      return here > limit ? monthDay(limit, -1, rule.anchor) : here;
    }
    case "counter":
      return counterSearch(rule, limit, false);
    case "dates":
      return [...rule.dates].reverse().find((d) => d <= limit) ?? start;
    default:
      return start;
  }
}

// The latest moment of the series not after now; the stored moment while it is ahead.
export function currentOccurrence(reminder, now) {
  const rule = reminder.repeat;
  if (!rule || reminder.at > now) return reminder.at;
  const start = reminder.at.slice(0, 10);
  const time = reminder.at.slice(11);
  let limit = now.slice(11) < time ? shiftDay(now.slice(0, 10), -1) : now.slice(0, 10);
  if (rule.until && rule.until < limit) limit = rule.until;
  const day = currentDay(rule, start, limit);
  // No occurrence of a series lies before its first moment.
  return !day || day < start ? reminder.at : `${day}T${time}`;
}

export function advanceReminder(reminders, id, fired, postponed) {
  const reminder = reminders.find((r) => r.id === id);
  if (!reminder) return reminders;
  const next = reminder.repeat ? nextOccurrence(fired, reminder.repeat) : null;
  const list = [];
  for (const r of reminders) {
    if (r !== reminder) list.push(r);
    else if (next) {
      const repeat =
        r.repeat.kind === "dates"
          ? { ...r.repeat, dates: r.repeat.dates.filter((d) => d >= next.slice(0, 10)) }
          : r.repeat;
      list.push({ ...r, at: next, repeat });
    }
  }
  if (postponed && postponed !== next) {
    const later = !id.includes("/later/") && (!!next || id.startsWith("counter/"));
    list.push({ id: later ? `${id}/later/${newId()}` : id, name: reminder.name, at: postponed });
  }
  return list;
}

export function recurrenceName(rule) {
  switch (rule.kind) {
    case "counter":
      return rule.months === 12 ? "Счётчик · Ежегодно" : "Счётчик · Ежемесячно";
    case "daily":
      return rule.step === 1 ? "Каждый день" : `Раз в ${rule.step} дн.`;
    case "weekly":
      return rule.days.length === 5 && [0, 1, 2, 3, 4].every((d, i) => rule.days[i] === d)
        ? "По будням"
        : rule.days.map((d) => WEEKDAY_SHORT[d]).join(", ");
    case "monthly":
      return `Ежемесячно · ${rule.anchor}-го`;
    case "dates":
      return "По выбранным датам";
    default:
      return "";
  }
}
