import { describe, expect, test } from "vitest";
import { exportArea } from "./canvas.js";
import { bandItems, bandRows, exportSheet } from "./canvasExport.js";

const item = (id, x, y, w, h, content = { kind: "rect", text: "" }) => ({ id, x, y, w, h, color: 0, content });

describe("bands of the export", () => {
  test.each([
    [100, 1],
    [100, 3],
    [7, 4],
    [4077, 4],
    [1, 4],
  ])("%i rows in %i bands are each drawn once, in order", (height, count) => {
    const bands = bandRows(height, count);
    expect(bands.length).toBeLessThanOrEqual(count);
    let next = 0;
    for (const { top, rows } of bands) {
      expect([top, rows > 0]).toEqual([next, true]);
      next = top + rows;
    }
    expect(next).toBe(height);
  });

  test("a band gets the items it shows, with their shadows, in their order", () => {
    const items = [
      item("low", 0, 900, 100, 100),
      item("top", 0, 0, 100, 100),
      item("across", 300, 400, 100, 300),
      // An arrow drawn upwards: its box runs from y 1000 up to 100.
      item("arrow", 0, 1000, 300, -900, { kind: "arrow" }),
      item("near", 500, 520, 50, 50),
    ];
    const area = exportArea(items);
    const [first, second] = bandRows(area.pixels.height, 2);
    const ids = (band) => bandItems(items, area, band.top, band.rows).map((i) => i.id);
    // The band's edge lies at y 500: the item 20 below it still casts its shadow above it.
    expect(area.y + second.top / area.scale).toBeCloseTo(500, 0);
    expect(ids(first)).toEqual(["top", "across", "arrow", "near"]);
    expect(ids(second)).toEqual(["low", "across", "arrow", "near"]);
  });
});

describe("what the export's workers get", () => {
  const workspace = {
    boards: [{ id: "b", name: "Работа", cols: [{ name: "Сейчас" }], items: [{ id: "t", name: "Позвонить", col: 0 }] }],
    personal: { notes: [] },
  };
  const picture = "data:image/jpeg;base64,AAAA";
  const items = [
    item("p1", 0, 0, 10, 10, { kind: "image", data: picture }),
    item("card", 0, 0, 10, 10, { kind: "task", ref: { board: "b", task: "t" } }),
    item("p2", 0, 0, 10, 10, { kind: "image", data: picture }),
    item("p3", 0, 0, 10, 10, { kind: "image", data: "data:image/jpeg;base64,BBBB" }),
    item("note", 0, 0, 10, 10, { kind: "sticky", text: "Мысль" }),
  ];

  test("each picture once under a short key, and the cards' texts from the workspace", () => {
    const sheet = exportSheet(items, workspace);
    expect(sheet.items.map((i) => i.content.data ?? null)).toEqual(["#0", null, "#0", "#1", null]);
    expect([...sheet.keys]).toEqual([
      [picture, "#0"],
      ["data:image/jpeg;base64,BBBB", "#1"],
    ]);
    expect(sheet.texts).toEqual({ card: { label: "Работа  ·  Сейчас", text: "Позвонить", missing: false } });
    // The sheet itself is left as it was.
    expect(items[0].content.data).toBe(picture);
  });
});
