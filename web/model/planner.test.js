import { describe, expect, it } from "vitest";
import { at, board, deepFreeze, details, task, workspace } from "./testkit.js";
import {
  cellItems,
  chipColor,
  dismissReminder,
  longDate,
  monthTitle,
  moveTaskToDay,
  reminderGroups,
  snoozeReminder,
  tasksByDay,
} from "./planner.js";

const NOW = at(2026, 3, 10, 12, 0);

describe("a day cell", () => {
  it.each([
    ["three tasks, no events: two chips and one hidden", 3, 0, [2, 0, 1]],
    ["one task, two events: one of each and one hidden", 1, 2, [1, 1, 1]],
    ["no tasks, three events: two events", 0, 3, [0, 2, 1]],
    ["one task only", 1, 0, [1, 0, 0]],
  ])("%s", (_name, tasks, events, [t, e, hidden]) => {
    const cell = cellItems(
      Array.from({ length: tasks }, (_, i) => i),
      Array.from({ length: events }, (_, i) => i),
    );
    expect([cell.tasks.length, cell.events.length, cell.hidden]).toEqual([t, e, hidden]);
  });

  it("names months and days in Russian", () => {
    expect(monthTitle("2026-03-10")).toBe("Март 2026");
    expect(longDate("2026-03-10")).toMatch(/10 марта 2026/);
  });
});

describe("tasks on the month grid", () => {
  const ws = deepFreeze(
    workspace(
      [
        board({
          items: [
            task({ id: "a", due: "2026-03-12" }),
            task({ id: "b", due: "" }),
            task({ id: "c", due: "2026-03-01", col: 1 }),
            task({ id: "d", due: "2026-03-12", col: 2 }),
          ],
        }),
      ],
      { design: { defaultReminder: 60 } },
    ),
  );

  it("groups by due day, and unchecking finished tasks hides them", () => {
    const all = tasksByDay(ws, true, { query: "", tag: "", level: "" }, NOW);
    expect(all.get("2026-03-12").map((r) => r.task.id)).toEqual(["a", "d"]);
    expect(all.get("").map((r) => r.task.id)).toEqual(["b"]);
    const active = tasksByDay(ws, true, { query: "", tag: "", level: "", stage: "active" }, NOW);
    expect(active.get("2026-03-12").map((r) => r.task.id)).toEqual(["a"]);
  });

  it("colours chips: finished green, late red, else the lane's stage", () => {
    const rows = tasksByDay(ws, true, null, NOW);
    const colour = (id) =>
      chipColor(
        ws,
        [...rows.values()].flat().find((r) => r.task.id === id),
        NOW,
      );
    expect([colour("d"), colour("c"), colour("a")]).toEqual(["#26bf94", "#ef5f67", "#9a83ff"]);
  });

  it("dropping a task on its own day changes nothing; on another day sets it with the default reminder", () => {
    const row = { task: ws.boards[0].items[0], board: 0 };
    expect(moveTaskToDay(ws, row, "2026-03-12")).toBe(ws);
    const undated = { task: ws.boards[0].items[1], board: 0 };
    const moved = moveTaskToDay(ws, undated, "2026-03-20").boards[0].items[1];
    expect(moved.due).toBe("2026-03-20");
    expect(moved.details.reminder).toEqual({ minutes: 60, at: "2026-03-20T08:00" });
  });
});

describe("the reminder centre", () => {
  const series = { id: "r1", name: "Полить цветы", at: "2026-03-09T09:00", repeat: { kind: "daily", step: 1 } };
  const once = { id: "r2", name: "Позвонить", at: "2026-03-10T11:00" };
  const later = { id: "r3", name: "Купить хлеб", at: "2026-03-11T10:00" };
  const dueTask = task({
    id: "t",
    due: "2026-03-10",
    details: details({ reminder: { minutes: 0, at: "2026-03-10T09:00" } }),
  });
  const ws = deepFreeze(workspace([board({ id: "b", items: [dueTask] })], { reminders: [series, once, later] }));

  it("splits ringing from upcoming at the current minute", () => {
    const { ringing, upcoming } = reminderGroups(ws, { query: "" }, NOW);
    expect(ringing.map((r) => r.at)).toEqual(["2026-03-10T09:00", "2026-03-10T09:00", "2026-03-10T11:00"]);
    expect(ringing.map((r) => r.name).sort()).toEqual(["Позвонить", "Полить цветы", dueTask.name].sort());
    expect(upcoming.map((r) => r.id)).toEqual(["r3"]);
  });

  it.each([
    [
      "finishing a ringing repeat moves it to its next occurrence",
      "r1",
      (w) => dismissReminder(w, item(w, "r1"), true),
      { id: "r1", at: "2026-03-11T09:00" },
    ],
    ["finishing a ringing one-time reminder drops it", "r2", (w) => dismissReminder(w, item(w, "r2"), true), undefined],
    ["removing an upcoming reminder drops it", "r3", (w) => dismissReminder(w, item(w, "r3"), false), undefined],
    [
      "snoozing a one-time reminder keeps its id at the new minute",
      "r2",
      (w) => snoozeReminder(w, item(w, "r2"), 10, NOW),
      { id: "r2", at: "2026-03-10T12:10" },
    ],
  ])("%s", (_name, id, act, expected) => {
    const next = act(ws);
    expect(next.reminders.find((r) => r.id === id)).toEqual(
      expected === undefined ? undefined : expect.objectContaining(expected),
    );
  });

  it("a snoozed ringing reminder goes under upcoming, and rings again at its minute", () => {
    const next = snoozeReminder(ws, item(ws, "r2"), 60, NOW);
    expect(reminderGroups(next, { query: "" }, NOW).upcoming.map((r) => [r.id, r.at])).toEqual([
      ["r2", "2026-03-10T13:00"],
      ["r3", "2026-03-11T10:00"],
    ]);
    expect(reminderGroups(next, { query: "" }, at(2026, 3, 10, 13, 0)).ringing.map((r) => r.id)).toContain("r2");
  });

  it("a snoozed series keeps going and gets a one-off later copy", () => {
    const next = snoozeReminder(ws, item(ws, "r1"), 10, NOW).reminders;
    expect(next.find((r) => r.id === "r1").at).toBe("2026-03-11T09:00");
    expect(next.find((r) => r.id.startsWith("r1/later/"))).toMatchObject({
      name: "Полить цветы",
      at: "2026-03-10T12:10",
    });
  });

  it("task reminders are snoozed and cleared on the task", () => {
    const t = item(ws, JSON.stringify(["b", "t"]));
    expect(snoozeReminder(ws, t, 10, NOW).boards[0].items[0].details.reminder).toEqual({
      minutes: -2,
      at: "2026-03-10T12:10",
    });
    expect(dismissReminder(ws, t, true).boards[0].items[0].details.reminder).toBeUndefined();
  });
});

function item(ws, id) {
  const { ringing, upcoming } = reminderGroups(ws, { query: "" }, NOW);
  return [...ringing, ...upcoming].find((r) => r.id === id);
}
