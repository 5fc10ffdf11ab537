import { describe, expect, test } from "vitest";
import {
  DEFAULT_LAYOUT,
  allTasksByKey,
  blockKeyMove,
  dayHeading,
  dayModel,
  dayProgress,
  daySchedule,
  dayTitle,
  doneLanes,
  dropIndex,
  finishFromDay,
  hiddenBlocks,
  ideaGroups,
  moveBlock,
  moveInDay,
  moveInDayBy,
  moveToTomorrow,
  pickerRows,
  restoreBlock,
  setDayLayout,
  setPlanned,
  shiftDay,
  toggleImportant,
  weekDays,
} from "./day.js";
import { makeColumn } from "./workspace.js";
import { board, deepFreeze, details, task, workspace } from "./testkit.js";

const r = (task) => ({ board: "b1", task });
const DAY = "2025-03-14";
const personal = (fields = {}) =>
  deepFreeze({ start: "today", days: {}, notes: [], inbox: [], focus: null, sessions: [], kest: null, ...fields });
const ids = (list) => list.map((x) => x.task);

describe("day lists", () => {
  test("planning, unplanning and the main tasks", () => {
    const p = personal();
    const planned = setPlanned(p, DAY, r("a"), true);
    expect(planned.days).toEqual({ [DAY]: [r("a")] });
    expect(setPlanned(planned, DAY, r("a"), true)).toBe(planned);
    expect(setPlanned(p, DAY, r("a"), false)).toBe(p);
    const main = toggleImportant(planned, DAY, r("b"));
    expect(ids(main.days[DAY])).toEqual(["a", "b"]);
    expect(ids(main.important[DAY])).toEqual(["b"]);
    const removed = setPlanned(main, DAY, r("b"), false);
    expect(removed.days[DAY].map((x) => x.task)).toEqual(["a"]);
    expect(removed.important).toEqual({});
    expect(setPlanned(removed, DAY, r("a"), false).days).toEqual({});
  });

  test("a fourth main task does nothing; unmarking one keeps it planned", () => {
    const three = personal({
      days: { [DAY]: [r("a"), r("b"), r("c"), r("d")] },
      important: { [DAY]: [r("a"), r("b"), r("c")] },
    });
    expect(toggleImportant(three, DAY, r("d"))).toBe(three);
    const two = toggleImportant(three, DAY, r("b"));
    expect(ids(two.important[DAY])).toEqual(["a", "c"]);
    expect(ids(two.days[DAY])).toEqual(["a", "b", "c", "d"]);
  });

  test("moving within the day", () => {
    const p = personal({ days: { [DAY]: [r("x"), r("a"), r("m"), r("b")] }, important: { [DAY]: [r("m"), r("x")] } });
    expect(moveInDay(p, DAY, r("b"), 1)).toBe(p);
    expect(moveInDay(p, DAY, r("m"), -1)).toBe(p);
    expect(ids(moveInDay(p, DAY, r("m"), 1).important[DAY])).toEqual(["x", "m"]);
    const up = moveInDay(p, DAY, r("b"), -1);
    expect(ids(up.days[DAY])).toEqual(["x", "m", "b", "a"]);
  });

  test("moving to tomorrow adds the task only once", () => {
    const p = personal({ days: { [DAY]: [r("a"), r("b")], "2025-03-15": [r("b")] }, important: { [DAY]: [r("b")] } });
    const once = moveToTomorrow(p, DAY, r("a"));
    expect(ids(once.days["2025-03-15"])).toEqual(["b", "a"]);
    const twice = moveToTomorrow(p, DAY, r("b"));
    expect(ids(twice.days["2025-03-15"])).toEqual(["b"]);
    expect(ids(twice.days[DAY])).toEqual(["a"]);
    expect(twice.important).toEqual({});
    expect(moveToTomorrow(p, DAY, r("zz"))).toBe(p);
  });
});

describe("dayModel", () => {
  const b1 = board({
    id: "b1",
    items: [
      task({ id: "late", due: "2025-03-10" }),
      task({ id: "yest", due: "2025-03-01" }),
      task({ id: "due", due: DAY, details: details({ time: "15:00" }) }),
      task({ id: "other" }),
      task({ id: "fin", col: 2, due: DAY, details: details({ time: "09:00" }) }),
      task({ id: "plan", due: "2025-03-20" }),
      task({ id: "gone", bin: "trash" }),
    ],
  });
  const ws = deepFreeze(
    workspace([b1], {
      personal: personal({
        days: { [DAY]: [r("plan"), r("fin"), r("gone")], "2025-03-13": [r("yest")] },
        important: { [DAY]: [r("fin")] },
      }),
    }),
  );

  test("candidate groups, timed tasks, done and remaining", () => {
    const m = dayModel(ws, DAY);
    expect(ids(m.main)).toEqual(["fin"]);
    expect(ids(m.rest)).toEqual(["plan", "gone"]);
    expect(m.groups.yesterday.map((x) => x.task.id)).toEqual(["yest"]);
    expect(m.groups.late.map((x) => x.task.id)).toEqual(["late"]);
    expect(m.groups.due.map((x) => x.task.id)).toEqual(["due"]);
    expect(m.groups.other.map((x) => x.task.id)).toEqual(["other"]);
    expect(m.timed.map((x) => x.task.id)).toEqual(["due", "fin"]);
    expect(m.done.map((x) => x.task.id)).toEqual(["fin"]);
    expect(m.remaining.map((x) => x.task.id)).toEqual(["plan"]);
    expect(allTasksByKey(ws).has(JSON.stringify(["b1", "gone"]))).toBe(false);
  });

  test("the schedule sorts meetings and timed tasks by time, each in its source's colour", () => {
    const m = dayModel(ws, DAY);
    const feed = { name: "Работа", color: "#123456" };
    const agenda = daySchedule(ws, DAY, m.timed, [{ meeting: { title: "Созвон", time: "10:00" }, feed }]);
    expect(agenda.map((a) => [a.time, a.title, a.source, a.color])).toEqual([
      ["09:00", "✓ " + b1.items[4].name, "Доска", "var(--key)"],
      ["10:00", "Созвон", "Работа", "#123456"],
      ["15:00", b1.items[2].name, "Доска", "var(--key)"],
    ]);
    const painted = { ...ws, boards: [{ ...ws.boards[0], color: "#ef7755" }, ...ws.boards.slice(1)] };
    expect(daySchedule(painted, DAY, m.timed).map((a) => a.color)).toEqual(["#ef7755", "#ef7755"]);
  });
});

describe("finishing from the day", () => {
  test("create adds a done lane at the end when the board has none, and moves the task there", () => {
    const b = board({
      id: "b1",
      cols: [makeColumn("А", "todo"), makeColumn("Б")],
      items: [task({ id: "a" }), task({ id: "z", col: 1 })],
    });
    const ws = deepFreeze(workspace([b]));
    const next = finishFromDay(ws, r("a"), "create");
    expect(next.boards[0].cols.map((l) => [l.name, l.stage])).toEqual([
      ["А", "todo"],
      ["Б", "doing"],
      ["Готово", "done"],
    ]);
    expect(next.boards[0].items.map((t) => [t.id, t.col])).toEqual([
      ["z", 1],
      ["a", 2],
    ]);
  });

  test("with a done lane, create does nothing and a lane index moves the task", () => {
    const ws = deepFreeze(workspace([board({ id: "b1", items: [task({ id: "a" }), task({ id: "f", col: 2 })] })]));
    expect(doneLanes(ws, r("a"))).toEqual([{ name: "Готово", index: 2 }]);
    expect(finishFromDay(ws, r("a"), "create")).toBe(ws);
    expect(finishFromDay(ws, r("a"), 1)).toBe(ws);
    expect(finishFromDay(ws, r("f"), 2)).toBe(ws);
    expect(finishFromDay(ws, r("a"), 2).boards[0].items.map((t) => [t.id, t.col])).toEqual([
      ["f", 2],
      ["a", 2],
    ]);
  });
});

describe("moveBlock", () => {
  const layout = deepFreeze({ left: ["plan", "important", "ideas"], right: ["schedule", "timer"] });
  test.each([
    ["hide", "important", undefined, undefined, { left: ["plan", "ideas"], right: ["schedule", "timer"] }],
    ["down in its column", "plan", "left", 2, { left: ["important", "plan", "ideas"], right: ["schedule", "timer"] }],
    ["ArrowDown on the last block", "ideas", "left", 4, "same"],
    [
      "to the other column at the same place",
      "important",
      "right",
      1,
      { left: ["plan", "ideas"], right: ["schedule", "important", "timer"] },
    ],
    [
      "to the end of the other column",
      "ideas",
      "right",
      undefined,
      { left: ["plan", "important"], right: ["schedule", "timer", "ideas"] },
    ],
    [
      "back from hidden",
      "review",
      "right",
      undefined,
      { left: ["plan", "important", "ideas"], right: ["schedule", "timer", "review"] },
    ],
  ])("%s", (_, block, side, position, expected) => {
    const next = moveBlock(layout, block, side, position);
    if (expected === "same") expect(next).toBe(layout);
    else expect(next).toEqual(expected);
  });

  test("the default layout", () => {
    expect(DEFAULT_LAYOUT.left).toEqual(["plan", "important", "ideas"]);
    expect(DEFAULT_LAYOUT.right).toHaveLength(7);
  });
});

describe("the page's rules", () => {
  const layout = deepFreeze({ left: ["plan", "important"], right: ["schedule", "timer", "habits"] });
  test.each([
    ["ArrowUp on the first block stays", "plan", "ArrowUp", "same"],
    [
      "ArrowUp moves one place up",
      "timer",
      "ArrowUp",
      { left: ["plan", "important"], right: ["timer", "schedule", "habits"] },
    ],
    [
      "ArrowDown moves one place down",
      "plan",
      "ArrowDown",
      { left: ["important", "plan"], right: ["schedule", "timer", "habits"] },
    ],
    ["ArrowDown on the last block leaves it last", "habits", "ArrowDown", "same"],
    [
      "ArrowRight at the same position",
      "important",
      "ArrowRight",
      { left: ["plan"], right: ["schedule", "important", "timer", "habits"] },
    ],
    [
      "ArrowLeft beyond the end goes to the end",
      "habits",
      "ArrowLeft",
      { left: ["plan", "important", "habits"], right: ["schedule", "timer"] },
    ],
    ["ArrowLeft in the main column stays", "plan", "ArrowLeft", "same"],
  ])("layout keys: %s", (_, block, key, expected) => {
    const next = blockKeyMove(layout, block, key);
    if (expected === "same") expect(next).toBe(layout);
    else expect(next).toEqual(expected);
  });

  test("other keys and hidden blocks are not the editor's", () => {
    expect(blockKeyMove(layout, "plan", "Enter")).toBeNull();
    expect(blockKeyMove(layout, "review", "ArrowUp")).toBeNull();
  });

  test("hidden blocks are listed in table order and come back at the end of their default column", () => {
    expect(hiddenBlocks(layout)).toEqual(["ideas", "counters", "quick", "finance", "review"]);
    expect(restoreBlock(layout, "ideas")).toEqual({
      left: ["plan", "important", "ideas"],
      right: ["schedule", "timer", "habits"],
    });
    expect(restoreBlock(layout, "review").right).toEqual(["schedule", "timer", "habits", "review"]);
    const none = [...DEFAULT_LAYOUT.left, ...DEFAULT_LAYOUT.right].reduce((l, b) => moveBlock(l, b), DEFAULT_LAYOUT);
    expect(none).toEqual({ left: [], right: [] });
    expect(hiddenBlocks(none)).toHaveLength(10);
  });

  test.each([
    [[], 50, 0],
    [[10, 40, 70], 5, 0],
    [[10, 40, 70], 39, 1],
    [[10, 40, 70], 70, 3],
    [[10, 40, 70], 200, 3],
  ])("the drop position among middles %j at %d is %d", (middles, y, index) =>
    expect(dropIndex(middles, y)).toBe(index),
  );

  test("a stored layout is a copy; the same layout changes nothing", () => {
    const p = personal();
    const next = setDayLayout(p, layout);
    expect(next.layout).toEqual(layout);
    expect(next.layout.left).not.toBe(layout.left);
    expect(setDayLayout(next, next.layout)).toBe(next);
  });

  test("a dragged entry moves by the index difference among its own list", () => {
    const p = personal({ days: { [DAY]: [r("m"), r("a"), r("b"), r("c")] }, important: { [DAY]: [r("m")] } });
    expect(ids(moveInDayBy(p, DAY, r("a"), 2).days[DAY])).toEqual(["m", "b", "c", "a"]);
    expect(ids(moveInDayBy(p, DAY, r("c"), -2).days[DAY])).toEqual(["m", "c", "a", "b"]);
    expect(moveInDayBy(p, DAY, r("a"), 0)).toBe(p);
  });

  test.each([
    [0, 0, true, "Что сделаем сегодня?", 0],
    [0, 0, false, "Что запланируем?", 0],
    [1, 3, true, "Выполнено 1 из 3", 33],
    [2, 3, false, "Выполнено 2 из 3", 66],
    [4, 4, true, "План выполнен 4 из 4", 100],
  ])("%d done of %d (today %s): %s", (done, total, isToday, heading, percent) => {
    const model = { done: Array(done).fill(0), remaining: Array(total - done).fill(0) };
    const progress = dayProgress(model);
    expect(progress.percent).toBe(percent);
    expect(dayHeading(progress, isToday)).toBe(heading);
  });

  test("the day's title has the year only in another year", () => {
    expect(dayTitle("2025-03-14", "2025-01-01")).toBe("Пятница, 14 марта");
    expect(dayTitle("2026-01-02", "2025-12-31")).toBe("Пятница, 2 января 2026");
  });

  // The weeks that hold the clock changes of 2025 in Berlin (Moscow keeps one offset).
  test.each([
    ["2025-03-30", "2025-03-24", "2025-03-30"],
    ["2025-03-31", "2025-03-31", "2025-04-06"],
    ["2025-10-26", "2025-10-20", "2025-10-26"],
    ["2025-10-27", "2025-10-27", "2025-11-02"],
  ])("the week of %s runs from %s to %s, seven days each once", (day, monday, sunday) => {
    const week = weekDays(day);
    expect(week[0]).toBe(monday);
    expect(week[6]).toBe(sunday);
    expect(new Set(week).size).toBe(7);
    expect(shiftDay(day, 1) > day && shiftDay(shiftDay(day, 1), -1)).toBe(day);
  });

  test("suggestion groups keep their order, titles for today and another day, and their first rows", () => {
    const rows = (n) => Array.from({ length: n }, (_, i) => ({ i }));
    const groups = { late: rows(6), due: rows(2), yesterday: [], other: rows(4) };
    const today = ideaGroups(groups, true);
    expect(today.map((g) => [g.title, g.rows.length, g.more])).toEqual([
      ["Просрочено · 6", 5, true],
      ["Срок сегодня · 2", 2, false],
      ["Другие задачи · 4", 3, true],
    ]);
    expect(ideaGroups({ late: [], due: rows(1), yesterday: rows(1), other: [] }, false).map((g) => g.title)).toEqual([
      "Срок в этот день · 1",
      "С прошлого дня · 1",
    ]);
    expect(ideaGroups({ late: [], due: [], yesterday: [], other: [] }, true)).toEqual([]);
  });

  test("the picker offers unfinished unplanned tasks matching every word; main mode puts the planned first", () => {
    const b = board({
      id: "b1",
      name: "Дом",
      items: [
        task({ id: "x", name: "Купить ёлку" }),
        task({ id: "y", name: "Полить цветы" }),
        task({ id: "f", col: 2 }),
      ],
    });
    const ws = deepFreeze(workspace([b], { personal: personal({ days: { [DAY]: [r("y")] } }) }));
    const byId = allTasksByKey(ws);
    expect(pickerRows(ws, byId, DAY, false, "").map((x) => x.row.task.id)).toEqual(["x"]);
    expect(pickerRows(ws, byId, DAY, false, "елку дом").map((x) => x.row.task.id)).toEqual(["x"]);
    expect(pickerRows(ws, byId, DAY, false, "елку сад")).toEqual([]);
    expect(pickerRows(ws, byId, DAY, true, "").map((x) => [x.row.task.id, x.planned])).toEqual([
      ["y", true],
      ["x", false],
    ]);
  });
});
