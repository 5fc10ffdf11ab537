import { describe, expect, test } from "vitest";
import {
  applyRuleAction,
  applyRulesAndRepeats,
  boardFromTemplate,
  freshCopy,
  newRule,
  nextCopy,
  rulesNotice,
  shiftTask,
  templateFrom,
} from "./rules.js";
import { makeColumn } from "./workspace.js";
import { board, deepFreeze, details, task, workspace } from "./testkit.js";

const rule = (event, action, value = "", fields = {}) => ({
  id: `${event}-${action}`,
  name: "П",
  enabled: true,
  board: -1,
  event,
  condition: "",
  action,
  value,
  ...fields,
});
const steps = (...oks) => [{ name: "Л", steps: oks.map((ok, i) => ({ text: "ш" + i, ok })) }];
const withRules = (boards, rules, extra = {}) =>
  deepFreeze(workspace(boards, { design: { ...workspace([]).design, rules, ...extra } }));
const setTask = (ws, id, change) => ({
  ...ws,
  boards: ws.boards.map((b) =>
    b.items.some((t) => t.id === id) ? { ...b, items: b.items.map((t) => (t.id === id ? change(t) : t)) } : b,
  ),
});
const findTask = (ws, id) => ws.boards.flatMap((b) => b.items).find((t) => t.id === id);
const TODAY = "2025-03-14";

describe("rules", () => {
  test("a checked rule fires when the last step is ticked, not for a task that was complete already", () => {
    const prev = withRules(
      [
        board({
          items: [
            task({ id: "a", details: details({ lists: steps(true, false) }) }),
            task({ id: "b", details: details({ lists: steps(true) }) }),
          ],
        }),
      ],
      [rule("checked", "move", "done")],
    );
    const next = setTask(
      setTask(prev, "a", (t) => ({ ...t, details: details({ lists: steps(true, true) }) })),
      "b",
      (t) => ({
        ...t,
        details: details({ lists: [...steps(true), { name: "Новый", steps: [{ text: "x", ok: true }] }] }),
      }),
    );
    const result = applyRulesAndRepeats(prev, next, TODAY);
    expect(findTask(result.workspace, "a").col).toBe(2);
    expect(findTask(result.workspace, "b").col).toBe(0);
    expect(result.applied).toBe(1);
  });

  test("a condition looks at the labels before the rules ran", () => {
    const prev = withRules(
      [board()],
      [rule("created", "label", "Ошибка"), rule("created", "priority", "3", { id: "p", condition: "ошибка" })],
    );
    const next = { ...prev, boards: [{ ...prev.boards[0], items: [task({ id: "n", p: 1 })] }] };
    const result = applyRulesAndRepeats(prev, next, TODAY);
    const made = findTask(result.workspace, "n");
    expect(made.details.labels.map((l) => l.name)).toEqual(["Ошибка"]);
    expect(made.tag).toBe("Ошибка");
    expect(made.p).toBe(1);
    expect(result.applied).toBe(1);
  });

  test("a move to a stage no open lane has changes nothing", () => {
    const b = board({
      cols: [makeColumn("А", "todo"), { ...makeColumn("Б", "done"), bin: "archive" }],
      items: [task({ id: "a" })],
    });
    const prev = withRules([b], [rule("created", "move", "done")]);
    const next = { ...prev, boards: [{ ...b, items: [...b.items, task({ id: "n" })] }] };
    const result = applyRulesAndRepeats(prev, next, TODAY);
    expect(result.workspace).toBe(next);
    expect(result.applied).toBe(0);
  });

  test("a board with the same task list is skipped, and rules of another board do not apply", () => {
    const prev = withRules(
      [board({ id: "A", items: [task({ id: "a" })] }), board({ id: "B" })],
      [rule("doing", "priority", "0", { board: 1 })],
    );
    const renamed = { ...prev, boards: [{ ...prev.boards[0], name: "Новое" }, prev.boards[1]] };
    expect(applyRulesAndRepeats(prev, renamed, TODAY).workspace).toBe(renamed);
    const moved = setTask(prev, "a", (t) => ({ ...t, col: 1 }));
    expect(applyRulesAndRepeats(prev, moved, TODAY).workspace).toBe(moved);
  });

  test.each([
    ["priority", rule("x", "priority", "0"), (t) => t.p, 0],
    [
      "deadline with the default reminder",
      rule("x", "deadline", "3"),
      (t) => [t.due, t.details?.reminder?.at],
      ["2025-03-17", "2025-03-17T08:00"],
    ],
    ["move by stage", rule("x", "move", "doing"), (t) => t.col, 1],
    ["check every step", rule("x", "check"), (t) => t.details.lists[0].steps.every((s) => s.ok), true],
    ["mute", rule("x", "mute"), (t) => t.details.reminder, undefined],
  ])("applyRuleAction %s", (_, r, read, expected) => {
    const t = deepFreeze(
      task({
        p: 3,
        details: details({ lists: steps(false, true), reminder: { minutes: -2, at: "2025-03-20T10:00" } }),
      }),
    );
    const undated = r.action === "deadline" ? deepFreeze(task({ p: 3 })) : t;
    expect(read(applyRuleAction(undated, board(), r, TODAY, 60))).toEqual(expected);
  });

  test("the deadline action gives no default reminder to a dated repeating task", () => {
    const repeating = deepFreeze(
      task({
        due: "2025-03-10",
        details: details({ repeat: { unit: "week", step: 1, anchor: 10, until: "", mode: "done" } }),
      }),
    );
    const next = applyRuleAction(repeating, board(), rule("x", "deadline", "3"), TODAY, 60);
    expect([next.due, next.details.reminder, next.details.repeat.anchor]).toEqual(["2025-03-17", undefined, 17]);
  });

  test.each([
    ["a label that exists, in another case", rule("x", "label", "звук"), task({ tag: "Звук" })],
    ["a priority that is already set", rule("x", "priority", "2"), task()],
    ["mute without reminder", rule("x", "mute"), task()],
    ["check with everything checked", rule("x", "check"), task({ details: details({ lists: steps(true) }) })],
  ])("applyRuleAction with %s returns the same task", (_, r, t) => {
    const frozen = deepFreeze(t);
    expect(applyRuleAction(frozen, board(), r, TODAY)).toBe(frozen);
  });

  test.each([
    [2, 1, "Применено правил · 2  /  Создано повторов · 1"],
    [1, 0, "Применено правил · 1"],
    [0, 3, "Создано повторов · 3"],
    [0, 0, ""],
  ])("rulesNotice(%i, %i)", (applied, repeats, text) => expect(rulesNotice(applied, repeats)).toBe(text));

  test("a new rule listens for finished checklists on the current board", () => {
    expect(newRule(workspace([board()]))).toMatchObject({
      event: "checked",
      action: "move",
      value: "done",
      enabled: true,
      condition: "",
      board: 0,
    });
    expect(newRule(workspace([board({ bin: "trash" })])).board).toBe(-1);
  });
});

describe("repeats", () => {
  const weekly = { unit: "week", step: 1, anchor: 10, until: "", mode: "done" };
  const repeating = (fields = {}) =>
    task({
      id: "r",
      due: "2025-03-10",
      details: details({
        lists: steps(true, true),
        comments: [{ text: "к", at: 1 }],
        repeat: weekly,
        history: [],
        percent: 50,
      }),
      ...fields,
    });

  test("finishing a weekly task adds a fresh copy due after today in the first open lane; the task loses its repeat", () => {
    const prev = withRules([board({ items: [repeating({ col: 1 })] })], []);
    const next = setTask(prev, "r", (t) => ({ ...t, col: 2 }));
    const { workspace: ws, repeats } = applyRulesAndRepeats(prev, next, TODAY);
    expect(repeats).toBe(1);
    const [done, copy] = ws.boards[0].items;
    expect(done.details.repeat).toBeUndefined();
    expect(copy).toMatchObject({ col: 0, due: "2025-03-17", steps: [] });
    expect(copy.id).not.toBe("r");
    expect(copy.details.comments).toEqual([]);
    expect(copy.details.lists[0].steps.every((s) => !s.ok)).toBe(true);
    expect(copy.details.history).toBeUndefined();
    expect(copy.details.percent).toBeUndefined();
    expect(copy.details.repeat).toEqual(weekly);
  });

  test("a repeating task on a board whose lanes are all done keeps its repeat and gets no copy", () => {
    const b = board({ cols: [makeColumn("Готово", "done")], items: [] });
    const prev = withRules([b], []);
    const next = { ...prev, boards: [{ ...b, items: [repeating({ col: 0 })] }] };
    const result = applyRulesAndRepeats(prev, next, TODAY);
    expect(result.repeats).toBe(0);
    expect(result.workspace).toBe(next);
  });

  test("catching up a calendar repeat makes the occurrence of today's period", () => {
    const calendar = { unit: "day", step: 2, anchor: 1, until: "", mode: "calendar" };
    const prev = withRules(
      [board({ items: [task({ id: "c", due: "2025-03-01", details: details({ repeat: calendar }) })] })],
      [],
    );
    const result = applyRulesAndRepeats(prev, prev, TODAY, true);
    expect(result.repeats).toBe(1);
    const [old, copy] = result.workspace.boards[0].items;
    expect(old.details.repeat).toBeUndefined();
    expect(copy.due).toBe("2025-03-13");
    expect(copy.details.repeat).toEqual(calendar);
    expect(applyRulesAndRepeats(result.workspace, result.workspace, TODAY, true).workspace).toBe(result.workspace);
  });

  test("a monthly copy keeps anchor 31 through February", () => {
    const monthly = { unit: "month", step: 1, anchor: 31, until: "", mode: "done" };
    const source = task({ due: "2025-01-31", details: details({ repeat: monthly }) });
    const feb = nextCopy(source, board(), monthly, "2025-02-28");
    expect(feb.details.repeat.anchor).toBe(31);
    const prev = withRules([board({ items: [{ ...feb, id: "f" }] })], []);
    const next = setTask(prev, "f", (t) => ({ ...t, col: 2 }));
    expect(applyRulesAndRepeats(prev, next, "2025-02-28").workspace.boards[0].items[1].due).toBe("2025-03-31");
  });

  test("the last copy of a series carries no repeat", () => {
    const ending = { unit: "day", step: 1, anchor: 1, until: "2025-03-15", mode: "done" };
    expect(
      nextCopy(task({ due: "2025-03-14", details: details({ repeat: ending }) }), board(), ending, "2025-03-15").details
        .repeat,
    ).toBeUndefined();
  });

  test("shiftTask moves a free-moment reminder and the repeat's end by the same days", () => {
    const t = deepFreeze(
      task({
        due: "2025-03-10",
        details: details({
          reminder: { minutes: -2, at: "2025-03-09T18:00" },
          repeat: { ...weekly, until: "2025-04-10" },
        }),
      }),
    );
    const moved = shiftTask(t, "2025-03-12");
    expect(moved.details.reminder.at).toBe("2025-03-11T18:00");
    expect(moved.details.repeat).toMatchObject({ until: "2025-04-12", anchor: 12 });
    const cleared = shiftTask(t, "");
    expect(cleared.details.repeat).toBeUndefined();
    expect(cleared.details.time).toBe("");
  });

  test("freshCopy keeps labels and lists but drops comments, history and progress", () => {
    const copy = freshCopy(deepFreeze(repeating({ bin: "archive" })), 1);
    expect(copy.bin).toBeUndefined();
    expect(copy.col).toBe(1);
    expect(Object.keys(copy.details).sort()).toEqual(["comments", "files", "labels", "lists", "repeat", "time"]);
  });
});

describe("templates", () => {
  test("a board made from a template moves the dates to the start day", () => {
    const src = board({
      name: "Спринт",
      fav: true,
      items: [
        task({
          name: "a",
          due: "2025-03-10",
          details: details({ repeat: { unit: "month", step: 1, anchor: 10, until: "", mode: "done" } }),
        }),
        task({ name: "b", col: 1, due: "2025-03-12" }),
        task({ name: "c", col: 2 }),
      ],
    });
    const template = templateFrom(deepFreeze(src), "Шаблон");
    expect(template).toMatchObject({ name: "Шаблон", kind: "board" });
    expect(template.board).toMatchObject({ name: "Спринт", fav: false });
    const made = boardFromTemplate(template, "Новый спринт", "2025-04-01");
    expect(made.name).toBe("Новый спринт");
    expect(made.items.map((t) => [t.name, t.due, t.col])).toEqual([
      ["a", "2025-04-01", 0],
      ["b", "2025-04-03", 1],
      ["c", "", 2],
    ]);
    expect(made.items[0].details.repeat.anchor).toBe(1);
  });

  test("a card template holds one task in lane 0 of a new board", () => {
    const src = board({ name: "Работа", symbol: "work", items: [task({ name: "карточка", col: 2 })] });
    const template = templateFrom(src, "Карточка", src.items[0]);
    expect(template.kind).toBe("card");
    expect(template.board.symbol).toBe("work");
    expect(template.board.items.map((t) => [t.name, t.col])).toEqual([["карточка", 0]]);
    expect(templateFrom(src, "Пустой", null, false).board.items).toEqual([]);
  });
});

test("a legacy task keeps its checklist once when rules give it details", () => {
  const legacy = deepFreeze(task({ tag: "Звук", steps: [{ text: "а", ok: false }] }));
  const labelled = applyRuleAction(legacy, board(), rule("x", "label", "Дом"), TODAY);
  expect(labelled.steps).toEqual([]);
  expect(labelled.details.lists).toEqual([{ name: "Чек-лист", steps: legacy.steps }]);
  expect(labelled.details.labels.map((l) => l.name)).toEqual(["Звук", "Дом"]);
  expect(labelled.tag).toBe("Звук");
});
