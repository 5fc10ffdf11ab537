import { describe, expect, test } from "vitest";
import {
  changePlan,
  dayStatus,
  habitReminderTime,
  habitStats,
  isDue,
  markAndReschedule,
  markDay,
  newHabit,
  nextHabitReminder,
  saveHabit,
  scheduleText,
  targetText,
  togglePause,
  HABIT_EXAMPLES,
  daySummary,
  exampleTarget,
  habitForm,
  habitFormProblem,
  habitGroups,
  habitMonth,
  isYesNo,
  listedHabits,
  markSubmit,
  markText,
  quickMark,
  saveHabitForm,
  showsUnit,
  streakText,
  withKind,
} from "./habits.js";
import { shiftDay } from "./dates.js";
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
    expect(["2025-03-02", "2025-03-03", "2025-03-05", "2025-03-08", "2025-03-09"].map((d) => isDue(h, d))).toEqual([
      true,
      false,
      true,
      true,
      false,
    ]);
  });

  test("by weekdays, never before the first plan, never in a pause", () => {
    const h = habit("check", 1, { pauses: [{ from: "2025-03-10", until: "2025-03-12" }] }, { days: [0, 2] });
    expect(isDue(h, "2025-02-24")).toBe(false);
    expect(["2025-03-03", "2025-03-04", "2025-03-05", "2025-03-10", "2025-03-12"].map((d) => isDue(h, d))).toEqual([
      true,
      false,
      true,
      false,
      true,
    ]);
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
    ["avoid", 1, "Воздержаться"],
    ["check", 1, "Отметка"],
    ["steps", 0, "Шаги за день"],
    ["steps", 10000, "Цель · 10\u00a0000 стак."],
    ["limit", 2.5, "Лимит · 2,5 стак."],
    ["count", 8, "Цель · 8 стак."],
  ])("targetText %s %d", (kind, goal, text) => expect(targetText(habit(kind, goal))).toBe(text));
});

describe("streaks", () => {
  const log = (entries) => Object.fromEntries(entries);
  test("a count below the goal today does not break the streak until the day is over", () => {
    const h = habit("count", 8, {
      log: log([
        ["2025-03-12", mark(8)],
        ["2025-03-13", mark(9)],
        ["2025-03-14", mark(3)],
      ]),
    });
    expect(habitStats(h, "2025-03-14", "2025-03-14")).toMatchObject({ streak: 2, best: 2 });
    expect(habitStats(h, "2025-03-15", "2025-03-14").streak).toBe(0);
  });

  test.each([
    ["check", mark(0)],
    ["limit", mark(9)],
  ])("a %s miss today breaks the streak at once", (kind, today) => {
    const h = habit(kind, kind === "limit" ? 3 : 1, {
      log: log([
        ["2025-03-13", mark(1)],
        ["2025-03-14", today],
      ]),
    });
    expect(habitStats(h, "2025-03-14", "2025-03-14").streak).toBe(0);
  });

  test("skips keep the streak, empty past days break it, the month counts done, misses, skips and values", () => {
    const h = habit("count", 2, {
      log: log([
        ["2025-02-27", mark(5)], // before the first plan: not walked
        ["2025-03-01", mark(2)],
        ["2025-03-02", mark(3)],
        ["2025-03-03", skip],
        ["2025-03-04", mark(2)],
        ["2025-03-06", mark(4)],
        ["2025-03-07", mark(1)],
      ]),
    });
    // 03-05 is an empty past day (a miss); the count below the goal today keeps the streak of 03-06.
    expect(habitStats(h, "2025-03-07", "2025-03-20")).toEqual({
      streak: 1,
      best: 3,
      done: 4,
      miss: 2,
      skips: 1,
      total: 12,
      count: 5,
    });
    expect(habitStats(h, "2025-03-08", "2025-03-20")).toMatchObject({ streak: 0, best: 3 });
  });

  test("an empty step day is passed over", () => {
    const h = habit("steps", 0, {
      log: log([
        ["2025-03-01", mark(100)],
        ["2025-03-03", mark(50)],
      ]),
    });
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
  ])("marking %s fails", (_, subject, m) =>
    expect(() => markDay(subject, "2025-03-05", "2025-03-14", m)).toThrow("Проверьте значение."),
  );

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
    expect(changed.plans.map((p) => [p.from, p.goal, p.anchor])).toEqual([
      ["2025-03-01", 5, "2025-03-01"],
      ["2025-03-15", 8, "2025-03-01"],
    ]);
    expect(dayStatus(changed, "2025-03-14")).toBe("done");
    const interval = changePlan(counted, { goal: 5, days: [0, 1, 2, 3, 4, 5, 6], step: 2 }, "2025-03-10");
    expect(interval.plans.at(-1)).toEqual({
      from: "2025-03-10",
      goal: 5,
      days: [0, 1, 2, 3, 4, 5, 6],
      step: 2,
      anchor: "2025-03-10",
    });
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
      id: "habit-h",
      name: "Привычка · Вода",
      at: "2025-03-14T08:00",
      repeat: { kind: "weekly", days: [0, 2, 4], until: null },
    });
    expect(nextHabitReminder(weekdays, "07:00", friday).at).toBe("2025-03-17T07:00");
    expect(nextHabitReminder(habit(), "07:30", friday).repeat).toEqual({ kind: "daily", step: 1, until: null });
    expect(nextHabitReminder(weekdays, "", friday)).toBeNull();
  });

  test("a habit never due again cannot get a reminder", () => {
    const never = habit("check", 1, { pauses: [{ from: "2025-03-01", until: "2030-01-01" }] });
    expect(() => nextHabitReminder(never, "08:00", at(2025, 3, 14, 7))).toThrow(
      "Не удалось подобрать день напоминания.",
    );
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
    withLater.reminders = [
      ...withLater.reminders,
      { id: "habit-h/later/x", name: "Привычка · Вода", at: "2025-03-14T08:10" },
    ];
    expect(saveHabit(base, weekdays, undefined, at(2025, 3, 14, 7))).toBe(base);
    const removed = saveHabit(withLater, weekdays, undefined, at(2025, 3, 14, 7), true);
    expect(removed.reminders).toEqual([]);
    expect(removed.personal.habits).toEqual([]);
  });
});

describe("the habits page's rules", () => {
  const TODAY = "2025-03-14";
  const NOW = at(2025, 3, 14, 10);
  const KINDS = ["check", "count", "minutes", "limit", "avoid", "steps"];
  const formFor = (kind, fields = {}) => ({
    ...withKind(habitForm(null, "", TODAY), kind, null),
    name: "Привычка " + kind,
    ...fields,
  });

  // Minutes and steps have no unit field, so they must save without a unit; count and limit
  // show it and need one.
  test.each(
    KINDS.flatMap((kind) => [
      [kind, "create"],
      [kind, "edit"],
    ]),
  )("a %s habit can be saved from the form (%s)", (kind, mode) => {
    const ws = deepFreeze(workspace([]));
    const form = formFor(kind, showsUnit(kind) ? {} : { unit: "" });
    const created = saveHabitForm(ws, null, form, TODAY, NOW);
    const made = created.workspace.personal.habits[0];
    expect(made).toMatchObject({ kind, name: "Привычка " + kind, id: created.id });
    if (mode === "create") {
      expect(made.unit).toBe(showsUnit(kind) ? "раз" : "");
      return;
    }
    const marked = markAndReschedule(created.workspace, made, TODAY, TODAY, isYesNo(kind) ? mark(1) : mark(3), NOW);
    const stored = marked.personal.habits[0];
    const edit = { ...habitForm(stored, "", TODAY), name: "Новое имя", goal: isYesNo(kind) ? "1" : "5" };
    const edited = saveHabitForm(marked, stored, edit, TODAY, NOW).workspace.personal.habits[0];
    expect(edited.name).toBe("Новое имя");
    expect(edited.log[TODAY]).toEqual(stored.log[TODAY]);
    if (!isYesNo(kind))
      expect(edited.plans.map((p) => [p.from, p.goal])).toEqual([
        [made.plans[0].from, made.plans[0].goal],
        ["2025-03-15", 5],
      ]);
  });

  test.each([
    ["count without a unit", "count", { unit: " " }, "Заполните название и единицу измерения."],
    ["limit without a unit", "limit", { unit: "" }, "Заполните название и единицу измерения."],
    ["a blank name", "minutes", { name: "  " }, "Заполните название и единицу измерения."],
    ["weekdays without a day", "check", { schedule: "weekly", days: [] }, "Выберите хотя бы один день."],
    ["a count goal of 0", "count", { goal: "0" }, "Проверьте цель."],
    ["a limit goal of 0 is fine", "limit", { goal: "0" }, ""],
    ["steps without a goal are fine", "steps", { goal: "" }, ""],
    ["an interval of 1 day", "check", { schedule: "interval", step: "1" }, "Интервал — от 2 до 365 дней."],
    ["a start after today", "check", { start: "2025-03-15" }, "Проверьте дату начала."],
  ])("the form with %s: %j", (_, kind, fields, problem) => {
    expect(habitFormProblem(formFor(kind, fields), TODAY)).toBe(problem);
  });

  test("the form of the examples and of an existing habit", () => {
    expect(HABIT_EXAMPLES.map((x) => exampleTarget(x))).toEqual([
      "Отметка",
      "Цель · 20 мин",
      "Ручной ввод за день",
      "Цель · 6 стаканов",
      "Лимит · 2 чашки",
      "Воздержаться",
    ]);
    const steps = habitForm(null, "", TODAY, HABIT_EXAMPLES[2]);
    expect([steps.kind, steps.goal, steps.unit, steps.remind, steps.time]).toEqual([
      "steps",
      "",
      "шагов",
      false,
      "19:00",
    ]);
    const weekly = habit("count", 4, {}, { days: [0, 2], step: 1 });
    expect(habitForm(weekly, "08:30", TODAY)).toMatchObject({
      kind: "count",
      goal: "4",
      unit: "стак.",
      schedule: "weekly",
      days: [0, 2],
      remind: true,
      time: "08:30",
    });
    expect(habitForm(habit("check", 1, {}, { step: 3 }), "", TODAY)).toMatchObject({ schedule: "interval", step: "3" });
    expect(withKind(habitForm(null, "", TODAY), "minutes", null)).toMatchObject({ goal: "20", unit: "" });
  });

  test("saving a paused habit keeps the time in the pause and leaves no reminder", () => {
    const paused = { ...habit("check"), pauses: [{ from: "2025-03-10" }] };
    const ws = deepFreeze(workspace([], { personal: { ...workspace([]).personal, habits: [paused] } }));
    const saved = saveHabitForm(
      ws,
      paused,
      { ...habitForm(paused, "", TODAY), remind: true, time: "07:15" },
      TODAY,
      NOW,
    ).workspace;
    expect(saved.personal.habits[0].pauses).toEqual([{ from: "2025-03-10", time: "07:15" }]);
    expect(saved.reminders).toEqual([]);
    expect(habitReminderTime(saved, saved.personal.habits[0])).toBe("07:15");
  });

  // The quick mark of a yes/no day cycles done → no mark; a note or a skip, or any other kind, opens the dialog.
  test("mark cycles of the quick mark", () => {
    let h = habit("check");
    const seen = [];
    for (let i = 0; i < 3; i += 1) {
      const action = quickMark(h, TODAY);
      seen.push(action.dialog ? "dialog" : action.mark ? "done" : "none");
      h = markDay(h, TODAY, TODAY, action.mark);
      seen.push(dayStatus(h, TODAY));
    }
    expect(seen).toEqual(["done", "done", "none", "empty", "done", "done"]);
    expect(quickMark(markDay(habit("avoid"), TODAY, TODAY, mark(1, "трудно")), TODAY)).toEqual({ dialog: true });
    expect(quickMark(markDay(habit("check"), TODAY, TODAY, skip), TODAY)).toEqual({ dialog: true });
    expect(quickMark(markDay(habit("check"), TODAY, TODAY, mark(0)), TODAY).mark).toEqual(mark(1));
    expect(quickMark(habit("count", 3), TODAY)).toEqual({ dialog: true });
  });

  test.each([
    ["check", undefined, "", "Сохранить", true],
    ["count", undefined, "", "Сохранить", true],
    ["count", undefined, "2", "Сохранить", false],
    ["count", mark(2), "", "Убрать данные", false],
    ["steps", skip, "", "Убрать данные", false],
    ["check", mark(1), "", "Сохранить", true],
  ])("the mark dialog's button for a %s habit, mark %j, field %j", (kind, existing, text, label, disabled) => {
    expect(markSubmit(habit(kind), existing, text)).toMatchObject({ label, disabled });
  });

  test.each([
    [undefined, "check", ""],
    [skip, "count", "Пропуск"],
    [{ skip: false, note: "" }, "count", "Нет данных"],
    [mark(1), "check", "Выполнено"],
    [mark(0), "check", "Не выполнено"],
    [mark(1), "avoid", "Удалось воздержаться"],
    [mark(0), "avoid", "Не удалось воздержаться"],
    [mark(1234.5), "count", "1 234,5 стак."],
    [mark(12000), "steps", "12 000 стак."],
  ])("mark text of %j on a %s habit", (m, kind, text) => {
    expect(markText(habit(kind), m).replace(/\u00a0/g, " ")).toBe(text);
  });

  test.each([
    [0, "0 дней"],
    [1, "1 день"],
    [3, "3 дня"],
    [5, "5 дней"],
    [11, "11 дней"],
    [21, "21 день"],
    [104, "104 дня"],
    [1111, "1 111 дней"],
  ])("streak %d reads %s", (n, text) => expect(streakText(n).replace(/\u00a0/g, " ")).toBe(text));

  // Berlin moves its clocks on these days; a streak of done days across them counts each date once.
  test.each([
    ["2025-03-28", "2025-03-31"],
    ["2025-10-24", "2025-10-27"],
  ])("a daily streak across %s..%s counts four days", (from, to) => {
    let h = habit("check", 1, {}, { from, anchor: from });
    for (let d = from; d <= to; d = shiftDay(d, 1)) h = markDay(h, d, to, mark(1));
    expect(habitStats(h, to, to)).toMatchObject({ streak: 4, best: 4 });
    const every2 = { ...h, plans: [{ ...h.plans[0], step: 2 }] };
    expect([0, 1, 2, 3].map((i) => isDue(every2, shiftDay(from, i)))).toEqual([true, false, true, false]);
  });

  test.each([
    ["2025-02-01", 35],
    ["2025-03-01", 42],
    ["2025-06-01", 42],
    ["2026-02-01", 35],
    ["2025-09-01", 35],
  ])("the calendar of %s has %d days starting on a Monday", (month, length) => {
    const days = habitMonth(month);
    expect(days).toHaveLength(length);
    expect(days[0] <= month && days.includes(month)).toBe(true);
    expect(new Set(days).size).toBe(length);
  });

  test("the list, the groups and the day's summary", () => {
    const a = { ...habit("check", 1, { id: "a", name: "Бег", group: "Спорт" }), log: { [TODAY]: mark(1) } };
    const b = { ...habit("check", 1, { id: "b", name: "Книга" }, { step: 3, anchor: "2025-03-13" }) };
    const c = { ...habit("count", 3, { id: "c", name: "Вода", group: "Здоровье" }), log: { [TODAY]: skip } };
    const all = [a, b, c];
    expect(habitGroups(all)).toEqual(["Здоровье", "Спорт"]);
    expect(listedHabits(all, { planned: true, day: TODAY }).map((h) => h.id)).toEqual(["a", "c"]);
    expect(listedHabits(all, { group: "Спорт", day: TODAY }).map((h) => h.id)).toEqual(["a"]);
    expect(listedHabits(all, { query: " ВОДА здоровье", day: TODAY }).map((h) => h.id)).toEqual(["c"]);
    expect(listedHabits(all, { query: "здоровье вода", day: TODAY })).toEqual([]);
    expect(listedHabits(all, { query: " спорт ", day: TODAY }).map((h) => h.id)).toEqual(["a"]);
    expect(daySummary(all, TODAY)).toMatchObject({ planned: 1, done: 1, text: "Выполнено 1 из 1" });
    expect(daySummary([b], TODAY).text).toBe("Нет запланированных привычек");
  });
});
