import { describe, expect, test } from "vitest";
import {
  arrowShape,
  blurBoxes,
  blurCell,
  blurSigma,
  boxBlur,
  drawOperation,
  encodeRgba,
  numberFont,
  numberRadius,
  textFont,
} from "./marks.js";

// A known picture: a bright square on a dark ground with a colour ramp, 4 channels.
function picture(w, h) {
  const px = new Uint8ClampedArray(w * h * 4);
  for (let y = 0; y < h; y += 1) {
    for (let x = 0; x < w; x += 1) {
      const i = (y * w + x) * 4;
      const inside = x >= 6 && x < 14 && y >= 4 && y < 10;
      px.set([inside ? 250 : 10, (x * 11) % 256, (y * 23) % 256, 255], i);
    }
  }
  return px;
}

// The plain way: each box pass sums its window with the edge pixels repeated.
function referenceBoxes(px, w, h, boxes) {
  let a = Float64Array.from(px);
  const at = (buf, x, y, c) => buf[(Math.min(h - 1, Math.max(0, y)) * w + Math.min(w - 1, Math.max(0, x))) * 4 + c];
  for (const box of boxes) {
    const r = (box - 1) / 2;
    for (const [dx, dy] of [
      [1, 0],
      [0, 1],
    ]) {
      const b = new Float64Array(a.length);
      for (let y = 0; y < h; y += 1) {
        for (let x = 0; x < w; x += 1) {
          for (let c = 0; c < 4; c += 1) {
            let sum = 0;
            for (let k = -r; k <= r; k += 1) sum += at(a, x + k * dx, y + k * dy, c);
            b[(y * w + x) * 4 + c] = sum / box;
          }
        }
      }
      a = b;
    }
  }
  return a;
}

// A true Gaussian of the deviation, separable, edges repeated.
function referenceGauss(px, w, h, sigma) {
  const r = Math.ceil(sigma * 4);
  const weights = Array.from({ length: 2 * r + 1 }, (_, k) => Math.exp(-((k - r) ** 2) / (2 * sigma * sigma)));
  const total = weights.reduce((s, v) => s + v, 0);
  let a = Float64Array.from(px);
  const at = (buf, x, y, c) => buf[(Math.min(h - 1, Math.max(0, y)) * w + Math.min(w - 1, Math.max(0, x))) * 4 + c];
  for (const [dx, dy] of [
    [1, 0],
    [0, 1],
  ]) {
    const b = new Float64Array(a.length);
    for (let y = 0; y < h; y += 1) {
      for (let x = 0; x < w; x += 1) {
        for (let c = 0; c < 4; c += 1) {
          let sum = 0;
          for (let k = -r; k <= r; k += 1) sum += weights[k + r] * at(a, x + k * dx, y + k * dy, c);
          b[(y * w + x) * 4 + c] = sum / total;
        }
      }
    }
    a = b;
  }
  return a;
}

const worst = (got, want) => got.reduce((m, v, i) => Math.max(m, Math.abs(v - want[i])), 0);

describe("the blur", () => {
  test.each([
    [1, [1, 1, 3]],
    [2, [3, 3, 5]],
    [3, [5, 5, 7]],
    [9, [17, 17, 19]],
  ])("three boxes for a deviation of %s: %o", (sigma, boxes) => {
    expect(blurBoxes(sigma)).toEqual(boxes);
    // Their passes add up to the Gaussian's variance.
    const variance = boxes.reduce((s, b) => s + (b * b - 1) / 12, 0);
    expect(Math.abs(variance - sigma * sigma)).toBeLessThan(sigma * 0.9 + 0.5);
  });

  test.each([
    [20, 14, 2],
    [20, 14, 9],
    [7, 3, 4],
    [1, 1, 9],
    [30, 1, 3],
  ])("a %s × %s picture with a deviation of %s: the three box passes, done plainly in the test", (w, h, sigma) => {
    const px = picture(w, h);
    const want = referenceBoxes(px, w, h, blurBoxes(sigma));
    const got = boxBlur(px.slice(), w, h, sigma);
    expect(worst(got, want)).toBeLessThanOrEqual(1);
  });

  test.each([[2], [4], [9]])("is close to a true Gaussian of deviation %s", (sigma) => {
    // A bright square in the middle of a dark ground, far from the edges.
    const w = 90;
    const h = 80;
    const px = new Uint8ClampedArray(w * h * 4);
    for (let i = 0; i < w * h; i += 1) {
      const x = i % w;
      const y = Math.floor(i / w);
      const v = x >= 35 && x < 55 && y >= 30 && y < 50 ? 250 : 10;
      px.set([v, v, v, 255], i * 4);
    }
    const got = boxBlur(px.slice(), w, h, sigma);
    const want = referenceGauss(px, w, h, sigma);
    // Within 5 % of the 240 levels between the square and its ground, while moving them far more.
    expect(worst(got, want)).toBeLessThan(12);
    expect(worst(got, px)).toBeGreaterThan(60);
  });

  test("keeps a flat colour and the alpha of an opaque picture", () => {
    const px = new Uint8ClampedArray(12 * 9 * 4).map((_, i) => (i % 4 === 3 ? 255 : [40, 120, 200][i % 4]));
    expect(boxBlur(px.slice(), 12, 9, 9)).toEqual(px);
  });

  test.each([
    ["blur", 1, 3],
    ["blur", 8, 8],
    ["pixel", 1, 8],
    ["pixel", 16, 38],
  ])("%s of size %s works in cells of %s", (type, size, cell) => {
    expect(blurCell(type, size)).toBe(cell);
  });

  test.each([
    [1, 3, 2],
    [4, 4, 2.25],
    [16, 16, 21 / 16],
  ])("a blur of size %s in cells of %s blurs the small picture by %s", (size, cell, sigma) => {
    // Size + 5 pixels of the full picture.
    expect(blurSigma(size, cell)).toBeCloseTo(sigma);
    expect(blurSigma(size, cell) * cell).toBe(size + 5);
  });
});

describe("the marks' shapes", () => {
  const close = (p) => ({ x: Math.round(p.x * 100) / 100, y: Math.round(p.y * 100) / 100 });
  test.each([
    [
      "a long arrow to the right",
      { x: 0, y: 0 },
      { x: 100, y: 0 },
      4,
      { x: 84.6, y: 0 },
      [
        { x: 100, y: 0 },
        { x: 78, y: 9.68 },
        { x: 83.72, y: 0 },
        { x: 78, y: -9.68 },
      ],
    ],
    [
      "a short arrow downwards: the head no longer than the arrow",
      { x: 5, y: 5 },
      { x: 5, y: 15 },
      4,
      { x: 5, y: 8 },
      [
        { x: 5, y: 15 },
        { x: 0.6, y: 5 },
        { x: 5, y: 7.6 },
        { x: 9.4, y: 5 },
      ],
    ],
  ])("%s", (_, from, to, size, shaftEnd, head) => {
    const shape = arrowShape(from, to, size);
    expect(close(shape.shaftEnd)).toEqual(shaftEnd);
    expect(shape.head.map(close)).toEqual(head);
  });

  test.each([
    [1, "600 17px", 13.4, 15.41],
    [4, "600 26px", 17.6, 20.24],
  ])("size %s: text %s, number radius %s and bold %spx", (size, text, r, number) => {
    expect(textFont(size)).toBe(
      `${text} "Segoe UI", system-ui, "Noto Sans", "DejaVu Sans", sans-serif, "Noto Color Emoji"`,
    );
    expect(numberRadius(size)).toBeCloseTo(r);
    const [, weight, px, family] = /^(\w+) ([\d.]+)px (.*)$/.exec(numberFont(numberRadius(size)));
    expect([weight, family.startsWith('"Segoe UI"')]).toEqual(["bold", true]);
    expect(Number(px)).toBeCloseTo(number);
  });
});

// A 2D context that writes down what is drawn.
function recorder() {
  const calls = [];
  const state = {};
  const ctx = new Proxy(state, {
    get(target, name) {
      if (name in target) return target[name];
      return (...args) => calls.push([name, ...args]);
    },
    set(target, name, value) {
      target[name] = value;
      calls.push(["=" + String(name), value]);
      return true;
    },
  });
  return {
    ctx,
    calls,
    drawn: () => calls.filter(([n]) => !n.startsWith("=") && !["save", "restore", "beginPath"].includes(n)),
  };
}

describe("drawing a mark", () => {
  const p = (x, y) => ({ x, y });
  test.each([
    ["crop draws nothing", { type: "crop", points: [p(0, 0), p(5, 5)], size: 0, color: "" }, []],
    [
      "a pen click is a dot of the line's width",
      { type: "pen", points: [p(3, 4), p(3, 4)], size: 6, color: "#fff" },
      [["arc", 3, 4, 3, 0, Math.PI * 2], ["fill"]],
    ],
    [
      "a marker click is a wider dot",
      { type: "marker", points: [p(3, 4)], size: 2, color: "#fff" },
      [["arc", 3, 4, 5, 0, Math.PI * 2], ["fill"]],
    ],
    [
      "a pen line runs through every point",
      { type: "pen", points: [p(0, 0), p(1, 2), p(3, 3)], size: 2, color: "#fff" },
      [["moveTo", 0, 0], ["lineTo", 1, 2], ["lineTo", 3, 3], ["stroke"]],
    ],
    [
      "a cover fills the spanned rectangle",
      { type: "cover", points: [p(9, 8), p(1, 2)], size: 4, color: "#111216" },
      [["fillRect", 1, 2, 8, 6]],
    ],
    [
      "each text line 1.25 font sizes below the last",
      { type: "text", points: [p(10, 20), p(10, 20)], size: 2, color: "#fff", text: "а\nб" },
      [
        ["fillText", "а", 10, 20],
        ["fillText", "б", 10, 45],
      ],
    ],
    ["a blur of no area draws nothing", { type: "blur", points: [p(5, 5), p(5, 9)], size: 4, color: "#fff" }, []],
  ])("%s", (_, op, want) => {
    const r = recorder();
    drawOperation(r.ctx, op);
    expect(r.drawn()).toEqual(want);
  });

  test("a marker is drawn at 0.4 opacity five times as wide", () => {
    const r = recorder();
    drawOperation(r.ctx, { type: "marker", points: [p(0, 0), p(9, 9)], size: 3, color: "#ff0" });
    expect(r.calls).toContainEqual(["=globalAlpha", 0.4]);
    expect(r.calls).toContainEqual(["=lineWidth", 15]);
  });

  test("a number's text is white, centred and at most 1.7 radii wide", () => {
    const r = recorder();
    drawOperation(r.ctx, { type: "number", points: [p(50, 60)], size: 0, color: "#4faaff", text: "12" });
    expect(r.drawn()).toContainEqual(["fillText", "12", 50, 60, 12 * 1.7]);
    expect(r.calls).toContainEqual(["=textAlign", "center"]);
  });
});

test("the picture for the clipboard: width and height as signed 32-bit little-endian, then the rows", () => {
  const bytes = encodeRgba({ width: 2, height: 1, data: new Uint8ClampedArray([255, 0, 0, 10, 0, 0, 255, 0]) });
  expect([...bytes]).toEqual([2, 0, 0, 0, 1, 0, 0, 0, 255, 0, 0, 10, 0, 0, 255, 0]);
});
