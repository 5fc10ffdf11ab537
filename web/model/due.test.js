import { describe, expect, test } from "vitest";
import { catchUpDue, postponeRecord, reminderAgenda, repeatDue, setDue, taskReminder, taskReminders } from "./due.js";
import { nowMinute } from "./dates.js";
import { at, board, deepFreeze, details, task, workspace } from "./testkit.js";

const repeat = (unit, step = 1, fields = {}) => ({ unit, step, anchor: 1, until: "", mode: "done", ...fields });

describe("repeatDue", () => {
  test.each([
    ["weekday from Friday", "2025-03-14", repeat("weekday"), 1, "2025-03-17"],
    ["weekday from Saturday", "2025-03-15", repeat("weekday"), 1, "2025-03-17"],
    ["weekday from Sunday", "2025-03-16", repeat("weekday"), 1, "2025-03-17"],
    ["weekday from Thursday", "2025-03-13", repeat("weekday"), 1, "2025-03-14"],
    ["five weekdays from Wednesday", "2025-03-12", repeat("weekday", 5), 1, "2025-03-19"],
    ["six weekdays from Friday", "2025-03-14", repeat("weekday"), 6, "2025-03-24"],
    ["two weekdays from Saturday", "2025-03-15", repeat("weekday", 2), 1, "2025-03-18"],
    ["monthly anchor 31 into February", "2025-01-31", repeat("month", 1, { anchor: 31 }), 1, "2025-02-28"],
    ["monthly anchor 31 into leap February", "2024-01-31", repeat("month", 1, { anchor: 31 }), 1, "2024-02-29"],
    ["monthly anchor 31 from February", "2025-02-28", repeat("month", 1, { anchor: 31 }), 1, "2025-03-31"],
    ["monthly anchor 31 into April", "2025-03-31", repeat("month", 1, { anchor: 31 }), 1, "2025-04-30"],
    ["monthly anchor 31, second", "2025-03-31", repeat("month", 1, { anchor: 31 }), 2, "2025-05-31"],
    ["yearly on 29 February", "2024-02-29", repeat("year", 1, { anchor: 29 }), 1, "2025-02-28"],
    ["every 2 weeks", "2025-03-14", repeat("week", 2), 1, "2025-03-28"],
    ["every 3 days, third", "2025-03-30", repeat("day", 3), 3, "2025-04-08"],
    ["until reached", "2025-03-14", repeat("day", 1, { until: "2025-03-15" }), 1, "2025-03-15"],
    ["until passed", "2025-03-14", repeat("day", 1, { until: "2025-03-15" }), 2, ""],
    ["step 0", "2025-03-14", repeat("day", 0), 1, ""],
    ["fractional step", "2025-03-14", repeat("day", 1.5), 1, ""],
    ["n below 1", "2025-03-14", repeat("day"), 0, ""],
    ["invalid day", "2025-02-30", repeat("day"), 1, ""],
    ["past year 9999", "9999-12-31", repeat("day"), 1, ""],
  ])("%s", (_, day, rule, n, expected) => expect(repeatDue(day, rule, n)).toBe(expected));
});

describe("catchUpDue", () => {
  test.each([
    ["done mode, due ahead: one step", "2025-03-20", repeat("week", 1, { mode: "done" }), "2025-03-14", "2025-03-27"],
    [
      "done mode, long overdue: first after today",
      "2025-01-01",
      repeat("week", 1, { mode: "done" }),
      "2025-03-14",
      "2025-03-19",
    ],
    ["done mode, due today", "2025-03-14", repeat("day", 1, { mode: "done" }), "2025-03-14", "2025-03-15"],
    [
      "calendar mode: last not after today",
      "2025-01-01",
      repeat("week", 1, { mode: "calendar" }),
      "2025-03-14",
      "2025-03-12",
    ],
    [
      "calendar mode, today an occurrence",
      "2025-03-07",
      repeat("week", 1, { mode: "calendar" }),
      "2025-03-14",
      "2025-03-14",
    ],
    ["calendar mode, nothing passed", "2025-03-10", repeat("week", 1, { mode: "calendar" }), "2025-03-14", ""],
    [
      "calendar mode, series ended",
      "2025-01-01",
      repeat("day", 1, { mode: "calendar", until: "2025-01-03" }),
      "2025-03-14",
      "2025-01-03",
    ],
    ["done mode, series ended", "2025-01-01", repeat("day", 1, { until: "2025-01-03" }), "2025-03-14", ""],
  ])("%s", (_, day, rule, today, expected) => expect(catchUpDue(day, rule, today)).toBe(expected));
});

describe("taskReminder", () => {
  test.each([
    ["no due day", "", "", 60, undefined, undefined],
    ["no reminder", "2025-03-14", "10:00", -1, undefined, undefined],
    ["at the due time", "2025-03-14", "10:00", 0, undefined, { minutes: 0, at: "2025-03-14T10:00" }],
    ["an hour before 09:00 without time", "2025-03-14", "", 60, undefined, { minutes: 60, at: "2025-03-14T08:00" }],
    [
      "a day before, across the clock change",
      "2025-03-31",
      "09:00",
      1440,
      undefined,
      { minutes: 1440, at: "2025-03-30T09:00" },
    ],
    ["a week before", "2025-03-14", "", 10080, undefined, { minutes: 10080, at: "2025-03-07T09:00" }],
    ["a free moment", "2025-03-14", "", -2, "2025-03-10T07:30", { minutes: -2, at: "2025-03-10T07:30" }],
  ])("%s", (_, due, time, offset, moment, expected) =>
    expect(taskReminder(due, time, offset, moment)).toEqual(expected),
  );

  // Clock-change days of Moscow's history and of Berlin; each zone reads its own expectations,
  // and every case must also hold in the other zone's run as a plain local day.
  const zone = process.env.TZ;
  test.each([
    // zone, due day, time, offset, expected at
    ["Europe/Berlin", "2025-03-30", "03:30", 60, "2025-03-30T01:30"],
    ["Europe/Berlin", "2025-03-30", "03:00", 30, "2025-03-30T01:30"],
    ["Europe/Berlin", "2025-03-30", "03:10", 15, "2025-03-30T01:55"],
    ["Europe/Berlin", "2025-03-30", "04:00", 120, "2025-03-30T01:00"],
    ["Europe/Berlin", "2025-03-30", "09:00", 1440, "2025-03-29T08:00"],
    ["Europe/Berlin", "2025-10-26", "04:00", 120, "2025-10-26T02:00"],
    ["Europe/Berlin", "2025-10-26", "02:30", 60, "2025-10-26T01:30"],
    ["Europe/Moscow", "2010-03-28", "03:30", 60, "2010-03-28T01:30"],
    ["Europe/Moscow", "2010-03-28", "03:05", 5, "2010-03-28T03:00"],
    ["Europe/Moscow", "2011-03-27", "03:15", 30, "2011-03-27T01:45"],
    ["Europe/Moscow", "2011-03-27", "09:00", 1440, "2011-03-26T08:00"],
    ["Europe/Moscow", "2014-10-26", "03:00", 120, "2014-10-26T01:00"],
    ["Europe/Moscow", "2010-10-31", "04:00", 120, "2010-10-31T02:00"],
  ])("in %s, %s %s minus %i minutes", (where, due, time, offset, expected) => {
    const reminder = taskReminder(due, time, offset);
    const dueMoment = new Date(`${due}T${time}`).getTime();
    if (where === zone) expect(reminder).toEqual({ minutes: offset, at: expected });
    // In either zone the reminder lies before the due moment, by the real minutes where
    // its text names one moment only.
    const moment = new Date(reminder.at).getTime();
    expect(moment).toBeLessThan(dueMoment);
    expect(dueMoment - moment).toBeLessThanOrEqual(offset * 60000 + 3600000);
  });

  test.each([
    ["Europe/Berlin", "2025-03-30"],
    ["Europe/Berlin", "2025-10-26"],
    ["Europe/Moscow", "2010-03-28"],
    ["Europe/Moscow", "2010-10-31"],
    ["Europe/Moscow", "2011-03-27"],
    ["Europe/Moscow", "2014-10-26"],
  ])("every reminder on %s's clock change of %s lies its real minutes before the due moment", (_, day) => {
    for (let minute = 0; minute < 24 * 60; minute += 5) {
      const time = `${String(Math.floor(minute / 60)).padStart(2, "0")}:${String(minute % 60).padStart(2, "0")}`;
      const dueMoment = new Date(`${day}T${time}`).getTime();
      for (const offset of [0, 5, 15, 30, 60, 120, 1440]) {
        const reminder = taskReminder(day, time, offset);
        // The text read back names the moment the offset before; in a repeated hour it
        // names the earlier instance and the later one an hour on must be the one.
        const named = new Date(reminder.at).getTime();
        const later = named + 3600000;
        const exact =
          dueMoment - named === offset * 60000 ||
          (nowMinute(new Date(later)) === reminder.at && dueMoment - later === offset * 60000);
        expect(exact, `${day}T${time} minus ${offset}: ${reminder.at}`).toBe(true);
      }
    }
  });

  test("postponeRecord is a free moment minutes from now", () => {
    expect(postponeRecord(15, at(2025, 3, 14, 23, 50))).toEqual({ minutes: -2, at: "2025-03-15T00:05" });
  });
});

describe("setDue", () => {
  const repeating = deepFreeze(
    task({
      due: "2025-03-10",
      details: details({
        time: "10:00",
        reminder: { minutes: 30, at: "2025-03-10T09:30" },
        repeat: repeat("month", 1, { anchor: 10 }),
      }),
    }),
  );

  test("clearing the due day of a repeating task removes repeat, reminder and time", () => {
    const next = setDue(repeating, "");
    expect(next.due).toBe("");
    expect(next.details.time).toBe("");
    expect(next.details.reminder).toBeUndefined();
    expect(next.details.repeat).toBeUndefined();
  });

  test("a new day recomputes the reminder and anchors the repeat", () => {
    const next = setDue(repeating, "2025-03-21");
    expect(next.details.reminder).toEqual({ minutes: 30, at: "2025-03-21T09:30" });
    expect(next.details.repeat).toEqual({ ...repeating.details.repeat, anchor: 21 });
  });

  test("a task without due day gets the default reminder before 09:00", () => {
    const next = setDue(deepFreeze(task()), "2025-03-21", 60);
    expect(next.due).toBe("2025-03-21");
    expect(next.details.reminder).toEqual({ minutes: 60, at: "2025-03-21T08:00" });
  });

  test("a dated task without reminder keeps having none", () => {
    const next = setDue(deepFreeze(task({ due: "2025-03-01" })), "2025-03-21", 60);
    expect(next.due).toBe("2025-03-21");
    expect(next.details).toBeUndefined();
  });

  test.each([
    [
      "a dated repeating task",
      task({ due: "2025-03-10", details: details({ repeat: repeat("month", 1, { anchor: 10 }) }) }),
      undefined,
    ],
    ["a dated task with a time", task({ due: "2025-03-10", details: details({ time: "10:00" }) }), undefined],
    [
      "an undated repeating task",
      task({ details: details({ repeat: repeat("week") }) }),
      { minutes: 60, at: "2025-03-21T08:00" },
    ],
    [
      "an undated task with a time",
      task({ details: details({ time: "10:00" }) }),
      { minutes: 60, at: "2025-03-21T09:00" },
    ],
  ])("the default reminder and %s", (_, t, expected) => {
    expect(setDue(deepFreeze(t), "2025-03-21", 60).details.reminder).toEqual(expected);
  });

  test("a free-moment reminder keeps its moment", () => {
    const free = deepFreeze(
      task({ due: "2025-03-10", details: details({ reminder: { minutes: -2, at: "2025-03-08T07:00" } }) }),
    );
    expect(setDue(free, "2025-03-12").details.reminder).toEqual({ minutes: -2, at: "2025-03-08T07:00" });
  });

  test.each([
    ["the same day with reminder", repeating, "2025-03-10"],
    ["clearing an undated task", task(), ""],
    ["the same day of a plain task", task({ due: "2025-03-01" }), "2025-03-01"],
  ])("%s changes nothing", (_, t, day) => {
    const frozen = deepFreeze(t);
    expect(setDue(frozen, day, 60)).toBe(frozen);
  });
});

describe("reminder lists", () => {
  const b = board({
    items: [
      task({
        id: "a",
        name: "Позвонить",
        due: "2025-03-14",
        details: details({ reminder: { minutes: 0, at: "2025-03-14T15:00" } }),
      }),
      task({
        id: "b",
        name: "Готово",
        col: 2,
        due: "2025-03-14",
        details: details({ reminder: { minutes: 0, at: "2025-03-14T08:00" } }),
      }),
      task({ id: "c", name: "Без срока", details: details({ reminder: { minutes: -2, at: "2025-03-14T07:00" } }) }),
    ],
  });
  const ws = deepFreeze(
    workspace([b], {
      reminders: [
        { id: "r1", name: "Ёлка", at: "2025-03-14T09:00" },
        { id: "r2", name: "Ежедневно", at: "2025-03-01T11:00", repeat: { kind: "daily", step: 1, until: null } },
      ],
    }),
  );

  test("taskReminders keeps unfinished dated tasks with a reminder", () => {
    expect(taskReminders(ws, null, at(2025, 3, 14)).map((row) => row.task.id)).toEqual(["a"]);
  });

  test("the agenda shows repeating reminders at their current occurrence, sorted by moment", () => {
    const agenda = reminderAgenda(ws, null, at(2025, 3, 14, 12));
    expect(agenda.map((e) => [e.id, e.at])).toEqual([
      ["r1", "2025-03-14T09:00"],
      ["r2", "2025-03-14T11:00"],
      [JSON.stringify(["b1", "a"]), "2025-03-14T15:00"],
    ]);
    expect(agenda[2].event.task.id).toBe("a");
  });

  test("the agenda matches names with е for ё", () => {
    expect(reminderAgenda(ws, { query: "елка" }, at(2025, 3, 14, 12)).map((e) => e.id)).toEqual(["r1"]);
  });
});
