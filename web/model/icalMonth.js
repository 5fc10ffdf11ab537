// The meetings of one iCalendar feed for the month on display: the month grid's days (and the
// next three days from today), with repeating events expanded under a fixed budget.
import ICAL from "ical.js";
import { dayOf, monthGrid, shiftDay, timeOf } from "./dates.js";
import { repairZones, repeatWalk } from "./icalRepeat.js";

export const EXPANSION_BUDGET = 250000;
export const RECORD_LIMIT = 10000;
const HORIZON_MS = 72 * 3600 * 1000;

const clip = (text, n) => (text.length > n ? text.slice(0, n) : text);
const textOf = (component, name) => {
  const value = component.getFirstPropertyValue(name);
  return value == null ? "" : String(value);
};

// The days of interest of a month ("YYYY-MM"), sorted, with today and the two days after it.
export function monthDays(month, today = "") {
  const days = monthGrid(month + "-01");
  if (days.length === 0) throw new Error("bad month");
  if (today) {
    const set = new Set(days);
    for (let i = 0; i < 3; i += 1) set.add(shiftDay(today, i));
    set.delete("");
    return [...set].sort();
  }
  return days;
}

const localMidnight = (day) => {
  const [y, m, d] = day.split("-").map(Number);
  const date = new Date(2000, m - 1, d);
  date.setFullYear(y, m - 1, d);
  return date.getTime();
};

// Wall-clock fields read in a named zone, one formatter per zone for the request. A name that is
// no IANA zone ("Russian Standard Time") throws, and the request fails with it.
function zoneReader(cache) {
  return (tzid) => {
    let format = cache.get(tzid);
    if (!format) {
      format = new Intl.DateTimeFormat("en-US", {
        timeZone: tzid,
        hourCycle: "h23",
        year: "numeric",
        month: "2-digit",
        day: "2-digit",
        hour: "2-digit",
        minute: "2-digit",
        second: "2-digit",
      });
      cache.set(tzid, format);
    }
    return format;
  };
}

function wallClock(format, ms) {
  const parts = {};
  for (const p of format.formatToParts(new Date(ms))) parts[p.type] = p.value;
  return Date.UTC(
    Number(parts.year),
    Number(parts.month) - 1,
    Number(parts.day),
    Number(parts.hour),
    Number(parts.minute),
    Number(parts.second),
  );
}

function makeConverter(root, formatFor) {
  // A value's instant: as the library gives it, unless it is floating under a zone name the
  // feed does not define, which is then read in that named zone.
  return (time, tzid) => {
    if (time.isDate || !tzid || time.zone !== ICAL.Timezone.localTimezone || root.getTimeZoneByID(tzid))
      return time.toJSDate().getTime();
    const format = formatFor(tzid);
    const fields = Date.UTC(time.year, time.month - 1, time.day, time.hour, time.minute, time.second);
    let guess = fields;
    for (let i = 0; i < 3; i += 1) {
      const diff = fields - wallClock(format, guess);
      if (diff === 0) break;
      guess += diff;
    }
    return guess;
  };
}

const tzidOf = (component, name) => component.getFirstProperty(name)?.getParameter("tzid") ?? "";

// The meeting records of the feed text for the month, sorted by day, time and title. Throws on
// a text that is no calendar, an event without start, or a feed over the budget or limit.
export function expandMonth(text, month, today = "") {
  const jcal = ICAL.parse(String(text).trim());
  const root = new ICAL.Component(jcal);
  if (root.name !== "vcalendar" || !root.getFirstProperty("version")) throw new Error("not a calendar");
  repairZones(root);
  const days = monthDays(month, today);
  const rangeStart = days[0];
  const rangeEnd = days[days.length - 1];
  const horizon = localMidnight(rangeEnd) + HORIZON_MS;
  const rangeStartMs = localMidnight(rangeStart);
  const rangeEndMs = localMidnight(shiftDay(rangeEnd, 1));
  const convert = makeConverter(root, zoneReader(new Map()));

  const events = root
    .getAllSubcomponents("vevent")
    .map((component) => ({ component, event: new ICAL.Event(component, { exceptions: [] }) }));
  const moved = new Map();
  for (const { component, event } of events) {
    if (!component.hasProperty("recurrence-id")) continue;
    const key = event.uid ?? "";
    if (!moved.has(key)) moved.set(key, new Set());
    moved.get(key).add(convert(event.recurrenceId, tzidOf(component, "recurrence-id")));
  }

  const records = [];
  let steps = 0;
  const dayIndex = new Set(days);

  for (const { component, event } of events) {
    if (textOf(component, "status").toUpperCase() === "CANCELLED") continue;
    if (!component.hasProperty("dtstart")) throw new Error("event without start");
    const startZone = tzidOf(component, "dtstart");
    const endZone = tzidOf(component, "dtend") || startZone;
    let meeting = null;
    // Read only for events that make a record: most of a big feed lies outside the month.
    const fields = () => {
      const summary = textOf(component, "summary");
      meeting = {
        uid: clip(textOf(component, "uid") || summary || "event", 512),
        title: clip(summary || "Без названия", 512),
        place: clip(textOf(component, "location"), 500),
        description: clip(textOf(component, "description"), 3000),
      };
      return meeting;
    };
    const exceptions = event.isRecurrenceException() ? null : moved.get(event.uid ?? "");

    const occurrence = (startTime, endTime, startMs, zoneOfEnd = endZone) => {
      const start = startMs ?? convert(startTime, startZone);
      const end = convert(endTime, zoneOfEnd);
      if (!Number.isFinite(start) || !Number.isFinite(end)) throw new Error("bad moment");
      if (exceptions?.has(start)) return;
      if (Math.max(end - 1, start) < rangeStartMs || start >= rangeEndMs) return;
      const allDay = startTime.isDate;
      const firstDay = dayOf(start);
      const lastDay = dayOf(Math.max(end - 1, start));
      if (lastDay < rangeStart || firstDay > rangeEnd) return;
      for (
        let day = firstDay < rangeStart ? rangeStart : firstDay;
        day <= lastDay && day <= rangeEnd;
        day = shiftDay(day, 1)
      ) {
        if (!dayIndex.has(day)) continue;
        let endText = "";
        if (!allDay && end > start) endText = day < lastDay ? "24:00" : timeOf(end);
        records.push({
          ...(meeting ?? fields()),
          start,
          firstDay,
          day,
          time: allDay ? "" : day === firstDay ? timeOf(start) : "00:00",
          end: endText,
        });
        if (records.length > RECORD_LIMIT) throw new Error("too many records");
      }
    };

    if (!event.isRecurring() || event.isRecurrenceException()) {
      occurrence(event.startDate, event.endDate);
      continue;
    }
    // Walked from the first occurrence, one step of the budget for each occurrence.
    const spend = () => {
      steps += 1;
      if (steps > EXPANSION_BUDGET) throw new Error("expansion budget exceeded");
    };
    const next = repeatWalk(component, event.startDate, startZone, convert, spend);
    // The occurrence's own end: its start plus the event's length, on the wall clock, as the
    // library's occurrence details would give without an exception.
    const duration = event.duration;
    for (let item = next(); item && item.ms <= horizon; item = next()) {
      if (item.excluded) continue;
      const end = item.time.clone();
      end.addDuration(duration);
      occurrence(item.time, end, item.ms, item.zone === startZone ? endZone : item.zone);
    }
  }

  const collator = new Intl.Collator("ru");
  records.sort((a, b) =>
    a.day < b.day
      ? -1
      : a.day > b.day
        ? 1
        : a.time < b.time
          ? -1
          : a.time > b.time
            ? 1
            : collator.compare(a.title, b.title),
  );
  return records;
}

// The worker's answer to one request: the records, or null when anything failed.
export function answerRequest(request) {
  try {
    return expandMonth(request?.text ?? "", String(request?.month ?? ""), String(request?.today ?? ""));
  } catch {
    return null;
  }
}
