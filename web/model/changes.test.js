import { describe, expect, test } from "vitest";
import {
  addBoard,
  binTask,
  chooseTheme,
  planTask,
  removeReminder,
  restoreBoard,
  restoreLane,
  restoreTask,
  reviewOnStart,
  saveReminder,
  saveTask,
  setBoardFields,
  setCurrent,
  setDesign,
  startTaskFocus,
  toggleFavourite,
  finishWelcome,
} from "./changes.js";
import { at, board, deepFreeze, task, workspace } from "./testkit.js";

const two = () =>
  deepFreeze(
    workspace(
      [
        board({ id: "b1", items: [task({ id: "a" }), task({ id: "x", bin: "trash" })] }),
        board({ id: "b2", fav: true }),
      ],
      { current: 0 },
    ),
  );

describe("board and workspace changes", () => {
  test.each([
    ["another board", 1, 1, true],
    ["the current board", 0, 0, false],
    ["a missing board", 5, 0, false],
  ])("setCurrent to %s", (_, index, current, changed) => {
    const ws = two();
    const next = setCurrent(ws, index);
    expect(next.current).toBe(current);
    expect(next !== ws).toBe(changed);
  });

  test("addBoard appends the board and makes it current", () => {
    const made = board({ id: "b3" });
    const next = addBoard(two(), made);
    expect(next.boards.map((b) => b.id)).toEqual(["b1", "b2", "b3"]);
    expect(next.current).toBe(2);
  });

  test("setDesign keeps the other design fields", () => {
    const next = setDesign(two(), { hidden: true, views: [] });
    expect(next.design).toMatchObject({ hidden: true, views: [], cardWidth: 300, key: "#8062ee" });
  });

  test("chooseTheme sets whether the theme is light", () => {
    expect(chooseTheme(two(), "dark", "#111111").design).toMatchObject({ theme: "dark", key: "#111111", light: false });
  });

  test.each([
    ["a name", 1, { name: "Новое" }, (ws) => ws.boards[1].name === "Новое" && ws.current === 0],
    ["the bin of the current board", 0, { bin: "archive" }, (ws) => ws.boards[0].bin === "archive" && ws.current === 1],
  ])("setBoardFields changes %s", (_, index, fields, check) =>
    expect(check(setBoardFields(two(), index, fields))).toBe(true),
  );

  test("setBoardFields and toggleFavourite on a missing board change nothing", () => {
    const ws = two();
    expect(setBoardFields(ws, 9, { name: "x" })).toBe(ws);
    expect(toggleFavourite(ws, 9)).toBe(ws);
  });

  test("toggleFavourite flips the flag of that board only", () => {
    const next = toggleFavourite(two(), 1);
    expect(next.boards.map((b) => b.fav)).toEqual([false, false]);
  });

  test("restoreBoard drops the bin and opens the board", () => {
    const ws = deepFreeze(workspace([board({ id: "b1" }), board({ id: "b2", bin: "trash" })]));
    const next = restoreBoard(ws, 1);
    expect("bin" in next.boards[1]).toBe(false);
    expect(next.current).toBe(1);
  });

  test("restoreLane and restoreTask unfold the lane they bring back", () => {
    const b = deepFreeze(board({ items: [task({ id: "t", col: 1, bin: "archive" })] }));
    const folded = deepFreeze({
      ...b,
      cols: b.cols.map((l, i) => (i === 1 ? { ...l, bin: "trash", collapsed: true } : l)),
    });
    const lane = restoreLane(folded, 1).cols[1];
    expect(lane.collapsed).toBe(false);
    expect("bin" in lane).toBe(false);
    const back = restoreTask(
      deepFreeze({ ...b, cols: b.cols.map((l, i) => (i === 1 ? { ...l, collapsed: true } : l)) }),
      "t",
    );
    expect("bin" in back.items[0]).toBe(false);
    expect(back.cols[1].collapsed).toBe(false);
    expect(restoreTask(b, "none")).toBe(b);
  });

  test.each([
    ["to the archive", "a", "archive", "archive"],
    ["out of the trash", "x", "", undefined],
  ])("binTask moves a task %s", (_, id, bin, expected) => {
    const b = two().boards[0];
    const next = binTask(b, id, bin);
    expect(next.items.find((t) => t.id === id).bin).toBe(expected);
    expect(binTask(b, "missing", "trash")).toBe(b);
  });
});

describe("reminders", () => {
  const ws = deepFreeze(workspace([board()], { reminders: [{ id: "r1", text: "Позвонить" }] }));

  test.each([
    ["replaces a known reminder in place", { id: "r1", text: "Написать" }, ["r1:Написать"]],
    ["appends a new one", { id: "r2", text: "Купить" }, ["r1:Позвонить", "r2:Купить"]],
  ])("saveReminder %s", (_, reminder, expected) => {
    expect(saveReminder(ws, reminder).reminders.map((r) => r.id + ":" + r.text)).toEqual(expected);
  });

  test("saveReminder works on a workspace without a reminder list", () => {
    const { reminders: _, ...bare } = ws;
    expect(saveReminder(bare, { id: "r9" }).reminders).toEqual([{ id: "r9" }]);
  });

  test("removeReminder drops only that reminder, and an unknown id changes nothing", () => {
    expect(removeReminder(ws, "r1").reminders).toEqual([]);
    expect(removeReminder(ws, "nope")).toBe(ws);
  });
});

describe("saveTask", () => {
  const day = "2026-03-02";
  const folded = () => {
    const b = board({ id: "b1", items: [task({ id: "a", col: 1 })] });
    return deepFreeze(workspace([{ ...b, cols: b.cols.map((l, i) => (i === 1 ? { ...l, collapsed: true } : l)) }]));
  };
  const planned = (ws) => (ws.personal.days[day] ?? []).map((r) => r.board + "/" + r.task);

  test.each([
    ["a new task, planned", task({ id: "n", col: 1 }), { isNew: true, plan: true }, ["a", "n"], false, ["b1/n"]],
    ["an edited task, not planned", task({ id: "a", col: 1, name: "Новое имя" }), { plan: false }, ["a"], false, []],
    [
      "a binned task leaves its lane folded and the plan alone",
      task({ id: "a", col: 1, bin: "trash" }),
      { plan: true },
      ["a"],
      true,
      [],
    ],
  ])("%s", (_, edited, options, ids, collapsed, plan) => {
    const next = saveTask(folded(), 0, edited, { planDay: day, ...options });
    expect(next.boards[0].items.map((t) => t.id)).toEqual(ids);
    expect(next.boards[0].items.find((t) => t.id === edited.id)).toEqual(edited);
    expect(next.boards[0].cols[1].collapsed).toBe(collapsed);
    expect(planned(next)).toEqual(plan);
  });

  test("saveTask on a missing board changes nothing", () => {
    const ws = folded();
    expect(saveTask(ws, 3, task(), { isNew: true, planDay: day })).toBe(ws);
  });

  test("planTask puts a task on and off the day", () => {
    const ref = { board: "b1", task: "a" };
    const on = planTask(folded(), day, ref, true);
    expect(planned(on)).toEqual(["b1/a"]);
    expect(planned(planTask(on, day, ref, false))).toEqual([]);
    expect(planTask(on, day, ref, true)).toBe(on);
  });
});

describe("focus at start and on a task", () => {
  test("startTaskFocus starts the timer on the task", () => {
    const next = startTaskFocus(two(), { board: "b1", task: "a" }, at(2026, 3, 2, 10));
    expect(next.personal.focus).toEqual({ board: "b1", task: "a" });
    expect(next.personal.timer).toMatchObject({ since: at(2026, 3, 2, 10), elapsed: 0 });
  });

  test("reviewOnStart leaves a workspace without a running timer as it is", () => {
    const ws = two();
    expect(reviewOnStart(ws, at(2026, 3, 2))).toBe(ws);
  });
});

describe("the first meeting with the mascot", () => {
  test.each([
    [
      "a chosen look is kept, normalised",
      { skin: "Неведомая", name: "Пушок" },
      (kest) => expect(kest).toMatchObject({ skin: "Мята", name: "Пушок" }),
    ],
    ["put off, the look is null", null, (kest) => expect(kest).toBeNull()],
  ])("%s, and the welcome is over", (_, look, check) => {
    const ws = workspace([board()]);
    const next = finishWelcome({ ...ws, design: { ...ws.design, intro: "new" } }, look);
    expect(next.design.intro).toBe("done");
    check(next.personal.kest);
  });
});
