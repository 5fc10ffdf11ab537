// Feeds on which ical.js alone goes wrong, each held against fixed instants and, where it can
// read them, against an independent engine (Debian's python3-recurring-ical-events).
import { execFileSync } from "node:child_process";
import { describe, expect, it } from "vitest";
import { shiftDay } from "./dates.js";
import { expandMonth, monthDays } from "./icalMonth.js";

const feed = (...parts) =>
  ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//EN", ...parts.flat(Infinity), "END:VCALENDAR"].join("\r\n");
const vevent = (...lines) => ["BEGIN:VEVENT", ...lines, "END:VEVENT"];
const at = (month, day, hour, minute = 0) => new Date(Date.UTC(2026, month - 1, day, hour, minute)).toISOString();
// Every record's start: none of these events lasts past its day, so a start shown twice is a fault.
const starts = (text, month) =>
  expandMonth(text, month)
    .map((r) => r.start)
    .sort((a, b) => a - b)
    .map((ms) => new Date(ms).toISOString());

// A zone as some servers write it: each part's onsets by DTSTART and RDATE, none by rule.
// Central European rules: +01:00 in winter, +02:00 from the end of March.
const LISTED_ZONE = [
  "BEGIN:VTIMEZONE",
  "TZID:W. Europe Listed",
  "BEGIN:STANDARD",
  "DTSTART:20251026T030000",
  "RDATE:20261025T030000",
  "TZOFFSETFROM:+0200",
  "TZOFFSETTO:+0100",
  "END:STANDARD",
  "BEGIN:DAYLIGHT",
  "DTSTART:20260329T020000",
  "RDATE:20270328T020000",
  "TZOFFSETFROM:+0100",
  "TZOFFSETTO:+0200",
  "END:DAYLIGHT",
  "END:VTIMEZONE",
];
const listed = (stamp) => `;TZID=W. Europe Listed:${stamp}`;
// The same onsets as others write them: all on one RDATE line, DTSTART repeated first.
const ONE_LINE_ZONE = [
  "BEGIN:VTIMEZONE",
  "TZID:W. Europe One Line",
  "BEGIN:STANDARD",
  "DTSTART:20251026T030000",
  "RDATE:20251026T030000,20261025T030000",
  "TZOFFSETFROM:+0200",
  "TZOFFSETTO:+0100",
  "END:STANDARD",
  "BEGIN:DAYLIGHT",
  "DTSTART:20260329T020000",
  "RDATE:20260329T020000,20270328T020000",
  "TZOFFSETFROM:+0100",
  "TZOFFSETTO:+0200",
  "END:DAYLIGHT",
  "END:VTIMEZONE",
];

// [name, month, feed text, the starts of the month grid, whether the other engine agrees]
const CASES = [
  [
    "a zone given by RDATE, in a covered winter month and across its spring change",
    "2026-03",
    feed(
      LISTED_ZONE,
      vevent(
        "UID:z",
        "SUMMARY:Стендап",
        "DTSTART" + listed("20260326T090000"),
        "DTEND" + listed("20260326T093000"),
        "RRULE:FREQ=DAILY;COUNT=6",
      ),
      vevent("UID:y", "SUMMARY:Обед", "DTSTART" + listed("20260310T130000")),
    ),
    [at(3, 10, 12), at(3, 26, 8), at(3, 27, 8), at(3, 28, 8), at(3, 29, 7), at(3, 30, 7), at(3, 31, 7)],
    true,
  ],
  [
    "a zone given by RDATE, in summer, with a series begun a year before",
    "2026-07",
    feed(
      LISTED_ZONE,
      vevent("UID:s", "SUMMARY:Лето", "DTSTART" + listed("20260710T090000")),
      vevent("UID:o", "SUMMARY:Годовщина", "DTSTART" + listed("20250710T100000"), "RRULE:FREQ=YEARLY;COUNT=2"),
    ),
    [at(7, 10, 7), at(7, 10, 8)],
    true,
  ],
  [
    "a zone given by RDATE, after a change listed second on its line",
    "2026-11",
    feed(ONE_LINE_ZONE, vevent("UID:n", "SUMMARY:Осень", "DTSTART;TZID=W. Europe One Line:20261110T090000")),
    [at(11, 10, 8)],
    true,
  ],
  // Before the first onset the offset is the one that onset changes from (its TZOFFSETFROM, by
  // that property's meaning); the other engine takes the one it changes to.
  [
    "a zone given by RDATE, before its first onset",
    "2025-09",
    feed(LISTED_ZONE, vevent("UID:b", "SUMMARY:Раньше", "DTSTART" + listed("20250910T090000"))),
    [new Date(Date.UTC(2025, 8, 10, 7)).toISOString()],
    false,
  ],
  [
    "RDATE without RRULE keeps DTSTART",
    "2026-03",
    feed(vevent("UID:r", "DTSTART:20260303T080000Z", "RDATE:20260305T080000Z,20260307T080000Z")),
    [at(3, 3, 8), at(3, 5, 8), at(3, 7, 8)],
    true,
  ],
  [
    "the same RRULE twice gives each occurrence once",
    "2026-03",
    feed(vevent("UID:t", "DTSTART:20260303T080000Z", "RRULE:FREQ=WEEKLY;COUNT=3", "RRULE:FREQ=WEEKLY;COUNT=3")),
    [at(3, 3, 8), at(3, 10, 8), at(3, 17, 8)],
    true,
  ],
  [
    "an RDATE on a rule's occurrence is one occurrence",
    "2026-03",
    feed(vevent("UID:u", "DTSTART:20260303T080000Z", "RRULE:FREQ=DAILY;COUNT=3", "RDATE:20260304T080000Z")),
    [at(3, 3, 8), at(3, 4, 8), at(3, 5, 8)],
    true,
  ],
  [
    "two RRULEs go on after the first one ends",
    "2026-03",
    feed(vevent("UID:v", "DTSTART:20260302T080000Z", "RRULE:FREQ=WEEKLY;COUNT=2", "RRULE:FREQ=DAILY;COUNT=10")),
    Array.from({ length: 10 }, (_, i) => at(3, 2 + i, 8)),
    false,
  ],
  [
    "UNTIL before DTSTART leaves DTSTART",
    "2026-03",
    feed(vevent("UID:w", "DTSTART:20260303T080000Z", "RRULE:FREQ=DAILY;UNTIL=20260301T000000Z")),
    [at(3, 3, 8)],
    false,
  ],
  [
    "a negative COUNT leaves DTSTART",
    "2026-03",
    feed(vevent("UID:x", "DTSTART:20260303T080000Z", "RRULE:FREQ=DAILY;COUNT=-1")),
    [at(3, 3, 8)],
    true,
  ],
  [
    "COUNT=0 leaves DTSTART instead of repeating forever",
    "2026-03",
    feed(vevent("UID:x0", "DTSTART:20260303T080000Z", "RRULE:FREQ=DAILY;COUNT=0")),
    [at(3, 3, 8)],
    true,
  ],
  [
    "an EXDATE in a zone the feed does not define removes the UTC occurrence",
    "2026-03",
    feed(
      vevent(
        "UID:e",
        "DTSTART:20260303T070000Z",
        "RRULE:FREQ=DAILY;COUNT=3",
        "EXDATE;TZID=Europe/Moscow:20260304T100000",
      ),
    ),
    [at(3, 3, 7), at(3, 5, 7)],
    true,
  ],
  [
    "an EXDATE in one undefined zone removes a start in another",
    "2026-03",
    feed(
      vevent(
        "UID:f",
        "DTSTART;TZID=Europe/Berlin:20260303T080000",
        "RRULE:FREQ=DAILY;COUNT=3",
        "EXDATE;TZID=Europe/Moscow:20260304T100000",
      ),
    ),
    [at(3, 3, 7), at(3, 5, 7)],
    true,
  ],
  [
    "an EXDATE in UTC removes a start in the feed's own zone",
    "2026-03",
    feed(
      LISTED_ZONE,
      vevent("UID:g", "DTSTART" + listed("20260303T090000"), "RRULE:FREQ=DAILY;COUNT=3", "EXDATE:20260304T080000Z"),
    ),
    [at(3, 3, 8), at(3, 5, 8)],
    true,
  ],
  // As ical.js has it; the other engine ignores a DATE among date-time starts.
  [
    "an EXDATE written as a DATE removes that day's start",
    "2026-03",
    feed(vevent("UID:d", "DTSTART:20260303T080000Z", "RRULE:FREQ=DAILY;COUNT=3", "EXDATE;VALUE=DATE:20260304")),
    [at(3, 3, 8), at(3, 5, 8)],
    false,
  ],
  [
    "a RECURRENCE-ID in a zone the feed does not define moves the UTC occurrence",
    "2026-03",
    feed(
      vevent("UID:h", "SUMMARY:Серия", "DTSTART:20260303T070000Z", "RRULE:FREQ=DAILY;COUNT=3"),
      vevent(
        "UID:h",
        "SUMMARY:Перенос",
        "RECURRENCE-ID;TZID=Europe/Moscow:20260304T100000",
        "DTSTART:20260304T150000Z",
      ),
    ),
    [at(3, 3, 7), at(3, 4, 15), at(3, 5, 7)],
    true,
  ],
  [
    "a RECURRENCE-ID in UTC moves an occurrence in the feed's own zone",
    "2026-03",
    feed(
      LISTED_ZONE,
      vevent("UID:i", "SUMMARY:Серия", "DTSTART" + listed("20260303T090000"), "RRULE:FREQ=DAILY;COUNT=3"),
      vevent("UID:i", "SUMMARY:Перенос", "RECURRENCE-ID:20260304T080000Z", "DTSTART:20260304T150000Z"),
    ),
    [at(3, 3, 8), at(3, 4, 15), at(3, 5, 8)],
    true,
  ],
];

describe("feeds ical.js alone reads wrong", () => {
  it.each(CASES)("%s", (_name, month, text, expected) => {
    expect(starts(text, month)).toEqual(expected);
  });
});

// The other engine reads each feed for the same month grid and prints the UTC starts.
const OTHER_ENGINE = `
import datetime, json, sys
import icalendar, recurring_ical_events
out = []
for case in json.load(sys.stdin):
    calendar = icalendar.Calendar.from_ical(case["text"])
    found = []
    for event in recurring_ical_events.of(calendar).between(tuple(case["from"]), tuple(case["to"])):
        found.append(event["DTSTART"].dt.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z"))
    out.append(sorted(found))
print(json.dumps(out))
`;

describe("an independent engine reads the same starts", () => {
  const triple = (day) => day.split("-").map(Number);
  const grid = (month) => {
    const days = monthDays(month);
    return { from: triple(days[0]), to: triple(shiftDay(days.at(-1), 1)) };
  };
  const agreed = CASES.filter((c) => c[4]);
  it("python3-recurring-ical-events agrees on every case it can read", () => {
    const input = JSON.stringify(agreed.map(([, month, text]) => ({ text, ...grid(month) })));
    const answers = JSON.parse(execFileSync("/usr/bin/python3", ["-c", OTHER_ENGINE], { input, encoding: "utf8" }));
    expect(Object.fromEntries(agreed.map((c, i) => [c[0], answers[i]]))).toEqual(
      Object.fromEntries(agreed.map((c) => [c[0], c[3]])),
    );
  }, 60000);
});
