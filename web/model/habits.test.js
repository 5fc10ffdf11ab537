import { describe, expect, test } from "vitest";
import {
  changePlan, dayStatus, habitReminderTime, habitStats, isDue, markAndReschedule, markDay, newHabit, nextHabitReminder,
  saveHabit, scheduleText, targetText, togglePause,
} from "./habits.js";
import { at, deepFreeze, workspace } from "./testkit.js";

const habit = (kind = "check", goal = 1, fields = {}, plan = {}) => {
  const h = newHabit("2025-03-01", kind, "Вода", goal, kind === "check" || kind === "avoid" ? "" : "стак.");
  return { ...h, id: "h", ...fields, plans: [{ ...h.plans[0], ...plan }] };
};
const mark = (value, note = "") => ({ skip: false, value, note });
const skip = { skip: true, note: "" };

describe("due days and status", () => {
  test("every third day from the anchor, whatever the weekday", () => {
    const h = habit("check", 1, {}, { step: 3, anchor: "2025-03-02", days: [0] });
    expect(["2025-03-02", "2025-03-03", "2025-03-05", "2025-03-08", "2025-03-09"].map((d) => isDue(h, d))).toEqual([true, false, true, true, false]);
  });

  test("by weekdays, never before the first plan, never in a pause", () => {
    const h = habit("check", 1, { pauses: [{ from: "2025-03-10", until: "2025-03-12" }] }, { days: [0, 2] });
    expect(isDue(h, "2025-02-24")).toBe(false);
    expect(["2025-03-03", "2025-03-04", "2025-03-05", "2025-03-10", "2025-03-12"].map((d) => isDue(h, d))).toEqual([true, false, true, false, true]);
  });

  test.each([
    ["limit equal to the goal", "limit", 3, mark(3), "done"],
    ["limit above the goal", "limit", 3, mark(3.5), "miss"],
    ["count below the goal", "count", 8, mark(5), "miss"],
    ["count at the goal", "count", 8, mark(8), "done"],
    ["avoid kept", "avoid", 1, mark(1), "done"],
    ["a skip", "check", 1, skip, "skip"],
    ["no mark", "check", 1, undefined, "empty"],
  ])("dayStatus: %s", (_, kind, goal, m, expected) => {
    const h = habit(kind, goal, { log: m ? { "2025-03-05": m } : {} });
    expect(dayStatus(h, "2025-03-05")).toBe(expected);
  });

  test.each([
    [{ step: 3, days: [0, 1, 2, 3, 4, 5, 6] }, "Интервал · 3 дн."],
    [{ step: 1, days: [0, 1, 2, 3, 4, 5, 6] }, "Ежедневно"],
    [{ step: 1, days: [0, 2, 4] }, "Пн, Ср, Пт"],
  ])("scheduleText %#", (plan, text) => expect(scheduleText(plan)).toBe(text));

  test.each([
    ["avoid", 1, "Воздержаться"], ["check", 1, "Отметка"], ["steps", 0, "Шаги за день"], ["steps", 10000, "Цель · 10\u00a0000 стак."],
    ["limit", 2.5, "Лимит · 2,5 стак."], ["count", 8, "Цель · 8 стак."],
  ])("targetText %s %d", (kind, goal, text) => expect(targetText(habit(kind, goal))).toBe(text));
});

describe("streaks", () => {
  const log = (entries) => Object.fromEntries(entries);
  test("a count below the goal today does not break the streak until the day is over", () => {
    const h = habit("count", 8, { log: log([["2025-03-12", mark(8)], ["2025-03-13", mark(9)], ["2025-03-14", mark(3)]]) });
    expect(habitStats(h, "2025-03-14", "2025-03-14")).toMatchObject({ streak: 2, best: 2 });
    expect(habitStats(h, "2025-03-15", "2025-03-14").streak).toBe(0);
  });

  test.each([["check", mark(0)], ["limit", mark(9)]])("a %s miss today breaks the streak at once", (kind, today) => {
    const h = habit(kind, kind === "limit" ? 3 : 1, { log: log([["2025-03-13", mark(1)], ["2025-03-14", today]]) });
    expect(habitStats(h, "2025-03-14", "2025-03-14").streak).toBe(0);
  });

  test("skips keep the streak, empty past days break it, the month counts done, misses, skips and values", () => {
    const h = habit("count", 2, { log: log([
      ["2025-02-27", mark(5)], // before the first plan: not walked
      ["2025-03-01", mark(2)], ["2025-03-02", mark(3)], ["2025-03-03", skip], ["2025-03-04", mark(2)],
      ["2025-03-06", mark(4)], ["2025-03-07", mark(1)],
    ]) });
    // 03-05 is an empty past day (a miss); the count below the goal today keeps the streak of 03-06.
    expect(habitStats(h, "2025-03-07", "2025-03-20")).toEqual({ streak: 1, best: 3, done: 4, miss: 2, skips: 1, total: 12, count: 5 });
    expect(habitStats(h, "2025-03-08", "2025-03-20")).toMatchObject({ streak: 0, best: 3 });
  });

  test("an empty step day is passed over", () => {
    const h = habit("steps", 0, { log: log([["2025-03-01", mark(100)], ["2025-03-03", mark(50)]]) });
    expect(habitStats(h, "2025-03-03", "2025-03-03")).toMatchObject({ streak: 2, done: 2, miss: 0 });
  });
});

describe("marks, plans and pauses", () => {
  const h = deepFreeze(habit("check"));
  test.each([
    ["a yes/no habit with 2", h, mark(2)],
    ["a skip with a value", h, { skip: true, value: 1, note: "" }],
    ["a fraction of steps", habit("steps", 0), mark(1.5)],
    ["a negative value", habit("count", 2), mark(-1)],
    ["a value over the limit", habit("count", 2), mark(100000000)],
  ])("marking %s fails", (_, subject, m) => expect(() => markDay(subject, "2025-03-05", "2025-03-14", m)).toThrow("Проверьте значение."));

  test("a day that is not due or lies ahead cannot be marked", () => {
    expect(() => markDay(h, "2025-03-15", "2025-03-14", mark(1))).toThrow("Этот день недоступен для отметки.");
    expect(() => markDay(h, "2025-02-28", "2025-03-14", mark(1))).toThrow("Этот день недоступен для отметки.");
  });

  test("marking and unmarking", () => {
    const marked = markDay(h, "2025-03-05", "2025-03-14", mark(1, "ок"));
    expect(marked.log).toEqual({ "2025-03-05": { skip: false, value: 1, note: "ок" } });
    expect(markDay(marked, "2025-03-05", "2025-03-14", null).log).toEqual({});
    expect(markDay(h, "2025-03-05", "2025-03-14", null)).toBe(h);
    expect(markDay(h, "2025-03-05", "2025-03-14", skip).log["2025-03-05"]).toEqual({ skip: true, note: "" });
  });

  test("a plan changed on a marked day starts tomorrow; the marked day keeps the old goal", () => {
    const counted = deepFreeze(habit("count", 5, { log: { "2025-03-14": mark(5) } }));
    const changed = changePlan(counted, { goal: 8, days: [0, 1, 2, 3, 4, 5, 6], step: 1 }, "2025-03-14");
    expect(changed.plans.map((p) => [p.from, p.goal, p.anchor])).toEqual([["2025-03-01", 5, "2025-03-01"], ["2025-03-15", 8, "2025-03-01"]]);
    expect(dayStatus(changed, "2025-03-14")).toBe("done");
    const interval = changePlan(counted, { goal: 5, days: [0, 1, 2, 3, 4, 5, 6], step: 2 }, "2025-03-10");
    expect(interval.plans.at(-1)).toEqual({ from: "2025-03-10", goal: 5, days: [0, 1, 2, 3, 4, 5, 6], step: 2, anchor: "2025-03-10" });
    expect(changePlan(counted, { goal: 5, days: [0, 1, 2, 3, 4, 5, 6], step: 1 }, "2025-03-10")).toBe(counted);
  });

  test("pausing on the day the pause started removes it; later it is closed", () => {
    const paused = togglePause(h, "2025-03-10", "08:00");
    expect(paused.pauses).toEqual([{ from: "2025-03-10", time: "08:00" }]);
    expect(togglePause(paused, "2025-03-10").pauses).toEqual([]);
    expect(togglePause(paused, "2025-03-12").pauses[0]).toMatchObject({ from: "2025-03-10", until: "2025-03-12" });
    const marked = markDay(h, "2025-03-10", "2025-03-14", mark(1));
    expect(togglePause(marked, "2025-03-10", "").pauses).toEqual([{ from: "2025-03-11", time: "" }]);
  });
});

describe("reminders", () => {
  const weekdays = deepFreeze(habit("check", 1, {}, { days: [0, 2, 4] }));
  const base = deepFreeze(workspace([], { personal: { ...workspace([]).personal, habits: [weekdays] } }));

  test("the next reminder is the first due day whose time is still ahead", () => {
    const friday = at(2025, 3, 14, 7, 0);
    expect(nextHabitReminder(weekdays, "08:00", friday)).toEqual({
      id: "habit-h", name: "Привычка · Вода", at: "2025-03-14T08:00", repeat: { kind: "weekly", days: [0, 2, 4], until: null },
    });
    expect(nextHabitReminder(weekdays, "07:00", friday).at).toBe("2025-03-17T07:00");
    expect(nextHabitReminder(habit(), "07:30", friday).repeat).toEqual({ kind: "daily", step: 1, until: null });
    expect(nextHabitReminder(weekdays, "", friday)).toBeNull();
  });

  test("a habit never due again cannot get a reminder", () => {
    const never = habit("check", 1, { pauses: [{ from: "2025-03-01", until: "2030-01-01" }] });
    expect(() => nextHabitReminder(never, "08:00", at(2025, 3, 14, 7))).toThrow("Не удалось подобрать день напоминания.");
  });

  test("marking today done moves the reminder to the next due day; removing the mark brings it back", () => {
    const friday = at(2025, 3, 14, 7, 0);
    const saved = saveHabit(base, weekdays, "08:00", friday);
    expect(saved.reminders.map((r) => r.at)).toEqual(["2025-03-14T08:00"]);
    expect(habitReminderTime(saved, weekdays)).toBe("08:00");
    const done = markAndReschedule(saved, weekdays, "2025-03-14", "2025-03-14", mark(1), friday);
    expect(done.reminders.map((r) => r.at)).toEqual(["2025-03-17T08:00"]);
    const undone = markAndReschedule(done, done.personal.habits[0], "2025-03-14", "2025-03-14", null, friday);
    expect(undone.reminders.map((r) => r.at)).toEqual(["2025-03-14T08:00"]);
    const past = markAndReschedule(saved, weekdays, "2025-03-12", "2025-03-14", mark(1), friday);
    expect(past.reminders).toBe(saved.reminders);
  });

  test("saving without a time keeps the reminders; removing drops them with their later copies", () => {
    const withLater = { ...saveHabit(base, weekdays, "08:00", at(2025, 3, 14, 7)) };
    withLater.reminders = [...withLater.reminders, { id: "habit-h/later/x", name: "Привычка · Вода", at: "2025-03-14T08:10" }];
    expect(saveHabit(base, weekdays, undefined, at(2025, 3, 14, 7))).toBe(base);
    const removed = saveHabit(withLater, weekdays, undefined, at(2025, 3, 14, 7), true);
    expect(removed.reminders).toEqual([]);
    expect(removed.personal.habits).toEqual([]);
  });
});
