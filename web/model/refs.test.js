import { expect, test } from "vitest";
import { resolveTask, sameTask, taskKey, taskRef } from "./refs.js";
import { makeColumn } from "./workspace.js";
import { board, task, workspace } from "./testkit.js";

const ws = workspace([
  board({
    id: "A",
    cols: [makeColumn("А", "todo"), { ...makeColumn("Б", "done"), bin: "archive" }, makeColumn("В", "done")],
    items: [task({ id: "a" }), task({ id: "b", col: 1 }), task({ id: "c", col: 2 }), task({ id: "x", bin: "trash" })],
  }),
  board({ id: "Z", bin: "trash", items: [task({ id: "z" })] }),
]);

test.each([
  ["a live task", { board: "A", task: "a" }, { board: 0, finished: false }],
  ["a task in a done lane", { board: "A", task: "c" }, { board: 0, finished: true }],
  ["a task in an archived lane", { board: "A", task: "b" }, null],
  ["a binned task", { board: "A", task: "x" }, null],
  ["a task of a binned board", { board: "Z", task: "z" }, null],
  ["a missing task", { board: "A", task: "nope" }, null],
])("resolveTask: %s", (_, ref, expected) => {
  const resolved = resolveTask(ws, ref);
  if (!expected) expect(resolved).toBeNull();
  else {
    expect(resolved).toMatchObject(expected);
    expect(taskRef(ws, resolved)).toEqual(ref);
  }
});

test("keys and sameness", () => {
  expect(taskKey({ board: "A", task: "a" })).toBe('["A","a"]');
  expect(sameTask({ board: "A", task: "a" }, { task: "a", board: "A" })).toBe(true);
  expect(sameTask(null, { board: "A", task: "a" })).toBe(false);
});
