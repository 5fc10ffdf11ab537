import { expect, test } from "vitest";
import { rowWindow, viewRows } from "./rowWindow.js";

test.each([
  [
    "the top of a long list: the view, four beyond it and the last row",
    { at: 0, span: 3, count: 100 },
    [0, 1, 2, 3, 4, 5, 6, 99],
  ],
  [
    "scrolled: four rows on either side, the first and the last",
    { at: 50, span: 2, count: 100 },
    [0, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 99],
  ],
  [
    "the focused row and its neighbours far from the view",
    { at: 0, span: 1, count: 100, focused: 70 },
    [0, 1, 2, 3, 4, 69, 70, 71, 99],
  ],
  ["a list shorter than the view: every row once", { at: 0, span: 10, count: 3, focused: 2 }, [0, 1, 2]],
  ["scrolled past the end (a list that shrank): only rows that exist", { at: 40, span: 5, count: 10 }, [0, 9]],
  ["no rows", { at: 0, span: 5, count: 0, focused: 0 }, []],
])("%s", (_, input, drawn) => {
  expect(rowWindow({ extra: 4, ...input })).toEqual(drawn);
});

const range = (from, to) => Array.from({ length: to - from }, (_, i) => from + i);

test.each([
  // count, list top in the view, view height, pitch → rows drawn
  [100, 0, 400, 40, [...range(0, 14), 99]],
  [100, -2000, 400, 40, [0, ...range(46, 64), 99]],
  [100, -3900, 400, 40, [0, ...range(93, 100)]],
  [100, 1000, 400, 40, [0, 99]],
  [100, 500, 400, 40, [0, 1, 99]],
  [5, 0, 400, 40, range(0, 5)],
  [0, 0, 400, 40, []],
])("%i rows at %i in a view of %i, %i apart: %j", (count, top, view, pitch, rows) => {
  expect(rowWindow({ ...viewRows(top, view, pitch), count })).toEqual(rows);
});
