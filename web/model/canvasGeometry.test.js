import { describe, expect, it } from "vitest";
import {
  borderPoint,
  colorOf,
  cutLines,
  fitCamera,
  gridStep,
  grownHeight,
  handleAt,
  hitTest,
  hitsItem,
  itemColors,
  luminance,
  mix,
  routeConnectors,
  toCanvas,
  visibleIn,
  wrapText,
  zoomAt,
} from "./canvasGeometry.js";
import { moveItems, removeItems } from "./canvas.js";

const item = (id, kind, x, y, w, h, content = {}) => ({
  id,
  x,
  y,
  w,
  h,
  color: 0,
  content: { kind, text: "", ...content },
});
const mono = (text) => text.length * 10;

describe("hit tests", () => {
  const rect = item("r", "rect", 0, 0, 100, 50);
  const oval = item("o", "oval", 0, 0, 100, 50);
  const line = item("l", "line", 0, 0, 100, 0);
  const pen = {
    id: "p",
    x: 10,
    y: 10,
    w: 20,
    h: 20,
    color: 0,
    content: {
      kind: "pen",
      points: [
        { x: 0, y: 0 },
        { x: 20, y: 0 },
        { x: 20, y: 20 },
      ],
    },
  };
  const dot = { id: "d", x: 50, y: 50, w: 0, h: 0, color: 0, content: { kind: "pen", points: [{ x: 0, y: 0 }] } };
  it.each([
    ["box corner, inclusive", rect, { x: 100, y: 50 }, 1, true],
    ["box left edge", rect, { x: 0, y: 25 }, 1, true],
    ["just past the box", rect, { x: 100.01, y: 25 }, 1, false],
    ["oval centre", oval, { x: 50, y: 25 }, 1, true],
    ["oval's box corner is outside the ellipse", oval, { x: 2, y: 2 }, 1, false],
    ["oval on its right vertex", oval, { x: 100, y: 25 }, 1, true],
    ["line within 3 units at zoom 2", line, { x: 50, y: 3 }, 2, true],
    ["line 4 units away at zoom 2", line, { x: 50, y: 4 }, 2, false],
    ["line 5.9 units away at zoom 1", line, { x: 50, y: 5.9 }, 1, true],
    ["line 6.1 units away at zoom 1", line, { x: 50, y: 6.1 }, 1, false],
    ["line 50 units away zoomed out to 0.1", line, { x: 50, y: 59 }, 0.1, true],
    ["past the line's end", line, { x: 107, y: 0 }, 1, false],
    ["stroke on its second segment", pen, { x: 32, y: 22 }, 1, true],
    ["inside the stroke's box but off its segments", pen, { x: 15, y: 25 }, 1, false],
    ["one-point stroke near its point", dot, { x: 53, y: 53 }, 1, true],
  ])("%s", (_, it2, point, zoom, hit) => expect(hitsItem(it2, point, zoom)).toBe(hit));

  it("finds the topmost item, skipping those refused", () => {
    const items = [
      item("a", "rect", 0, 0, 100, 100),
      item("b", "sticky", 50, 50, 100, 100),
      item("c", "arrow", 0, 0, 10, 10),
    ];
    expect(hitTest(items, { x: 60, y: 60 })).toBe(1);
    expect(hitTest(items, { x: 20, y: 20 })).toBe(0);
    expect(hitTest(items, { x: 5, y: 5 })).toBe(2);
    expect(hitTest(items, { x: 5, y: 5 }, 1, (i) => i.content.kind !== "arrow")).toBe(0);
    expect(hitTest(items, { x: 500, y: 5 })).toBe(-1);
  });

  it.each([
    [item("r", "rect", 0, 0, 100, 50), { x: 108, y: 56 }, 1, "corner"],
    [item("r", "rect", 0, 0, 100, 50), { x: 108, y: 56 }, 2, null],
    [item("l", "arrow", 0, 0, 100, 0), { x: 2, y: 2 }, 1, "start"],
    [item("l", "arrow", 0, 0, 100, 0), { x: 95, y: 0 }, 1, "end"],
  ])("handle of %o at %o (zoom %s) is %s", (it2, point, zoom, handle) =>
    expect(handleAt(it2, point, zoom)).toBe(handle),
  );
});

describe("connectors", () => {
  const a = item("a", "rect", 0, 0, 100, 100);
  const b = item("b", "oval", 300, 0, 100, 100);
  const arrow = item("x", "arrow", 0, 0, 10, 10, { from: "a", to: "b" });

  it("puts attached ends on the borders, the box for a rectangle and the ellipse for an oval", () => {
    const [, , routed] = routeConnectors([a, b, arrow]);
    expect(routed).toMatchObject({ x: 100, y: 50, w: 200, h: 0 });
    expect(borderPoint(b, { x: 350, y: -1000 })).toEqual({ x: 350, y: 0 });
    const diagonal = borderPoint(b, { x: 450, y: 100 });
    expect(((diagonal.x - 350) / 50) ** 2 + ((diagonal.y - 50) / 50) ** 2).toBeCloseTo(1, 9);
  });

  it("follows its items after a move and keeps the list when nothing changes", () => {
    const routed = routeConnectors([a, b, arrow]);
    expect(routeConnectors(routed)).toBe(routed);
    const moved = moveItems(routed, ["b"], 0, 300);
    const now = moved[2];
    // From the centre (50, 50) towards (350, 350): leaves the square at its corner.
    expect(now.x).toBeCloseTo(100);
    expect(now.y).toBeCloseTo(100);
    const end = { x: now.x + now.w, y: now.y + now.h };
    expect(((end.x - 350) / 50) ** 2 + ((end.y - 350) / 50) ** 2).toBeCloseTo(1, 9);
    expect(now.content).toEqual({ kind: "arrow", text: "", from: "a", to: "b" });
  });

  it("moved alone keeps no attachment to items left behind; moved with one keeps that one", () => {
    const routed = routeConnectors([a, b, arrow]);
    const alone = moveItems(routed, ["x"], 0, 500)[2];
    expect(alone.content.from).toBeUndefined();
    expect(alone.content.to).toBeUndefined();
    expect(alone).toMatchObject({ x: 100, y: 550, w: 200, h: 0 });
    const withA = moveItems(routed, ["x", "a"], -100, 0)[2];
    expect(withA.content.from).toBe("a");
    expect(withA.content.to).toBeUndefined();
  });

  it("drops the attachment of a deleted target and keeps the end where it was drawn", () => {
    const routed = routeConnectors([a, b, arrow]);
    const [, left] = removeItems(routed, ["b"]);
    expect(left.content).toEqual({ kind: "arrow", text: "", from: "a" });
    expect(left).toMatchObject({ x: 100, y: 50, w: 200, h: 0 });
  });

  it("never attaches to a line, an arrow or a stroke", () => {
    const other = item("y", "line", 0, 200, 50, 0, { from: "x" });
    const [, , , kept] = routeConnectors([a, b, arrow, other]);
    expect(kept.content.from).toBeUndefined();
  });
});

describe("camera", () => {
  it.each([
    ["the default camera when empty", [], 1000, 800, { x: 0, y: 0, zoom: 1 }],
    ["a small item at 125 % at most", [item("a", "rect", 0, 0, 100, 100)], 1000, 800, { x: 50, y: 50, zoom: 1.25 }],
    [
      "wide content fits the width less 220 pixels",
      [item("a", "rect", -1000, 0, 1000, 10), item("b", "rect", 0, 0, 1000, 10)],
      1220,
      800,
      { x: 0, y: 5, zoom: 0.5 },
    ],
    [
      "tall content fits the height",
      [item("a", "rect", 0, 0, 10, 2000), item("l", "line", 10, 2000, -10, -10)],
      1000,
      620,
      { x: 5, y: 1000, zoom: 0.2 },
    ],
    ["huge content stops at 5 %", [item("a", "rect", 0, 0, 1e6, 10)], 1000, 800, { x: 5e5, y: 5, zoom: 0.05 }],
  ])("fit: %s", (_, items, w, h, camera) => expect(fitCamera(items, w, h)).toEqual(camera));

  it("zooms around the pointer, keeping the point under it, within 5 % and 500 %", () => {
    const camera = { x: 100, y: 50, zoom: 1 };
    const next = zoomAt(camera, 2, 200, -100);
    expect(toCanvas(next, 200, -100)).toEqual(toCanvas(camera, 200, -100));
    expect(next.zoom).toBe(2);
    expect(zoomAt({ x: 0, y: 0, zoom: 4 }, 2).zoom).toBe(5);
    expect(zoomAt({ x: 0, y: 0, zoom: 0.06 }, 0.5).zoom).toBe(0.05);
    const top = { x: 0, y: 0, zoom: 5 };
    expect(zoomAt(top, 1.2)).toBe(top);
  });

  it.each([
    [1, 24],
    [0.55, 13.2],
    [0.5, 24],
    [0.2, 19.2],
    [2, 48],
  ])("grid step at zoom %s is %s pixels", (zoom, step) => expect(gridStep(zoom)).toBeCloseTo(step, 9));

  it("draws only items within the view plus 24 units", () => {
    const camera = { x: 0, y: 0, zoom: 2 };
    expect(visibleIn(item("a", "rect", 148, 0, 10, 10), camera, 500, 400)).toBe(true);
    expect(visibleIn(item("a", "rect", 150, 0, 10, 10), camera, 500, 400)).toBe(false);
    expect(visibleIn(item("a", "line", 300, 300, -400, -400), camera, 500, 400)).toBe(true);
  });
});

describe("text", () => {
  it.each([
    ["words wrap at spaces", "один два три", 80, ["один два", "три"]],
    ["line breaks stay", "а\nб", 100, ["а", "б"]],
    ["a long word breaks between characters", "абвгдежзик", 40, ["абвг", "дежз", "ик"]],
    ["a long word after a short one starts a line", "да абвгдежзик", 50, ["да", "абвгд", "ежзик"]],
    ["empty text is one empty line", "", 100, [""]],
  ])("%s", (_, text, width, lines) => expect(wrapText(text, width, mono)).toEqual(lines));

  it("cuts to whole lines ending in an ellipsis", () => {
    expect(cutLines(["аааа", "бббб", "вввв"], 2, 40, mono)).toEqual(["аааа", "ббб…"]);
    expect(cutLines(["а", "б"], 2, 40, mono)).toEqual(["а", "б"]);
  });

  it.each([
    [
      "a sticky grows by 32 over its lines of 18",
      { kind: "sticky", text: "слово ".repeat(30).trim() },
      208,
      164,
      Math.ceil(10 * 18 * 1.35) + 32,
    ],
    ["a sticky that fits keeps its height", { kind: "sticky", text: "коротко" }, 208, 164, 164],
    [
      "text grows by 1 over its lines of 23",
      { kind: "text", text: "а\nб\nв\nг\nд" },
      270,
      108,
      Math.ceil(5 * 23 * 1.35) + 1,
    ],
    ["a shape never grows", { kind: "rect", text: "а\nб\nв\nг\nд\nе\nж" }, 194, 118, 118],
  ])("%s", (_, content, w, h, grown) => {
    const measure = (text, size) => text.length * size * 0.5;
    expect(grownHeight({ x: 0, y: 0, w, h, content }, measure)).toBe(grown);
  });
});

describe("colours", () => {
  it("mixes per channel and weighs luminance in sRGB", () => {
    expect(mix("#ffffff", "#000000", 0.5)).toBe("#808080");
    expect(mix("#ff0000", "#0000ff", 0.25)).toBe("#4000bf");
    expect(luminance("#ffffff")).toBeCloseTo(1, 9);
    expect(luminance("#000000")).toBe(0);
    expect(luminance("#0a0a0a")).toBeCloseTo(10 / 255 / 12.92, 9);
    expect(luminance("#808080")).toBeCloseTo(((128 / 255 + 0.055) / 1.055) ** 2.4, 9);
  });

  it.each([
    ["an index", 2, "#70baff"],
    ["an own colour", "#12AB34", "#12ab34"],
    ["an unknown index", 40, "#ffcb5c"],
    ["a malformed text", "red", "#ffcb5c"],
  ])("colour of %s", (_, color, hex) => expect(colorOf(color)).toBe(hex));

  it.each([
    [
      "pastel yellow, dark",
      0,
      undefined,
      true,
      { line: "#ffcb5c", fill: mix("#ffcb5c", "#151621", 0.13), text: "#ffffff" },
    ],
    [
      "pastel yellow, light",
      0,
      undefined,
      false,
      { line: mix("#ffcb5c", "#111328", 0.63), fill: mix("#ffcb5c", "#ffffff", 0.32), text: "#101222" },
    ],
    [
      "solid dark navy",
      "#202040",
      "solid",
      true,
      { line: mix("#202040", "#ffffff", 0.62), fill: "#202040", text: "#ffffff", accent: "#ffffff" },
    ],
    ["outline, light", 10, "outline", false, { fill: "#ffffff", text: "#101222" }],
    ["outline, dark", 10, "outline", true, { fill: "#1a1b24", text: "#ffffff" }],
  ])("%s", (_, color, finish, dark, expected) => expect(itemColors(color, finish, dark)).toMatchObject(expected));

  it("a pastel accent is the line colour and the secondary text sits between text and fill", () => {
    const c = itemColors(3, undefined, false);
    expect(c.accent).toBe(c.line);
    expect(c.secondary).toBe(mix(c.text, c.fill, 0.84));
  });
});
