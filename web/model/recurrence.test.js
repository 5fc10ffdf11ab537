import { describe, expect, test } from "vitest";
import { advanceReminder, currentOccurrence, nextOccurrence, recurrenceName } from "./recurrence.js";
import { deepFreeze } from "./testkit.js";

const daily = (step, until = null) => ({ kind: "daily", step, until });
const weekly = (days, until = null) => ({ kind: "weekly", days, until });
const monthly = (anchor, until = null) => ({ kind: "monthly", anchor, until });
const counter = (anchor, months, lead) => ({ kind: "counter", anchor, months, lead });
const dates = (...list) => ({ kind: "dates", dates: list });

describe("nextOccurrence", () => {
  test.each([
    ["daily every 3", "2024-01-01T09:00", daily(3), "2024-01-04T09:00"],
    ["daily past until", "2024-01-01T09:00", daily(3, "2024-01-03"), null],
    ["daily on until", "2024-01-01T09:00", daily(2, "2024-01-03"), "2024-01-03T09:00"],
    ["weekly Mon+Fri from Mon", "2024-01-01T09:00", weekly([0, 4]), "2024-01-05T09:00"],
    ["weekly Mon+Fri from Fri", "2024-01-05T09:00", weekly([0, 4]), "2024-01-08T09:00"],
    ["weekly no days", "2024-01-05T09:00", weekly([]), null],
    ["monthly 31 after January", "2024-01-31T08:00", monthly(31), "2024-02-29T08:00"],
    ["monthly 31 after February", "2024-02-29T08:00", monthly(31), "2024-03-31T08:00"],
    ["monthly 31 after April", "2025-04-30T08:00", monthly(31), "2025-05-31T08:00"],
    ["counter yearly, lead 7", "2024-03-08T09:00", counter("2024-03-15", 12, 7), "2025-03-08T09:00"],
    ["counter monthly mid-month", "2024-03-15T09:00", counter("2024-01-31", 1, 0), "2024-03-31T09:00"],
    ["counter monthly clamps to April", "2024-03-31T09:00", counter("2024-01-31", 1, 0), "2024-04-30T09:00"],
    ["counter yearly on 29 February", "2024-02-29T10:00", counter("2024-02-29", 12, 0), "2025-02-28T10:00"],
    ["dates next listed", "2024-05-01T12:00", dates("2024-05-01", "2024-06-10", "2024-07-01"), "2024-06-10T12:00"],
    ["dates after the last", "2024-07-01T12:00", dates("2024-05-01", "2024-07-01"), null],
    ["beyond year 9999", "9999-12-31T12:00", daily(1), null],
  ])("%s", (_, minute, rule, expected) => expect(nextOccurrence(minute, rule)).toBe(expected));
});

describe("currentOccurrence", () => {
  const r = (at, repeat) => ({ id: "r", name: "Р", at, repeat });
  test.each([
    ["no repeat", r("2024-01-01T09:00"), "2024-02-01T10:00", "2024-01-01T09:00"],
    ["still ahead", r("2024-03-01T09:00", daily(1)), "2024-02-01T10:00", "2024-03-01T09:00"],
    ["daily every 3 before the time of day", r("2024-01-01T09:00", daily(3)), "2024-01-08T08:00", "2024-01-07T09:00"],
    ["daily every 3 after the time of day", r("2024-01-01T09:00", daily(3)), "2024-01-10T09:00", "2024-01-10T09:00"],
    ["daily capped at until", r("2024-01-01T09:00", daily(1, "2024-01-05")), "2024-02-01T10:00", "2024-01-05T09:00"],
    ["weekly Mon+Fri asked Wednesday", r("2024-01-01T09:00", weekly([0, 4])), "2024-01-03T12:00", "2024-01-01T09:00"],
    [
      "weekly Mon+Fri asked next Tuesday",
      r("2024-01-01T09:00", weekly([0, 4])),
      "2024-01-09T12:00",
      "2024-01-08T09:00",
    ],
    ["monthly anchor ahead this month", r("2024-01-20T09:00", monthly(20)), "2024-03-10T12:00", "2024-02-20T09:00"],
    ["monthly 31 in February", r("2024-01-31T09:00", monthly(31)), "2024-03-01T12:00", "2024-02-29T09:00"],
    ["counter backwards", r("2024-03-08T09:00", counter("2024-03-15", 12, 7)), "2025-05-01T12:00", "2025-03-08T09:00"],
    [
      "counter before its next",
      r("2024-03-08T09:00", counter("2024-03-15", 12, 7)),
      "2025-03-07T12:00",
      "2024-03-08T09:00",
    ],
    [
      "dates last passed",
      r("2024-05-01T12:00", dates("2024-05-01", "2024-06-10", "2024-07-01")),
      "2024-06-20T13:00",
      "2024-06-10T12:00",
    ],
  ])("%s", (_, reminder, now, expected) => expect(currentOccurrence(reminder, now)).toBe(expected));
});

describe("advanceReminder", () => {
  const once = { id: "one", name: "Разовое", at: "2024-05-01T09:00" };
  const series = { id: "ser", name: "Серия", at: "2024-05-01T09:00", repeat: daily(1) };
  const picked = {
    id: "pick",
    name: "Даты",
    at: "2024-05-01T09:00",
    repeat: dates("2024-05-01", "2024-05-03", "2024-05-09"),
  };
  const counterOnce = { id: "counter/c1/0", name: "Событие · Отпуск", at: "2024-05-01T09:00" };
  const list = deepFreeze([once, series, picked, counterOnce]);

  test("a fired one-off reminder is dropped", () => {
    expect(advanceReminder(list, "one", once.at).map((r) => r.id)).toEqual(["ser", "pick", "counter/c1/0"]);
  });

  test("postponing a one-off keeps its id and moves it", () => {
    const next = advanceReminder(list, "one", once.at, "2024-05-01T09:10");
    expect(next.find((r) => r.id === "one")).toEqual({ id: "one", name: "Разовое", at: "2024-05-01T09:10" });
  });

  test("a series moves on and a postponed occurrence gets its own later id", () => {
    const next = advanceReminder(list, "ser", series.at, "2024-05-01T10:00");
    expect(next.find((r) => r.id === "ser").at).toBe("2024-05-02T09:00");
    const later = next.find((r) => r.id.startsWith("ser/later/"));
    expect(later).toMatchObject({ name: "Серия", at: "2024-05-01T10:00" });
    expect(later.id).toMatch(/^ser\/later\/[0-9a-f-]{36}$/);
    expect(later.repeat).toBeUndefined();
  });

  test("postponing to the next occurrence itself adds nothing", () => {
    expect(advanceReminder(list, "ser", series.at, "2024-05-02T09:00")).toHaveLength(4);
  });

  test("a dates series keeps only the dates from its new day on", () => {
    const next = advanceReminder(list, "pick", picked.at).find((r) => r.id === "pick");
    expect(next.at).toBe("2024-05-03T09:00");
    expect(next.repeat.dates).toEqual(["2024-05-03", "2024-05-09"]);
  });

  test("a postponed counter reminder gets a later id even without a series", () => {
    const next = advanceReminder(list, "counter/c1/0", counterOnce.at, "2024-05-01T12:00");
    expect(next.some((r) => r.id === "counter/c1/0")).toBe(false);
    expect(next.find((r) => r.id.startsWith("counter/c1/0/later/")).at).toBe("2024-05-01T12:00");
  });

  test("an unknown id changes nothing", () => {
    expect(advanceReminder(list, "missing", "2024-05-01T09:00")).toBe(list);
  });
});

test.each([
  [counter("2024-01-01", 12, 0), "Счётчик · Ежегодно"],
  [counter("2024-01-01", 1, 3), "Счётчик · Ежемесячно"],
  [daily(1), "Каждый день"],
  [daily(3), "Раз в 3 дн."],
  [weekly([0, 1, 2, 3, 4]), "По будням"],
  [weekly([0, 1, 2, 3]), "Пн, Вт, Ср, Чт"],
  [weekly([5, 6]), "Сб, Вс"],
  [monthly(15), "Ежемесячно · 15-го"],
  [dates("2024-01-01"), "По выбранным датам"],
])("recurrenceName(%j) = %s", (rule, name) => expect(recurrenceName(rule)).toBe(name));
