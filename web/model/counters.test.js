import { describe, expect, test } from "vitest";
import {
  counterOfReminder,
  counterReminderSettings,
  counterState,
  daysText,
  distanceText,
  longDate,
  newCounter,
  occurrence,
  pluralRu,
  saveCounter,
  alertText,
  counterExamples,
  counterFilter,
  counterFormProblem,
  counterMatches,
  pinnedText,
  sortCounters,
  targetText,
  widgetMoment,
  withCounterDay,
} from "./counters.js";
import { at, deepFreeze, workspace } from "./testkit.js";

const counter = (fields = {}) => ({
  id: "c1",
  name: "Отпуск",
  note: "",
  day: "2025-03-20",
  time: "",
  mode: "until",
  unit: "days",
  repeat: "once",
  start: "2025-03-01",
  pinned: false,
  icon: "plane",
  color: "#9c87ec",
  ...fields,
});

describe("texts", () => {
  test.each([
    [1, "1 день"],
    [3, "3 дня"],
    [5, "5 дней"],
    [11, "11 дней"],
    [12, "12 дней"],
    [14, "14 дней"],
    [21, "21 день"],
    [22, "22 дня"],
    [112, "112 дней"],
    [111, "111 дней"],
    [0, "0 дней"],
    [1234, "1\u00a0234 дня"],
    [10001, "10\u00a0001 день"],
  ])("daysText(%i) = %s", (n, text) => expect(daysText(n)).toBe(text));

  test("pluralRu takes the forms of any word", () => {
    expect(pluralRu(2, ["час", "часа", "часов"])).toBe("2 часа");
  });

  test.each([
    ["weeks", 10, 0, "1 неделя 3 дня"],
    ["weeks", 14, 0, "2 недели"],
    ["weeks", 5, 0, "5 дней"],
    ["weeks", -21, 0, "3 недели"],
    ["days", -1, 0, "1 день"],
    ["hours", 0, 3600000 * 2.5, "3 часа"],
    ["hours", 0, -3600000 * 2.5, "2 часа"],
    ["minutes", 0, 61000, "2 минуты"],
    ["minutes", 0, -60000 * 21, "21 минута"],
    ["clock", 0, (2 * 86400 + 3 * 3600 + 4 * 60 + 5) * 1000, "2 дн. 03:04:05"],
    ["clock", 0, 59000, "00:00:59"],
    ["hours", 0, 0, "0 часов"],
    ["minutes", 0, 0, "0 минут"],
    ["clock", 0, 0, "00:00:00"],
    ["days", -0, 0, "0 дней"],
    ["hours", 0, -1, "0 часов"],
    ["minutes", 0, -59999, "0 минут"],
  ])("distanceText(%s, %i, %d) = %s", (unit, days, delta, text) => expect(distanceText(unit, days, delta)).toBe(text));

  test("an hours counter at its very moment reads 0 часов", () => {
    const c = counter({ day: "2025-03-14", time: "12:00", unit: "hours" });
    expect(counterState(c, at(2025, 3, 14, 12)).value).toBe("0 часов");
    expect(counterState({ ...c, unit: "minutes" }, at(2025, 3, 14, 12)).value).toBe("0 минут");
  });

  test("longDate", () => expect(longDate("2025-03-05")).toMatch(/^5 марта 2025/));
});

describe("occurrence", () => {
  test.each([
    [counter({ repeat: "year", day: "2024-02-29" }), "2025-03-01", { day: "2026-02-28", previous: "2025-02-28" }],
    [counter({ repeat: "year", day: "2024-02-29" }), "2025-02-28", { day: "2025-02-28", previous: "2024-02-29" }],
    [counter({ repeat: "year", day: "2024-02-29" }), "2028-01-10", { day: "2028-02-29", previous: "2027-02-28" }],
    [counter({ repeat: "month", day: "2025-01-31" }), "2025-03-05", { day: "2025-03-31", previous: "2025-02-28" }],
    [counter({ repeat: "month", day: "2025-01-31" }), "2025-04-30", { day: "2025-04-30", previous: "2025-03-31" }],
    [counter({ repeat: "month", day: "2025-05-10" }), "2025-03-05", { day: "2025-05-10", previous: "" }],
    [counter({ day: "2025-01-10" }), "2025-03-05", { day: "2025-01-10", previous: "" }],
  ])("occurrence %#", (c, today, expected) => expect(occurrence(c, today)).toEqual(expected));
});

describe("counterState", () => {
  test("a since counter started yesterday has passed one day", () => {
    const state = counterState(counter({ mode: "since", day: "2025-03-13" }), at(2025, 3, 14, 12));
    expect([state.heading, state.value, state.days, state.progress]).toEqual(["Прошло", "1 день", -1, null]);
  });

  test("the event day reads Сегодня and celebrates once its time has come", () => {
    const c = counter({ day: "2025-03-14", time: "18:00" });
    const morning = counterState(c, at(2025, 3, 14, 9));
    expect([morning.value, morning.heading, morning.onDay, morning.celebrates]).toEqual([
      "Сегодня",
      "День события",
      true,
      false,
    ]);
    expect(counterState(c, at(2025, 3, 14, 18)).celebrates).toBe(true);
    expect(counterState({ ...c, unit: "hours" }, at(2025, 3, 14, 9)).value).toBe("9 часов");
  });

  test("progress runs from the start day to the event", () => {
    const state = counterState(counter({ day: "2025-03-21", start: "2025-03-01" }), at(2025, 3, 11, 0));
    expect(state.value).toBe("10 дней");
    expect(state.heading).toBe("Осталось");
    expect(state.progress).toBeCloseTo(50, 0);
  });

  test("newCounter", () => {
    expect(newCounter(at(2025, 3, 14))).toMatchObject({
      day: "2025-04-13",
      start: "2025-03-14",
      mode: "until",
      unit: "days",
      repeat: "once",
      icon: "date",
      color: "#9c87ec",
      pinned: false,
    });
  });
});

describe("reminders", () => {
  const now = at(2025, 3, 14, 10);
  const base = (c, reminders = []) =>
    deepFreeze(workspace([], { reminders, personal: { ...workspace([]).personal, counters: c ? [c] : [] } }));

  test("a one-time counter whose event was yesterday cannot get a day reminder; a yearly one gets next year's", () => {
    const past = counter({ day: "2025-03-13" });
    expect(() => saveCounter(base(null), past, { day: true, lead: 0, time: "09:00" }, now)).toThrow(
      "Время напоминания уже прошло. Выберите другое время.",
    );
    expect(() =>
      saveCounter(base(null), counter({ day: "2025-03-16" }), { day: false, lead: 3, time: "09:00" }, now),
    ).toThrow("Время предварительного напоминания уже прошло. Выберите другой срок.");
    const yearly = saveCounter(base(null), { ...past, repeat: "year" }, { day: true, lead: 0, time: "09:00" }, now);
    expect(yearly.reminders).toEqual([
      {
        id: "counter/c1/0",
        name: "Событие · Отпуск",
        at: "2026-03-13T09:00",
        repeat: { kind: "counter", anchor: "2025-03-13", months: 12, lead: 0 },
      },
    ]);
  });

  test("a day reminder and a lead reminder, read back as settings", () => {
    const ws = saveCounter(base(null), counter(), { day: true, lead: 3, time: "08:30" }, now);
    expect(ws.reminders.map((r) => [r.id, r.name, r.at])).toEqual([
      ["counter/c1/0", "Событие · Отпуск", "2025-03-20T08:30"],
      ["counter/c1/3", "За 3 дня · Отпуск", "2025-03-17T08:30"],
    ]);
    expect(ws.reminders[0].repeat).toBeUndefined();
    expect(counterReminderSettings(ws, counter())).toEqual({ day: true, lead: 3, time: "08:30" });
    expect(counterOfReminder(ws, "counter/c1/3/later/x").id).toBe("c1");
    expect(counterReminderSettings(base(null), counter())).toEqual({ day: false, lead: 0, time: "09:00" });
  });

  test("renaming keeps the reminders and snoozed copies, renamed; changing the day regenerates them", () => {
    const c = counter();
    const saved = saveCounter(base(c), c, { day: true, lead: 0, time: "09:00" }, now);
    const snoozed = {
      ...saved,
      reminders: [...saved.reminders, { id: "counter/c1/0/later/u", name: "Событие · Отпуск", at: "2025-03-14T11:00" }],
    };
    const renamed = saveCounter(snoozed, { ...c, name: "Море" }, { day: true, lead: 0, time: "09:00" }, now);
    expect(renamed.reminders.map((r) => [r.id, r.name])).toEqual([
      ["counter/c1/0", "Событие · Море"],
      ["counter/c1/0/later/u", "Событие · Море"],
    ]);
    const moved = saveCounter(snoozed, { ...c, day: "2025-03-25" }, { day: true, lead: 0, time: "09:00" }, now);
    expect(moved.reminders.map((r) => [r.id, r.at])).toEqual([["counter/c1/0", "2025-03-25T09:00"]]);
    const removed = saveCounter(snoozed, c, null, now, true);
    expect([removed.reminders, removed.personal.counters]).toEqual([[], []]);
  });

  test("a snoozed copy stays when its base is gone, even if its lead is no longer wanted", () => {
    const c = counter();
    const ws = base(c, [{ id: "counter/c1/3/later/u", name: "За 3 дня · Отпуск", at: "2025-03-14T11:00" }]);
    const next = saveCounter(ws, c, { day: false, lead: 0, time: "09:00" }, now);
    expect(next.reminders.map((r) => r.id)).toEqual(["counter/c1/3/later/u"]);
  });
});

describe("the counters page's rules", () => {
  const NOW = at(2025, 3, 14, 10);
  const state = (c, now = NOW) => counterState(c, now);

  test.each([
    ["a countdown later today", { day: "2025-03-14", time: "18:00" }, [true, false, true, true, false]],
    ["a countdown whose moment came today", { day: "2025-03-14", time: "09:00" }, [true, false, false, true, false]],
    ["a pinned countdown ahead", { day: "2025-03-20", pinned: true }, [true, true, true, false, false]],
    ["a count since", { day: "2025-03-01", mode: "since" }, [true, false, false, false, true]],
  ])("filters of %s", (_, fields, expected) => {
    const c = counter(fields);
    expect([0, 1, 2, 3, 4].map((i) => counterFilter(i, c, state(c)))).toEqual(expected);
  });

  test("the nearest first puts every counter on its day first, then the smallest distance", () => {
    const rows = [
      counter({ id: "far", day: "2025-06-01" }),
      counter({ id: "past", day: "2025-03-12", mode: "since" }),
      counter({ id: "on", day: "2025-03-14", time: "23:00" }),
      counter({ id: "soon", day: "2025-03-16" }),
    ].map((c) => ({ counter: c, state: state(c) }));
    expect(sortCounters(rows, "date").map((r) => r.counter.id)).toEqual(["on", "soon", "past", "far"]);
    expect(sortCounters(rows, "added")).toBe(rows);
    const named = ["Ёлка", "Арбуз", "Дача"].map((name) => ({ counter: counter({ name }), state: null }));
    expect(sortCounters(named, "name").map((r) => r.counter.name)).toEqual(["Арбуз", "Дача", "Ёлка"]);
  });

  test("search finds the long date of the target in Russian and reads ё as е", () => {
    const c = counter({ name: "Ёлка у бабушки", day: "2025-12-31" });
    expect(counterMatches(c, state(c), "елка 31 декабря")).toBe(true);
    expect(counterMatches(c, state(c), "ёлка   БАБУШКИ")).toBe(true);
    expect(counterMatches(c, state(c), "елка января")).toBe(false);
    expect(counterMatches(c, state(c), "  ")).toBe(true);
  });

  test.each([
    [
      "switching a future countdown to since sets today and clears the start",
      { day: "2025-04-01", start: "2025-03-01" },
      { mode: "since" },
      { day: "2025-03-14", start: "" },
    ],
    [
      "a countdown moved into the past loses its start",
      { day: "2025-04-01", start: "2025-03-01" },
      { day: "2025-03-10" },
      { start: "" },
    ],
    [
      "a countdown start stays when still before the day",
      { day: "2025-04-01", start: "2025-03-01" },
      { day: "2025-05-01" },
      { start: "2025-03-01" },
    ],
    [
      "a start that is no longer before the day becomes today",
      { day: "2025-04-01", start: "2025-03-20" },
      { day: "2025-03-18" },
      { start: "2025-03-14" },
    ],
  ])("%s", (_, fields, change, expected) => {
    expect(withCounterDay(counter(fields), change, "2025-03-14")).toMatchObject(expected);
  });

  test.each([
    [{ name: " " }, null, "Укажите название."],
    [{ mode: "since", day: "2025-03-14", time: "11:00" }, null, "Выберите прошедший момент или режим «До события»."],
    [{ mode: "since", day: "2025-03-14", time: "09:00", start: "" }, null, ""],
    [{ start: "2025-03-20" }, null, "Начало отсчёта должно быть раньше события."],
    [{}, { day: true, lead: 0, time: "" }, "Укажите время уведомлений."],
    [{}, { day: false, lead: 0, time: "" }, ""],
  ])("form %j with alerts %j: %j", (fields, settings, problem) => {
    expect(counterFormProblem(counter(fields), settings, NOW)).toBe(problem);
  });

  test.each([
    ["today", { day: "2025-03-14" }, "Сегодня"],
    ["ahead", { day: "2025-03-16" }, "До события 2 дня"],
    ["since", { day: "2025-03-09", mode: "since" }, "Прошло 5 дней"],
    ["a passed one-time countdown", { day: "2025-03-13" }, "Прошло 1 день"],
    ["a clock later today", { day: "2025-03-14", time: "12:30", unit: "clock" }, "До события 02:30:00"],
  ])("the pinned line of %s", (_, fields, text) => {
    expect(pinnedText(state(counter(fields)))).toBe(text);
  });

  // Berlin's clocks go forward in the night to 2025-03-30 and back in the night to 2025-10-26.
  test.each([
    [at(2025, 3, 29, 12), "2025-03-31", "2 дня"],
    [at(2025, 10, 25, 12), "2025-10-27", "2 дня"],
  ])("day texts count dates across a clock change, hours count real hours", (now, day, days) => {
    const c = counter({ day, start: "" });
    expect(state(c, now).value).toBe(days);
    const real = Math.ceil((new Date(`${day}T00:00`).getTime() - now) / 3600000);
    expect(state({ ...c, unit: "hours" }, now).value).toBe(
      `${real} час${real % 10 === 1 && real % 100 !== 11 ? "" : real % 10 >= 2 && real % 10 <= 4 && (real % 100 < 12 || real % 100 > 14) ? "а" : "ов"}`,
    );
    expect([35, 36, 37]).toContain(real);
  });

  test("the widget computes for now on today, else for the start of that day", () => {
    expect(widgetMoment("2025-03-14", NOW)).toBe(NOW);
    expect(widgetMoment("2025-03-30", NOW)).toBe(new Date(2025, 2, 30, 0, 0).getTime());
  });

  test("the examples: counts since start 30 days ago without a progress start", () => {
    const examples = counterExamples(NOW);
    expect(examples.map((e) => [e.icon, e.name, e.mode, e.repeat, e.color])).toEqual([
      ["gift", "День рождения", "until", "year", "#e9829d"],
      ["plane", "Отпуск", "until", "once", "#649de6"],
      ["heart", "Годовщина", "since", "year", "#c679d9"],
      ["game", "Выход игры", "until", "once", "#9c87ec"],
      ["rocket", "Начало проекта", "since", "once", "#4fba99"],
      ["star", "День зарплаты", "until", "month", "#e79c50"],
    ]);
    expect(examples[2]).toMatchObject({ day: "2025-02-12", start: "" });
    expect(new Set(examples.map((e) => e.id)).size).toBe(6);
  });

  test("the footer's alerts and the card's date line", () => {
    expect(alertText({ day: true, lead: 3, time: "09:00" })).toBe("09:00 · за 3 дня · в день события");
    expect(alertText({ day: false, lead: 0, time: "09:00" })).toBe("");
    const c = counter({ time: "18:30" });
    expect(targetText(c, state(c))).toMatch(/^20 марта 2025.* · 18:30$/);
  });
});
