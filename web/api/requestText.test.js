import { expect, test } from "vitest";
import { jsonText, saveRequestText } from "./requestText.js";
import { buildFixture } from "../model/fixtures/build.js";

const fixture = buildFixture();

test.each([
  ["the fixture workspace", fixture],
  [
    "undefined members, nulls in arrays, odd numbers and keys",
    {
      a: undefined,
      b: [undefined, () => 1, null, NaN, -0, 1e21, 0.1],
      'ключ "q"': "\u2028ё\u0000",
      d: { toJSON: () => "x" },
      nested: { deeper: { deepest: { more: [{ leaf: [1, { x: undefined }] }] } } },
      date: new Date(0),
    },
  ],
  ["empty containers", { a: {}, b: [], c: [[[[[]]]]] }],
])("%s gives the text JSON.stringify gives", (_, value) => {
  expect(jsonText(value)).toBe(JSON.stringify(value));
  expect(jsonText(value)).toBe(JSON.stringify(value));
});

test("a save request with and without uploads", () => {
  expect(saveRequestText(fixture)).toBe(JSON.stringify({ request: { type: "save", workspace: fixture } }));
  const uploads = { f1: "QUJD", f2: "" };
  expect(saveRequestText(fixture, uploads)).toBe(
    JSON.stringify({ request: { type: "save", workspace: { ...fixture, uploads } } }),
  );
  expect(saveRequestText({}, uploads)).toBe(JSON.stringify({ request: { type: "save", workspace: { uploads } } }));
});

test("a changed task shows in the next text, shared records keep their cached text", () => {
  const first = jsonText(fixture);
  const board = fixture.boards[0];
  const moved = { ...fixture, boards: [moveTaskSomewhere(board), ...fixture.boards.slice(1)] };
  expect(jsonText(moved)).toBe(JSON.stringify(moved));
  expect(jsonText(fixture)).toBe(first);
});

function moveTaskSomewhere(board) {
  const task = board.items[0];
  const renamed = { ...task, name: task.name + " (изменено)" };
  return { ...board, items: [renamed, ...board.items.slice(1)] };
}
