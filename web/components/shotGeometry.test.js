import { describe, expect, test } from "vitest";
import {
  SHOT_TOOLS,
  clamp,
  clipRect,
  cropOperation,
  dragRect,
  lastCrop,
  rectAt,
  rectFrom,
  undoHistory,
} from "./shotGeometry.js";

const bounds = { x: 0, y: 0, w: 100, h: 80 };

describe("shot geometry", () => {
  test("tools in toolbar order", () => {
    expect(SHOT_TOOLS.map((t) => t.id)).toEqual([
      "crop",
      "pen",
      "marker",
      "line",
      "arrow",
      "rect",
      "oval",
      "text",
      "number",
      "blur",
      "pixel",
      "cover",
    ]);
    expect(SHOT_TOOLS[11]).toEqual({ id: "cover", name: "Сплошная заливка", icon: "cover" });
  });

  test.each([
    [
      "rectFrom spans two points in any order",
      () => rectFrom({ x: 9, y: 2 }, { x: 3, y: 7 }),
      { x: 3, y: 2, w: 6, h: 5 },
    ],
    [
      "clipRect keeps the inside, relative to the bounds",
      () => clipRect({ x: -5, y: 70, w: 20, h: 20 }, { x: 0, y: 60, w: 100, h: 20 }),
      { x: 0, y: 10, w: 15, h: 10 },
    ],
    ["clipRect outside is nothing", () => clipRect({ x: 200, y: 0, w: 5, h: 5 }, bounds), null],
    [
      "rectAt excludes the right edge",
      () =>
        rectAt(
          [
            { x: 0, y: 0, w: 10, h: 10 },
            { x: 10, y: 0, w: 10, h: 10 },
          ],
          { x: 10, y: 5 },
        ),
      { x: 10, y: 0, w: 10, h: 10 },
    ],
    [
      "move stays inside the bounds",
      () => dragRect({ x: 10, y: 10, w: 30, h: 20 }, "move", { x: 0, y: 0 }, { x: 90, y: -50 }, bounds),
      { x: 70, y: 0, w: 30, h: 20 },
    ],
    [
      "an edge dragged past its opposite is normalised",
      () => dragRect({ x: 10, y: 10, w: 30, h: 20 }, "e", { x: 40, y: 0 }, { x: 0, y: 0 }, bounds),
      { x: 0, y: 10, w: 10, h: 20 },
    ],
    [
      "a corner is clamped to the bounds",
      () => dragRect({ x: 10, y: 10, w: 30, h: 20 }, "se", { x: 0, y: 0 }, { x: 500, y: 500 }, bounds),
      { x: 10, y: 10, w: 90, h: 70 },
    ],
    ["clamp", () => [clamp(-1, 0, 5), clamp(9, 0, 5), clamp(3, 0, 5)], [0, 5, 3]],
  ])("%s", (_, run, expected) => expect(run()).toEqual(expected));

  test("undo after two operations and a new one leaves one past operation plus the new one and no future", () => {
    let s = { past: [], future: [] };
    s = undoHistory(s, "a");
    s = undoHistory(s, "b");
    s = undoHistory(s, "undo");
    expect(s).toEqual({ past: ["a"], future: ["b"] });
    s = undoHistory(s, "c");
    expect(s).toEqual({ past: ["a", "c"], future: [] });
    expect(undoHistory(s, "redo")).toBe(s);
    const empty = { past: [], future: [] };
    expect(undoHistory(empty, "undo")).toBe(empty);
  });

  test("the last crop", () => {
    const ops = [
      cropOperation({ x: 1, y: 2, w: 3, h: 4 }),
      { type: "pen", points: [], color: "#fff", size: 2 },
      cropOperation({ x: 5, y: 5, w: 10, h: 10 }),
    ];
    expect(ops[0]).toEqual({
      type: "crop",
      points: [
        { x: 1, y: 2 },
        { x: 4, y: 6 },
      ],
      color: "",
      size: 0,
    });
    expect(lastCrop(ops)).toEqual({ x: 5, y: 5, w: 10, h: 10 });
    expect(lastCrop([])).toBeNull();
  });
});
