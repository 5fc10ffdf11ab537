import { describe, expect, test } from "vitest";
import {
  counterOfReminder, counterReminderSettings, counterState, daysText, distanceText, longDate, newCounter, occurrence, pluralRu, saveCounter,
} from "./counters.js";
import { at, deepFreeze, workspace } from "./testkit.js";

const counter = (fields = {}) => ({
  id: "c1", name: "Отпуск", note: "", day: "2025-03-20", time: "", mode: "until", unit: "days", repeat: "once",
  start: "2025-03-01", pinned: false, icon: "plane", color: "#9c87ec", ...fields,
});

describe("texts", () => {
  test.each([
    [1, "1 день"], [3, "3 дня"], [5, "5 дней"], [11, "11 дней"], [12, "12 дней"], [14, "14 дней"], [21, "21 день"],
    [22, "22 дня"], [112, "112 дней"], [111, "111 дней"], [0, "0 дней"], [1234, "1\u00a0234 дня"], [10001, "10\u00a0001 день"],
  ])("daysText(%i) = %s", (n, text) => expect(daysText(n)).toBe(text));

  test("pluralRu takes the forms of any word", () => {
    expect(pluralRu(2, ["час", "часа", "часов"])).toBe("2 часа");
  });

  test.each([
    ["weeks", 10, 0, "1 неделя 3 дня"], ["weeks", 14, 0, "2 недели"], ["weeks", 5, 0, "5 дней"], ["weeks", -21, 0, "3 недели"],
    ["days", -1, 0, "1 день"], ["hours", 0, 3600000 * 2.5, "3 часа"], ["hours", 0, -3600000 * 2.5, "2 часа"],
    ["minutes", 0, 61000, "2 минуты"], ["minutes", 0, -60000 * 21, "21 минута"],
    ["clock", 0, (2 * 86400 + 3 * 3600 + 4 * 60 + 5) * 1000, "2 дн. 03:04:05"], ["clock", 0, 59000, "00:00:59"],
    ["hours", 0, 0, "0 часов"], ["minutes", 0, 0, "0 минут"], ["clock", 0, 0, "00:00:00"], ["days", -0, 0, "0 дней"],
    ["hours", 0, -1, "0 часов"], ["minutes", 0, -59999, "0 минут"],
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
    expect([morning.value, morning.heading, morning.onDay, morning.celebrates]).toEqual(["Сегодня", "День события", true, false]);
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
    expect(newCounter(at(2025, 3, 14))).toMatchObject({ day: "2025-04-13", start: "2025-03-14", mode: "until", unit: "days", repeat: "once", icon: "date", color: "#9c87ec", pinned: false });
  });
});

describe("reminders", () => {
  const now = at(2025, 3, 14, 10);
  const base = (c, reminders = []) => deepFreeze(workspace([], { reminders, personal: { ...workspace([]).personal, counters: c ? [c] : [] } }));

  test("a one-time counter whose event was yesterday cannot get a day reminder; a yearly one gets next year's", () => {
    const past = counter({ day: "2025-03-13" });
    expect(() => saveCounter(base(null), past, { day: true, lead: 0, time: "09:00" }, now)).toThrow("Время напоминания уже прошло. Выберите другое время.");
    expect(() => saveCounter(base(null), counter({ day: "2025-03-16" }), { day: false, lead: 3, time: "09:00" }, now))
      .toThrow("Время предварительного напоминания уже прошло. Выберите другой срок.");
    const yearly = saveCounter(base(null), { ...past, repeat: "year" }, { day: true, lead: 0, time: "09:00" }, now);
    expect(yearly.reminders).toEqual([{
      id: "counter/c1/0", name: "Событие · Отпуск", at: "2026-03-13T09:00",
      repeat: { kind: "counter", anchor: "2025-03-13", months: 12, lead: 0 },
    }]);
  });

  test("a day reminder and a lead reminder, read back as settings", () => {
    const ws = saveCounter(base(null), counter(), { day: true, lead: 3, time: "08:30" }, now);
    expect(ws.reminders.map((r) => [r.id, r.name, r.at])).toEqual([
      ["counter/c1/0", "Событие · Отпуск", "2025-03-20T08:30"], ["counter/c1/3", "За 3 дня · Отпуск", "2025-03-17T08:30"],
    ]);
    expect(ws.reminders[0].repeat).toBeUndefined();
    expect(counterReminderSettings(ws, counter())).toEqual({ day: true, lead: 3, time: "08:30" });
    expect(counterOfReminder(ws, "counter/c1/3/later/x").id).toBe("c1");
    expect(counterReminderSettings(base(null), counter())).toEqual({ day: false, lead: 0, time: "09:00" });
  });

  test("renaming keeps the reminders and snoozed copies, renamed; changing the day regenerates them", () => {
    const c = counter();
    const saved = saveCounter(base(c), c, { day: true, lead: 0, time: "09:00" }, now);
    const snoozed = { ...saved, reminders: [...saved.reminders, { id: "counter/c1/0/later/u", name: "Событие · Отпуск", at: "2025-03-14T11:00" }] };
    const renamed = saveCounter(snoozed, { ...c, name: "Море" }, { day: true, lead: 0, time: "09:00" }, now);
    expect(renamed.reminders.map((r) => [r.id, r.name])).toEqual([["counter/c1/0", "Событие · Море"], ["counter/c1/0/later/u", "Событие · Море"]]);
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
