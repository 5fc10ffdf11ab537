// The draft of the stand-alone reminder editor: its start, first moment, recurrence and checks.
import { dayParts, isFutureMinute, nowMinute, shiftDay, weekdayOf } from "./dates.js";
import { postponeRecord } from "./due.js";
import { currentOccurrence, nextOccurrence } from "./recurrence.js";

export const REPEAT_MODES = {
  once: "Один раз",
  daily: "Каждый день",
  weekly: "Дни недели",
  monthly: "Ежемесячно",
  dates: "Даты",
};

// The editor's starting state for a reminder (or a new one at now + 10 minutes).
export function startDraft(reminder, seed, now) {
  let at;
  if (!reminder) at = postponeRecord(10, now).at;
  else {
    const nowText = nowMinute(now);
    at = currentOccurrence(reminder, nowText);
    if (at <= nowText && reminder.repeat) at = nextOccurrence(at, reminder.repeat) ?? at;
  }
  const rule = reminder?.repeat;
  const mode = rule && rule.kind !== "counter" && REPEAT_MODES[rule.kind] ? rule.kind : "once";
  const day = at.slice(0, 10);
  return {
    name: reminder?.name ?? seed?.name ?? "",
    day,
    time: at.slice(11, 16),
    mode,
    weekdays: rule?.days?.length ? [...rule.days] : [weekdayOf(day)],
    dates: rule?.dates ? rule.dates.filter((d) => d >= day).sort() : [],
    step: rule?.step ? String(rule.step) : "1",
    until: rule?.until ?? "",
    dayChosen: false,
  };
}

export function firstMoment(draft) {
  let day = draft.day;
  if (draft.mode === "dates") day = draft.dates[0] ?? "";
  else if (draft.mode === "weekly") {
    day = "";
    for (let k = 0; k < 7; k += 1) {
      const candidate = shiftDay(draft.day, k);
      if (draft.weekdays.includes(weekdayOf(candidate))) {
        day = candidate;
        break;
      }
    }
  }
  if (!day) return "";
  const [h, m] = draft.time.split(":");
  return day + "T" + h.padStart(2, "0") + ":" + m.padStart(2, "0");
}

export function draftRecurrence(draft, old, startDay) {
  const until = draft.until || null;
  switch (draft.mode) {
    case "daily":
      return { kind: "daily", step: Number(draft.step), until };
    case "weekly":
      return { kind: "weekly", days: [...draft.weekdays].sort((a, b) => a - b), until };
    case "monthly": {
      const anchor = old?.kind === "monthly" && draft.day === startDay ? old.anchor : dayParts(draft.day).day;
      return { kind: "monthly", anchor, until };
    }
    case "dates":
      return { kind: "dates", dates: [...draft.dates] };
    default:
      return undefined;
  }
}

export function draftProblem(draft, now) {
  const first = firstMoment(draft);
  if (first) {
    if (draft.mode === "daily" && !(/^\d+$/.test(draft.step) && Number(draft.step) >= 1 && Number(draft.step) <= 365))
      return "Интервал от 1 до 365 дней.";
    if (draft.until && draft.mode !== "dates" && draft.mode !== "once" && draft.until < first.slice(0, 10))
      return "Окончание раньше первого напоминания.";
    if (!isFutureMinute(first, now)) return "Выберите дату и время в будущем.";
    return "";
  }
  return draft.mode === "dates" ? "Отметьте нужные даты в календаре." : "Выберите хотя бы один день.";
}

// The next moments of the series from its first one.
export function previewMoments(first, rule, count = 3) {
  const list = [first];
  while (list.length < count) {
    const next = nextOccurrence(list[list.length - 1], rule);
    if (!next) break;
    list.push(next);
  }
  return list;
}
