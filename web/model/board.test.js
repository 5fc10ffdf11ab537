import { describe, expect, test } from "vitest";
import {
  collapseAll,
  duplicateBoard,
  duplicateLane,
  finishedTaskIn,
  firstOpenLane,
  insertLane,
  moveBoard,
  moveInList,
  moveLane,
  moveTask,
  reorderLanes,
  replaceBoard,
  replaceTask,
  taskList,
  updateLane,
} from "./board.js";
import { makeColumn } from "./workspace.js";
import { at, board, deepFreeze, details, task, workspace } from "./testkit.js";

const ids = (b) => b.items.map((t) => `${t.id}@${t.col}`);

describe("tasks and lanes", () => {
  const b = deepFreeze(
    board({
      items: [
        task({ id: "a" }),
        task({ id: "b" }),
        task({ id: "c", col: 1 }),
        task({ id: "x", bin: "trash" }),
        task({ id: "d", col: 2 }),
      ],
    }),
  );

  test("moveTask puts the task before another of the target lane", () => {
    expect(ids(moveTask(b, "a", 1, "c"))).toEqual(["b@0", "a@1", "c@1", "x@0", "d@2"]);
  });

  test("moveTask without a before-id appends it with its new lane", () => {
    expect(ids(moveTask(b, "a", 2, null))).toEqual(["b@0", "c@1", "x@0", "d@2", "a@2"]);
  });

  test.each([
    ["a missing task", "zz", 1, null],
    ["a binned task", "x", 1, null],
    ["a missing lane", "a", 7, null],
    ["before itself", "a", 1, "a"],
    ["already last of its lane", "d", 2, null],
  ])("moveTask with %s changes nothing", (_, id, lane, before) => expect(moveTask(b, id, lane, before)).toBe(b));

  test("moveTask refuses binned lanes", () => {
    const binned = deepFreeze({ ...b, cols: b.cols.map((l, i) => (i === 1 ? { ...l, bin: "archive" } : l)) });
    expect(moveTask(binned, "a", 1, null)).toBe(binned);
    expect(moveTask(binned, "c", 0, null)).toBe(binned);
  });

  test("reordering lanes keeps every task in its lane", () => {
    const next = reorderLanes(b, [b.cols[2], b.cols[0], b.cols[1]]);
    for (const t of next.items) expect(next.cols[t.col]).toBe(b.cols[b.items.find((o) => o.id === t.id).col]);
    expect(reorderLanes(b, [...b.cols])).toBe(b);
    expect(moveLane(b, 0, 0)).toBe(b);
    expect(moveLane(b, 0, 2).cols.map((l) => l.stage)).toEqual(["doing", "done", "todo"]);
  });

  test("insertLane with a name puts a doing lane before the done lane and shifts its tasks", () => {
    const next = insertLane(b, "Проверка");
    expect(next.cols.map((l) => l.name)).toEqual(["К выполнению", "В работе", "Проверка", "Готово"]);
    expect(next.cols[2]).toEqual(makeColumn("Проверка"));
    expect(next.items.find((t) => t.id === "d").col).toBe(3);
  });

  test("duplicateLane copies the lane right after it with fresh copies of its live tasks", () => {
    const next = duplicateLane(b, 0);
    expect(next.cols[1]).toMatchObject({ name: "К выполнению · Копия", stage: "todo", collapsed: false });
    expect(next.items.filter((t) => t.col === 1).map((t) => t.name)).toEqual([b.items[0].name, b.items[1].name]);
    expect(next.items.find((t) => t.id === "c").col).toBe(2);
    expect(new Set(next.items.map((t) => t.id)).size).toBe(next.items.length);
  });

  test("updateLane and collapseAll return the same board when nothing changes", () => {
    expect(updateLane(b, 0, { name: "К выполнению" })).toBe(b);
    expect(updateLane(b, 0, { color: "#123456" }).cols[0].color).toBe("#123456");
    expect(collapseAll(b, false)).toBe(b);
    expect(collapseAll(b, true).cols.every((l) => l.collapsed)).toBe(true);
  });

  test("firstOpenLane prefers todo, then doing, then done", () => {
    expect(firstOpenLane(b)).toBe(0);
    const noTodo = { ...b, cols: [b.cols[2], { ...b.cols[0], bin: "trash" }, b.cols[1]] };
    expect(firstOpenLane(noTodo)).toBe(2);
    expect(firstOpenLane({ ...b, cols: [b.cols[2]] })).toBe(0);
    expect(firstOpenLane({ ...b, cols: [] })).toBe(-1);
  });

  test("duplicateBoard keeps only live lanes and tasks, renumbered, with new ids", () => {
    const src = deepFreeze(
      board({
        cols: [{ ...makeColumn("Старое", "todo"), bin: "archive" }, makeColumn("Дело"), makeColumn("Готово", "done")],
        items: [
          task({ id: "p", col: 0 }),
          task({ id: "q", col: 1 }),
          task({ id: "r", col: 2, bin: "trash" }),
          task({ id: "s", col: 2 }),
        ],
      }),
    );
    const copy = duplicateBoard(src);
    expect(copy.name).toBe("Доска · Копия");
    expect(copy.id).not.toBe(src.id);
    expect(copy.cols.map((l) => l.name)).toEqual(["Дело", "Готово"]);
    expect(copy.items.map((t) => [t.name, t.col])).toEqual([
      [src.items[1].name, 0],
      [src.items[3].name, 1],
    ]);
    expect(copy.items.some((t) => ["q", "s"].includes(t.id))).toBe(false);
  });

  test("duplicateBoard of a board whose lanes are all binned gets the default lanes and no tasks", () => {
    const src = board({ cols: [{ ...makeColumn("X", "todo"), bin: "trash" }], items: [task({ col: 0 })] });
    const copy = duplicateBoard(src);
    expect(copy.cols.map((l) => l.stage)).toEqual(["todo", "doing", "done"]);
    expect(copy.items).toEqual([]);
  });

  test("moveInList", () => {
    const list = deepFreeze([1, 2, 3]);
    expect(moveInList(list, 0, 2)).toEqual([2, 3, 1]);
    expect(moveInList(list, 2, 1)).toBe(list);
    expect(moveInList(list, -1, 1)).toBe(list);
  });
});

describe("boards in the workspace", () => {
  const rule = (b) => ({
    id: "r" + b,
    name: "П",
    enabled: true,
    board: b,
    event: "done",
    condition: "",
    action: "mute",
    value: "",
  });
  const ws = deepFreeze(
    workspace(
      [
        board({ id: "A", fav: true }),
        board({ id: "B", fav: true }),
        board({ id: "C" }),
        board({ id: "D" }),
        board({ id: "Z", bin: "archive" }),
      ],
      {
        current: 1,
        design: {
          ...workspace([]).design,
          rules: [rule(0), rule(1), rule(3), rule(-1)],
          views: [{ id: "v", name: "В", mode: "board", board: 2, filter: { query: "", tag: "", level: "" } }],
        },
      },
    ),
  );

  test("moving the current board into the other group keeps it current and takes that group", () => {
    const next = moveBoard(ws, 1, 3);
    expect(next.boards.map((b) => b.id)).toEqual(["A", "C", "D", "B", "Z"]);
    expect(next.current).toBe(3);
    expect(next.boards[3].fav).toBe(false);
    expect(next.design.rules.map((r) => r.board)).toEqual([0, 3, 2, -1]);
    expect(next.design.views[0].board).toBe(1);
  });

  test("moving a board into the favourites makes it a favourite", () => {
    expect(moveBoard(ws, 3, 0).boards[0]).toMatchObject({ id: "D", fav: true });
  });

  test.each([
    [1, 1],
    [0, 9],
    [4, 0],
    [0, 4],
  ])("moveBoard(%i, %i) changes nothing", (from, to) => {
    expect(moveBoard(ws, from, to)).toBe(ws);
  });

  test("replacing the current board by a binned one moves current to the first live board", () => {
    const next = replaceBoard(ws, 1, { ...ws.boards[1], bin: "trash" });
    expect(next.current).toBe(0);
    expect(replaceBoard(ws, 1, ws.boards[1])).toBe(ws);
  });
});

describe("taskList", () => {
  const t = (fields) => task(fields);
  const b1 = board({
    id: "b1",
    items: [
      t({ id: "late", due: "2025-03-10", p: 1 }),
      t({ id: "none" }),
      t({ id: "doneSame", col: 2, due: "2025-03-12" }),
      t({ id: "sameHigh", due: "2025-03-12", p: 3 }),
      t({ id: "sameTimed", due: "2025-03-12", p: 0, details: details({ time: "08:00" }) }),
      t({ id: "binned", bin: "trash" }),
    ],
  });
  const b2 = board({ id: "b2", name: "Вторая", items: [t({ id: "other", due: "2025-03-11" })] });
  const ws = deepFreeze(workspace([b1, b2, board({ id: "b3", bin: "trash", items: [t({ id: "gone" })] })]));
  const now = at(2025, 3, 14);

  test("due order: due text, unfinished first, time, then priority", () => {
    expect(taskList(ws, true, null, now).map((r) => r.task.id)).toEqual([
      "none",
      "late",
      "other",
      "sameTimed",
      "sameHigh",
      "doneSame",
    ]);
  });

  test("board order without due order, current board only unless all are asked", () => {
    expect(taskList(ws, false, null, now, false).map((r) => r.task.id)).toEqual([
      "late",
      "none",
      "sameHigh",
      "sameTimed",
      "doneSame",
    ]);
    expect(taskList(ws, true, null, now, false).map((r) => r.board)).toEqual([0, 0, 0, 0, 0, 1]);
  });

  test("a filter with a sort orders by it", () => {
    const rows = taskList(ws, true, { query: "", tag: "", level: "", sort: "high", stage: "active" }, now);
    expect(rows.map((r) => r.task.id)).toEqual(["sameHigh", "none", "other", "late", "sameTimed"]);
  });

  test("replaceTask replaces the row's task and nothing else", () => {
    const row = taskList(ws, true, null, now).find((r) => r.task.id === "other");
    const next = replaceTask(ws, row, { ...row.task, name: "Новое" });
    expect(next.boards[1].items[0].name).toBe("Новое");
    expect(next.boards[0]).toBe(ws.boards[0]);
    expect(replaceTask(ws, row, row.task)).toBe(ws);
  });
});

describe("finishedTaskIn", () => {
  const lanes = (...extra) => [makeColumn("К выполнению", "todo"), makeColumn("Готово", "done"), ...extra];
  const base = (items, fields = {}) => ({
    boards: [{ id: "b", cols: lanes(makeColumn("Старое", "done")), items, ...fields }],
  });
  const open = { id: "t", col: 0 };
  test.each([
    ["a task moved into a done lane", base([open]), base([{ ...open, col: 1 }]), true],
    ["a task already done", base([{ ...open, col: 1 }]), base([{ ...open, col: 2 }]), false],
    ["a new task created done", base([]), base([{ ...open, col: 1 }]), false],
    ["a binned task", base([open]), base([{ ...open, col: 1, bin: "trash" }]), false],
    ["a task out of the bin", base([{ ...open, bin: "trash" }]), base([{ ...open, col: 1 }]), false],
    ["a binned board", base([open]), base([{ ...open, col: 1 }], { bin: "archive" }), false],
    [
      "a done lane in the archive",
      base([open]),
      { boards: [{ id: "b", cols: [lanes()[0], { ...lanes()[1], bin: "archive" }], items: [{ ...open, col: 1 }] }] },
      false,
    ],
  ])("%s", (_, before, after, expected) => expect(finishedTaskIn(before, after)).toBe(expected));
});
