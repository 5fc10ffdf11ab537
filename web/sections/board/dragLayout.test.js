import { describe, expect, test } from "vitest";
import { dropTarget, firstAbove } from "./dragLayout.js";

// Two lanes of 300 px with a gap; cards 50 px high every 60 px from y 100.
const lane = (col, left, ids) => ({
  col,
  left,
  right: left + 300,
  top: 80,
  bottom: 900,
  ids,
  mids: ids.map((_, i) => 125 + 60 * i),
});
const layout = (() => {
  const lanes = [lane(0, 0, ["a", "b", "c"]), lane(2, 320, ["d"])];
  return { lanes, lefts: lanes.map((l) => l.left) };
})();

describe("drop targets", () => {
  test.each([
    ["above the first card", 10, 90, "x", { col: 0, before: "a" }],
    ["below the middle of the first", 10, 130, "x", { col: 0, before: "b" }],
    ["below the last card: the end of the lane", 10, 600, "x", { col: 0 }],
    ["on the dragged card's own slot: the next card", 10, 150, "b", { col: 0, before: "c" }],
    ["the dragged card is the last: the end", 10, 230, "c", { col: 0 }],
    ["in the second lane, by its own index", 330, 50 + 80, "a", { col: 2 }],
    ["in the gap between lanes", 310, 200, "a", null],
    ["left of every lane", -5, 200, "a", null],
    ["above the lanes", 10, 20, "a", null],
  ])("%s", (_, x, y, drag, expected) => expect(dropTarget(layout, x, y, drag)).toEqual(expected));

  test("the binary search finds the first value above", () => {
    const values = [1, 3, 3, 7];
    expect([0, 1, 3, 5, 7, 8].map((y) => firstAbove(values, y))).toEqual([0, 1, 3, 3, 4, 4]);
  });
});
