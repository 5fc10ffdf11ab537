import { describe, expect, test } from "vitest";
import { cropOperation } from "../components/shotGeometry.js";
import {
  barPlace,
  cropDragRect,
  decodeFrame,
  extendOperation,
  handleAt,
  keepsOperation,
  keyAction,
  pinPlace,
  pressAction,
  selectionHandles,
  selects,
  shotMessagePayload,
  shotTitle,
  sizeLabelPlace,
  startState,
  textPlace,
  toPicture,
} from "./editing.js";

const picture = { x: 0, y: 0, w: 3840, h: 1080 };
const left = { x: 0, y: 0, w: 1920, h: 1080 };
const right = { x: 1920, y: 0, w: 1920, h: 1080 };
const frame = (fields = {}) => ({
  mode: "area",
  picture,
  monitors: [left, right],
  windows: [
    { x: 100, y: 100, w: 400, h: 300 },
    { x: 0, y: 0, w: 3840, h: 1040 },
  ],
  pointer: { x: 2500, y: 500 },
  ...fields,
});
const withSelection = (rect, fields = {}) => ({
  ...startState(frame()),
  history: { past: [cropOperation(rect)], future: [] },
  ...fields,
});

// The frame as the native side writes it.
function frameBytes(header, pixels) {
  const text = new TextEncoder().encode(JSON.stringify(header));
  const out = new Uint8Array(4 + text.length + pixels.length);
  new DataView(out.buffer).setUint32(0, text.length, true);
  out.set(text, 4);
  out.set(pixels, 4 + text.length);
  return out.buffer;
}

describe("the frame", () => {
  test("monitors and windows cut to the bounds and made relative to their corner; the pointer too", () => {
    const header = {
      mode: "window",
      bounds: { x: -100, y: 50, w: 2, h: 1 },
      monitors: [
        { x: -100, y: 50, w: 1, h: 1 },
        { x: 5000, y: 0, w: 10, h: 10 },
      ],
      windows: [{ x: -200, y: 0, w: 101, h: 100 }],
      pointer: [-99, 50],
    };
    const f = decodeFrame(frameBytes(header, [1, 2, 3, 4, 5, 6, 7, 8]));
    expect(f.picture).toEqual({ x: 0, y: 0, w: 2, h: 1 });
    expect(f.monitors).toEqual([{ x: 0, y: 0, w: 1, h: 1 }]);
    expect(f.windows).toEqual([{ x: 0, y: 0, w: 1, h: 1 }]);
    expect(f.pointer).toEqual({ x: 1, y: 0 });
    expect([...f.pixels]).toEqual([1, 2, 3, 4, 5, 6, 7, 8]);
  });

  test.each([
    ["too short", new Uint8Array([1, 0]).buffer],
    ["a header longer than the bytes", new Uint8Array([200, 0, 0, 0, 123]).buffer],
    [
      "fewer pixels than the bounds ask",
      frameBytes({ mode: "area", bounds: { x: 0, y: 0, w: 2, h: 2 } }, [0, 0, 0, 0]),
    ],
  ])("a damaged frame is refused: %s", (_, bytes) => {
    expect(() => decodeFrame(bytes)).toThrow();
  });
});

describe("the editor's state", () => {
  test.each([
    ["all", { past: [cropOperation(picture)], kind: "area", tool: "arrow" }],
    ["screen", { past: [cropOperation(right)], kind: "area", tool: "arrow" }],
    ["window", { past: [], kind: "window", tool: "crop" }],
    ["area", { past: [], kind: "area", tool: "crop" }],
  ])("mode %s starts with its selection, kind and tool on the monitor under the pointer", (mode, want) => {
    const s = startState(frame({ mode }));
    expect({ past: s.history.past, kind: s.kind, tool: s.tool }).toEqual(want);
    expect(s.monitor).toEqual(right);
    expect([s.size, s.color, s.edge]).toEqual([4, "#ff465b", "top"]);
  });

  test("without a monitor under the pointer the first one is current", () => {
    expect(startState(frame({ pointer: { x: -5, y: -5 } })).monitor).toEqual(left);
  });

  test.each([
    [
      { x: 960, y: 540 },
      { w: 1920, h: 1080 },
      { x: 960, y: 540 },
    ],
    [
      { x: 480, y: 270 },
      { w: 960, h: 540 },
      { x: 960, y: 540 },
    ],
    [
      { x: 333, y: 1 },
      { w: 1000, h: 1080 },
      { x: 639, y: 1 },
    ],
    [
      { x: -20, y: 5000 },
      { w: 1920, h: 1080 },
      { x: 0, y: 1080 },
    ],
  ])("the pointer at %o in a window of %o is the picture point %o", (point, viewport, want) => {
    expect(toPicture(point, viewport, { x: 0, y: 0, w: 1920, h: 1080 })).toEqual(want);
  });

  test("the title carries the local date and time with dots for colons", () => {
    expect(shotTitle(new Date(2025, 2, 4, 9, 5, 7).getTime())).toBe("Снимок 04.03.2025, 09.05.07");
  });
});

describe("a press on the surface", () => {
  const sel = { x: 100, y: 100, w: 400, h: 300 };
  test.each([
    [
      "kind window, no selection: the window under the point",
      startState(frame({ mode: "window" })),
      { x: 150, y: 150 },
      null,
      { select: { x: 100, y: 100, w: 400, h: 300 } },
    ],
    [
      "kind window beside every window",
      startState(frame({ mode: "window" })),
      { x: 10, y: 1060 },
      null,
      { message: "Здесь нет окна. Выберите область." },
    ],
    [
      "kind screen: the monitor",
      { ...startState(frame()), kind: "screen" },
      { x: 2000, y: 10 },
      null,
      { select: right },
    ],
    ["a tool outside the selection does nothing", withSelection(sel, { tool: "arrow" }), { x: 50, y: 50 }, null, null],
  ])("%s", (_, state, point, handle, want) => {
    expect(pressAction(frame(), state, point, handle)).toEqual(want);
  });

  test.each([
    [
      "a tool inside the selection starts its mark",
      withSelection(sel, { tool: "pen", size: 6, color: "#fff" }),
      null,
      { type: "pen", size: 6, color: "#fff" },
    ],
    ["a handle always crops, whatever the tool", withSelection(sel, { tool: "pen" }), "se", { type: "crop" }],
    [
      "without a selection the tool in force is crop",
      { ...startState(frame()), tool: "arrow" },
      null,
      { type: "crop" },
    ],
  ])("%s", (_, state, handle, want) => {
    const got = pressAction(frame(), state, { x: 200, y: 200 }, handle);
    expect(got.op).toMatchObject({
      ...want,
      points: [
        { x: 200, y: 200 },
        { x: 200, y: 200 },
      ],
    });
    expect(got.handle).toBe(handle);
  });

  test("numbers count the numbers placed so far", () => {
    const number = { type: "number", points: [{ x: 1, y: 1 }], text: "1" };
    const state = withSelection(sel, { tool: "number" });
    state.history.past.push(number, { type: "pen", points: [] }, number);
    expect(pressAction(frame(), state, { x: 200, y: 200 }, null).op.text).toBe("3");
  });

  test.each([
    [
      "a new drag spans the points",
      { start: { x: 10, y: 50 }, handle: null, selection: null },
      { x: 5, y: 20 },
      { x: 5, y: 20, w: 5, h: 30 },
    ],
    [
      "a corner moves its two edges",
      { start: { x: 500, y: 400 }, handle: "se", selection: sel },
      { x: 600, y: 450 },
      { x: 100, y: 100, w: 500, h: 350 },
    ],
    [
      "a corner past the opposite one turns the rectangle over",
      { start: { x: 100, y: 100 }, handle: "nw", selection: sel },
      { x: 700, y: 100 },
      { x: 500, y: 100, w: 200, h: 300 },
    ],
    [
      "moving keeps the selection inside the picture",
      { start: { x: 200, y: 200 }, handle: "move", selection: sel },
      { x: 5000, y: -900 },
      { x: 3440, y: 0, w: 400, h: 300 },
    ],
  ])("crop drag: %s", (_, drag, point, want) => {
    expect(cropDragRect(drag, point, picture)).toEqual(want);
  });

  test.each([
    [{ w: 1, h: 1 }, false],
    [{ w: 2, h: 2 }, true],
    [{ w: 300, h: 1 }, false],
    [null, false],
  ])("a crop of %o selects: %s", (rect, want) => {
    expect(selects(rect && { x: 0, y: 0, ...rect })).toBe(want);
  });

  test.each([
    ["pen", [{ x: 1, y: 1 }], true],
    [
      "marker",
      [
        { x: 1, y: 1 },
        { x: 1, y: 1 },
      ],
      true,
    ],
    [
      "arrow",
      [
        { x: 1, y: 1 },
        { x: 1, y: 1 },
      ],
      false,
    ],
    [
      "arrow",
      [
        { x: 1, y: 1 },
        { x: 2, y: 1 },
      ],
      true,
    ],
    [
      "blur",
      [
        { x: 1, y: 1 },
        { x: 1, y: 1 },
      ],
      false,
    ],
  ])("a finished %s drag over %o stays: %s", (type, points, want) => {
    expect(keepsOperation({ type, points })).toBe(want);
  });

  test("pen and marker collect every point; the others keep the first and the latest", () => {
    const a = { x: 0, y: 0 };
    expect(
      extendOperation(extendOperation({ type: "pen", points: [a, a] }, { x: 1, y: 1 }), { x: 2, y: 2 }).points,
    ).toHaveLength(4);
    expect(
      extendOperation(extendOperation({ type: "line", points: [a, a] }, { x: 1, y: 1 }), { x: 2, y: 2 }).points,
    ).toEqual([a, { x: 2, y: 2 }]);
  });
});

describe("the handles", () => {
  const handles = selectionHandles({ x: 100, y: 50, w: 200, h: 100 });
  test.each([
    [{ x: 100, y: 50 }, "nw"],
    [{ x: 200, y: 46 }, "n"],
    [{ x: 304, y: 54 }, "ne"],
    [{ x: 300, y: 100 }, "e"],
    [{ x: 300, y: 150 }, "se"],
    [{ x: 200, y: 150 }, "s"],
    [{ x: 96, y: 154 }, "sw"],
    [{ x: 100, y: 100 }, "w"],
    [{ x: 200, y: 100 }, null],
    [{ x: 106, y: 50 }, null],
    [{ x: 305, y: 150 }, null],
  ])("the point %o is on the handle %s", (point, want) => {
    expect(handleAt(handles, point)).toBe(want);
  });

  test("a tiny selection puts the later handles on top", () => {
    expect(handleAt(selectionHandles({ x: 0, y: 0, w: 2, h: 2 }), { x: 1, y: 1 })).toBe("w");
  });
});

describe("placing the editor's parts", () => {
  const viewport = { w: 1920, h: 1080 };
  test.each([
    [
      { x: 500, y: 300, w: 100, h: 50 },
      { inside: false, right: false },
    ],
    [
      { x: 500, y: 33, w: 100, h: 50 },
      { inside: true, right: false },
    ],
    [
      { x: 1700, y: 34, w: 81, h: 50 },
      { inside: false, right: true },
    ],
    [
      { x: 0, y: 0, w: 1920, h: 1080 },
      { inside: true, right: true },
    ],
  ])("the size label of %o", (rect, want) => {
    expect(sizeLabelPlace(rect, viewport)).toEqual(want);
  });

  // The bar at the top, 16 px down, centred on a 1240 px screen.
  const bar = { x: 300, y: 16, w: 640, h: 130 };
  test.each([
    ["below the bar's reach", { x: 400, y: 300, w: 200, h: 100 }, { inside: false, right: false }],
    ["beside the bar", { x: 40, y: 100, w: 200, h: 100 }, { inside: false, right: false }],
    ["under the bar: it goes below", { x: 400, y: 120, w: 200, h: 100 }, { inside: false, right: false, below: true }],
    ["under the bar inside: below", { x: 400, y: 20, w: 200, h: 100 }, { inside: false, right: false, below: true }],
    [
      "top to bottom under the bar: inside its bottom",
      { x: 400, y: 0, w: 500, h: 820 },
      { inside: true, right: false, below: true },
    ],
    ["the whole screen: its corner is clear", { x: 0, y: 0, w: 1240, h: 820 }, { inside: true, right: true }],
  ])("the size label %s", (_, rect, want) => {
    expect(sizeLabelPlace(rect, { w: 1240, h: 820 }, bar)).toEqual(want);
  });

  const one = { x: 0, y: 0, w: 1920, h: 1080 };
  test.each([
    ["top", left, viewport, one, { left: 960, maxWidth: 1900, top: 16 }],
    ["bottom", left, viewport, one, { left: 960, maxWidth: 1900, bottom: 16 }],
    ["top", right, { w: 1920, h: 540 }, picture, { left: 1440, maxWidth: 940, top: 16 }],
    ["bottom", { x: 0, y: 0, w: 1920, h: 540 }, viewport, one, { left: 960, maxWidth: 1900, bottom: 556 }],
  ])("the bar at the %s of %o in a window of %o", (edge, monitor, view, pic, want) => {
    expect(barPlace(monitor, edge, view, pic)).toEqual(want);
  });

  test.each([
    [{ x: 100, y: 100 }, left, { x: 100, y: 100 }],
    [{ x: 1900, y: 1070 }, left, { x: 1590, y: 950 }],
    [{ x: 3800, y: 10 }, right, { x: 3510, y: 10 }],
    [{ x: 1910, y: 500 }, right, { x: 1920, y: 500 }],
    [
      { x: 10, y: 10 },
      { x: 0, y: 0, w: 200, h: 100 },
      { x: 0, y: 0 },
    ],
  ])("the text form for a click at %o stays inside %o", (point, monitor, want) => {
    expect(textPlace(point, monitor)).toEqual(want);
  });

  test.each([
    [{ w: 4000, h: 3000 }, { x: 0, y: 0 }, left, [0, 0, 936, 702]],
    [{ w: 4000, h: 3000 }, { x: 1800, y: 900 }, left, [984, 378, 936, 702]],
    [{ w: 50, h: 20 }, { x: 1900, y: 1070 }, left, [1820, 1016, 100, 64]],
    [{ w: 500, h: 300 }, { x: 2000, y: 100 }, right, [2000, 100, 500, 300]],
  ])("a pinned cut of %o from %o on %o", (cut, selection, monitor, want) => {
    expect(pinPlace(cut, selection, monitor)).toEqual(want);
  });
});

describe("keys", () => {
  const plain = { selection: { x: 0, y: 0, w: 5, h: 5 }, typing: false, sending: false, field: false };
  test.each([
    [{ key: "Escape", code: "Escape" }, { ...plain, typing: true }, "close"],
    [{ key: "a", code: "KeyA", ctrlKey: true }, plain, "all"],
    [{ key: "z", code: "KeyZ", ctrlKey: true }, plain, "undo"],
    [{ key: "Z", code: "KeyZ", ctrlKey: true, shiftKey: true }, plain, "redo"],
    [{ key: "y", code: "KeyY", ctrlKey: true }, plain, "redo"],
    [{ key: "s", code: "KeyS", ctrlKey: true }, plain, "save"],
    [{ key: "c", code: "KeyC", ctrlKey: true }, plain, "copy"],
    [{ key: "Enter", code: "Enter" }, plain, "copy"],
    [{ key: "ф", code: "KeyA" }, plain, "tool:arrow"],
    [{ key: "a", code: "KeyA" }, { ...plain, selection: null }, null],
    [{ key: "p", code: "KeyP", ctrlKey: true }, plain, null],
    [{ key: "t", code: "KeyT" }, { ...plain, typing: true }, null],
    [{ key: "Enter", code: "Enter" }, { ...plain, sending: true }, null],
    [{ key: "b", code: "KeyB" }, { ...plain, field: true }, null],
    [{ key: " ", code: "Space" }, plain, "bar"],
    [{ key: "q", code: "KeyQ" }, plain, null],
  ])("%o with %o does %s", (event, context, want) => {
    expect(keyAction(event, context)).toBe(want);
  });
});

describe("the finished capture", () => {
  const attachment = { id: "f1", name: "Снимок.png", mime: "image/png", size: 10, thumb: "" };
  const target = { board: "b1", col: 0, column: "К выполнению" };
  test.each([
    ["inbox", null, {}],
    ["task", null, {}],
    ["task", { board: "b2", id: "t1", name: "Доска · Задача" }, { existing: "t1", board: "b2" }],
    ["note", { id: "n1", name: "Заметка" }, { existing: "n1" }],
  ])("to %s with %o", (place, item, extra) => {
    expect(shotMessagePayload({ id: "d1", attachment, raw: "QUJD", title: "Моё", place, item, target })).toEqual({
      id: "d1",
      files: [attachment],
      uploads: { f1: "QUJD" },
      text: "Моё",
      mode: place,
      target,
      at: "",
      ...extra,
    });
  });
});
