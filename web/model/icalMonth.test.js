import { describe, expect, it } from "vitest";
import { answerRequest, expandMonth, monthDays, EXPANSION_BUDGET, RECORD_LIMIT } from "./icalMonth.js";

const feed = (...parts) =>
  ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//test//EN", ...parts.flat(Infinity), "END:VCALENDAR"].join("\r\n");
const vevent = (...lines) => ["BEGIN:VEVENT", ...lines, "END:VEVENT"];
// A local moment, as the test zone reads it.
const local = (y, mo, d, h = 0, mi = 0) => new Date(y, mo - 1, d, h, mi).getTime();
const brief = (r) => [r.day, r.time, r.end, r.title];

// A zone the feed defines itself, with its own daylight-saving rules.
const OWN_ZONE = [
  "BEGIN:VTIMEZONE",
  "TZID:Office Time",
  "BEGIN:STANDARD",
  "DTSTART:19701025T030000",
  "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
  "TZOFFSETFROM:+0200",
  "TZOFFSETTO:+0100",
  "END:STANDARD",
  "BEGIN:DAYLIGHT",
  "DTSTART:19700329T020000",
  "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU",
  "TZOFFSETFROM:+0100",
  "TZOFFSETTO:+0200",
  "END:DAYLIGHT",
  "END:VTIMEZONE",
];

describe("the days of a month", () => {
  it.each([
    ["2026-03", "", "2026-02-23", "2026-04-05", 42],
    ["2026-02", "", "2026-01-26", "2026-03-01", 35],
    ["2026-03", "2026-04-04", "2026-02-23", "2026-04-06", 43],
    ["2026-03", "2026-03-10", "2026-02-23", "2026-04-05", 42],
  ])("%s with today %j runs %s to %s", (month, today, first, last, count) => {
    const days = monthDays(month, today);
    expect([days[0], days.at(-1), days.length]).toEqual([first, last, count]);
  });
});

describe("expanding a feed for a month", () => {
  const cases = [
    [
      "an overnight event splits at midnight",
      vevent("UID:a", "SUMMARY:Ночная смена", "DTSTART:20260310T220000", "DTEND:20260311T020000"),
      [
        ["2026-03-10", "22:00", "24:00", "Ночная смена"],
        ["2026-03-11", "00:00", "02:00", "Ночная смена"],
      ],
    ],
    [
      "a timed event ending at its start has no end",
      vevent("UID:b", "SUMMARY:Звонок", "DTSTART:20260312T090000", "DTEND:20260312T090000"),
      [["2026-03-12", "09:00", "", "Звонок"]],
    ],
    [
      "an all-day event over three days makes one record a day, no times",
      vevent("UID:c", "SUMMARY:Отпуск", "DTSTART;VALUE=DATE:20260316", "DTEND;VALUE=DATE:20260319"),
      [
        ["2026-03-16", "", "", "Отпуск"],
        ["2026-03-17", "", "", "Отпуск"],
        ["2026-03-18", "", "", "Отпуск"],
      ],
    ],
    [
      "a cancelled event is absent, a missing summary is named",
      [
        vevent("UID:d", "STATUS:cancelled", "SUMMARY:Отменено", "DTSTART:20260312T100000"),
        vevent("UID:e", "DTSTART:20260312T110000"),
      ],
      [["2026-03-12", "11:00", "", "Без названия"]],
    ],
    [
      "a weekly event with a moved occurrence shows it once, at its new time",
      [
        vevent(
          "UID:w",
          "SUMMARY:Планёрка",
          "DTSTART:20260302T100000",
          "DTEND:20260302T110000",
          "RRULE:FREQ=WEEKLY;COUNT=3",
        ),
        vevent(
          "UID:w",
          "SUMMARY:Планёрка",
          "RECURRENCE-ID:20260309T100000",
          "DTSTART:20260310T150000",
          "DTEND:20260310T160000",
        ),
      ],
      [
        ["2026-03-02", "10:00", "11:00", "Планёрка"],
        ["2026-03-10", "15:00", "16:00", "Планёрка"],
        ["2026-03-16", "10:00", "11:00", "Планёрка"],
      ],
    ],
    [
      "RDATE adds and EXDATE removes occurrences",
      vevent(
        "UID:r",
        "SUMMARY:Йога",
        "DTSTART:20260303T080000",
        "RRULE:FREQ=WEEKLY;COUNT=3",
        "EXDATE:20260310T080000",
        "RDATE:20260312T080000",
      ),
      [
        ["2026-03-03", "08:00", "", "Йога"],
        ["2026-03-12", "08:00", "", "Йога"],
        ["2026-03-17", "08:00", "", "Йога"],
      ],
    ],
    [
      "a day sorts all-day first, then by time and Russian title",
      [
        vevent("UID:1", "SUMMARY:Яблоки", "DTSTART:20260305T090000"),
        vevent("UID:2", "SUMMARY:арбуз", "DTSTART:20260305T090000"),
        vevent("UID:3", "SUMMARY:Праздник", "DTSTART;VALUE=DATE:20260305"),
      ],
      [
        ["2026-03-05", "", "", "Праздник"],
        ["2026-03-05", "09:00", "", "арбуз"],
        ["2026-03-05", "09:00", "", "Яблоки"],
      ],
    ],
  ];
  it.each(cases)("%s", (_name, events, expected) => {
    expect(expandMonth(feed(events), "2026-03").map(brief)).toEqual(expected);
  });

  it("keeps the record fields of a meeting", () => {
    const [r] = expandMonth(
      feed(
        vevent(
          "UID:x",
          "SUMMARY:Обзор",
          "LOCATION:Переговорная",
          "DESCRIPTION:Ссылка https://teams.microsoft.com/l/meetup-join/1",
          "DTSTART:20260311T140000Z",
          "DTEND:20260311T143000Z",
        ),
      ),
      "2026-03",
    );
    expect(r).toMatchObject({
      uid: "x",
      title: "Обзор",
      place: "Переговорная",
      description: "Ссылка https://teams.microsoft.com/l/meetup-join/1",
      start: Date.UTC(2026, 2, 11, 14),
      firstDay: r.day,
    });
  });

  it("a daily event forever stops three days after the grid, and today's next days count", () => {
    const text = feed(vevent("UID:f", "SUMMARY:Зарядка", "DTSTART:20200101T070000", "RRULE:FREQ=DAILY"));
    const days = expandMonth(text, "2026-03").map((r) => r.day);
    expect([days[0], days.at(-1), days.length]).toEqual(["2026-02-23", "2026-04-05", 42]);
    expect(expandMonth(text, "2026-03", "2026-04-05").at(-1).day).toBe("2026-04-07");
  });

  it("a multi-day event is cut to the days of interest", () => {
    const text = feed(
      vevent("UID:g", "SUMMARY:Конференция", "DTSTART;VALUE=DATE:20260201", "DTEND;VALUE=DATE:20260501"),
    );
    const records = expandMonth(text, "2026-03");
    expect([records.length, records[0].day, records[0].firstDay]).toEqual([42, "2026-02-23", "2026-02-01"]);
  });
});

describe("zones and daylight saving inside the month", () => {
  // Berlin and the feed's own zone move their clocks on 29 March 2026; 09:00 there is 08:00 UTC
  // before and 07:00 UTC after, whichever zone the program runs in.
  const utc = (d, h) => Date.UTC(2026, 2, d, h);
  it.each([
    ["an IANA name the feed does not define", "TZID=Europe/Berlin", []],
    ["a zone the feed defines", "TZID=Office Time", OWN_ZONE],
  ])("%s keeps 09:00 wall-clock across the change", (_name, param, zone) => {
    const text = feed(
      zone,
      vevent(
        "UID:z",
        "SUMMARY:Стендап",
        `DTSTART;${param}:20260326T090000`,
        `DTEND;${param}:20260326T093000`,
        "RRULE:FREQ=DAILY;COUNT=6",
      ),
    );
    expect(expandMonth(text, "2026-03").map((r) => r.start)).toEqual([
      utc(26, 8),
      utc(27, 8),
      utc(28, 8),
      utc(29, 7),
      utc(30, 7),
      utc(31, 7),
    ]);
  });

  it("a floating daily event stays at 09:00 local time through the local change", () => {
    const text = feed(vevent("UID:l", "SUMMARY:Кофе", "DTSTART:20260327T090000", "RRULE:FREQ=DAILY;COUNT=4"));
    const records = expandMonth(text, "2026-03");
    expect(records.map((r) => [r.day, r.time])).toEqual([
      ["2026-03-27", "09:00"],
      ["2026-03-28", "09:00"],
      ["2026-03-29", "09:00"],
      ["2026-03-30", "09:00"],
    ]);
    expect(records.map((r) => r.start)).toEqual([27, 28, 29, 30].map((d) => local(2026, 3, d, 9)));
  });

  it("an overnight event across the change ends at its wall-clock time", () => {
    const text = feed(
      vevent(
        "UID:n",
        "SUMMARY:Дежурство",
        "DTSTART;TZID=Europe/Berlin:20260328T200000",
        "DTEND;TZID=Europe/Berlin:20260329T060000",
      ),
    );
    const [first, second] = expandMonth(text, "2026-03");
    expect(first.start).toBe(Date.UTC(2026, 2, 28, 19));
    expect([first.end, second.time]).toEqual(["24:00", "00:00"]);
    expect(second.end).toBe(new Date(Date.UTC(2026, 2, 29, 4)).toTimeString().slice(0, 5));
  });

  it("a zone name the feed does not define is read as an IANA zone", () => {
    const text = feed(
      vevent("UID:k", "SUMMARY:Обед", "DTSTART;TZID=Europe/Moscow:20260312T130000"),
      vevent("UID:t", "SUMMARY:Обзор", "DTSTART;TZID=America/New_York:20260312T090000"),
      vevent("UID:u", "SUMMARY:Звонок", "DTSTART:20260312T150000Z"),
    );
    const records = answerRequest({ text, month: "2026-03", today: "" });
    expect(records.map((r) => [r.title, r.start])).toEqual(
      expect.arrayContaining([
        ["Обед", Date.UTC(2026, 2, 12, 10)],
        ["Обзор", Date.UTC(2026, 2, 12, 13)],
        ["Звонок", Date.UTC(2026, 2, 12, 15)],
      ]),
    );
  });
});

// A floating daily series at noon whose walk over the month "2026-03" takes `steps` steps: every
// noon up to the expansion limit (three days after the grid's last day, 2026-04-05), then the
// first one past it.
const dailyWalk = (steps) => {
  const first = new Date(Date.UTC(2026, 3, 7) - (steps - 2) * 86400000);
  const day = first.toISOString().slice(0, 10).replace(/-/g, "");
  return feed(vevent("UID:d", "SUMMARY:Каждый день", `DTSTART:${day}T120000`, "RRULE:FREQ=DAILY"));
};

// Walking the whole step budget takes seconds on a loaded machine: those cases get two minutes.
describe("requests that fail", () => {
  const many = (n) =>
    Array.from({ length: n }, (_, i) => vevent(`UID:s${i}`, "SUMMARY:Событие", "DTSTART:20260310T100000"));
  it.each([
    ["a text without the calendar header", "BEGIN:VEVENT\r\nDTSTART:20260310T100000\r\nEND:VEVENT"],
    ["a calendar without version", "BEGIN:VCALENDAR\r\nEND:VCALENDAR"],
    ["an event without start", feed(vevent("UID:a", "SUMMARY:Без начала"))],
    ["no text at all", ""],
    ["more records than the limit", feed(many(RECORD_LIMIT + 1))],
    [
      "more expansion steps than the budget",
      feed(vevent("UID:b", "DTSTART:19000101T000000", "RRULE:FREQ=MINUTELY;INTERVAL=10")),
    ],
    ["a bad month", feed(many(1)), "2026-13"],
    [
      "a daily series since 1300, walked from its start",
      feed(vevent("UID:c", "DTSTART:13000101T090000", "RRULE:FREQ=DAILY")),
    ],
    ["a walk one step over the budget", dailyWalk(EXPANSION_BUDGET + 1)],
    [
      "a start under a zone name that is no IANA zone",
      feed(vevent("UID:m", "DTSTART;TZID=Russian Standard Time:20260312T100000")),
    ],
    [
      "an excluded start under such a name",
      feed(vevent("UID:m", "DTSTART:20260312T100000Z", "RRULE:FREQ=DAILY", "EXDATE;TZID=Moscow Time:20260313T130000")),
    ],
    [
      "a moved occurrence under such a name",
      feed(
        vevent("UID:m", "DTSTART:20260312T100000Z", "RRULE:FREQ=DAILY"),
        vevent("UID:m", "RECURRENCE-ID;TZID=Moscow Time:20260313T130000", "DTSTART:20260313T120000Z"),
      ),
    ],
  ])(
    "%s replies null",
    (_name, text, month = "2026-03") => {
      expect(answerRequest({ text, month, today: "" })).toBeNull();
    },
    120000,
  );

  it("the limits themselves still pass", () => {
    expect(answerRequest({ text: feed(many(RECORD_LIMIT)), month: "2026-03", today: "" })).toHaveLength(RECORD_LIMIT);
    // Hourly steps from far back: under the budget, every step counted once.
    const start =
      new Date(Date.UTC(2026, 3, 9) - (EXPANSION_BUDGET - 200) * 3600 * 1000)
        .toISOString()
        .replace(/[-:]/g, "")
        .slice(0, 15) + "Z";
    const records = answerRequest({
      text: feed(vevent("UID:h", `DTSTART:${start}`, "RRULE:FREQ=HOURLY")),
      month: "2026-03",
      today: "",
    });
    expect(records.length).toBeGreaterThan(1000);
    // The walk of exactly the budget: every noon of the grid, none after its last day.
    const walked = answerRequest({ text: dailyWalk(EXPANSION_BUDGET), month: "2026-03", today: "" });
    expect(walked.map((r) => r.day)).toEqual(monthDays("2026-03"));
    expect(walked.every((r) => r.time === "12:00")).toBe(true);
  }, 120000);
});
