// The geometry of a free-form canvas: bounds, hit tests, connectors that follow their items, the
// camera (zoom around a point, fitting, the grid), text wrapping and the colours of an item.

const MIN_ZOOM = 0.05;
const MAX_ZOOM = 5;
export const DEFAULT_CAMERA = Object.freeze({ x: 0, y: 0, zoom: 1 });
const WHEEL_STEP = Math.exp(0.14);
export const LINE_HEIGHT = 1.35;
export const TEXT_LIMIT = 4000;

export const isConnector = (item) => item.content?.kind === "line" || item.content?.kind === "arrow";
export const isTarget = (item) => !isConnector(item) && item.content?.kind !== "pen";

const clampZoom = (zoom) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));

// The box an item covers, with x0 <= x1 and y0 <= y1 (lines and arrows may have negative sizes).
export function itemBox(item) {
  const x1 = item.x + item.w;
  const y1 = item.y + item.h;
  return { x0: Math.min(item.x, x1), y0: Math.min(item.y, y1), x1: Math.max(item.x, x1), y1: Math.max(item.y, y1) };
}

export function itemsBox(items) {
  if (!items.length) return null;
  let box = itemBox(items[0]);
  for (const item of items.slice(1)) {
    const b = itemBox(item);
    box = {
      x0: Math.min(box.x0, b.x0),
      y0: Math.min(box.y0, b.y0),
      x1: Math.max(box.x1, b.x1),
      y1: Math.max(box.y1, b.y1),
    };
  }
  return box;
}

const centre = (item) => ({ x: item.x + item.w / 2, y: item.y + item.h / 2 });

function segmentDistance(p, a, b) {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length = dx * dx + dy * dy;
  const t = length ? Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length)) : 0;
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

const lineTolerance = (zoom) => Math.max(3, 6 / zoom);

// Whether a canvas point touches the item, at the given zoom.
export function hitsItem(item, point, zoom = 1) {
  const kind = item.content?.kind;
  const near = lineTolerance(zoom);
  if (kind === "line" || kind === "arrow") {
    return segmentDistance(point, { x: item.x, y: item.y }, { x: item.x + item.w, y: item.y + item.h }) <= near;
  }
  if (kind === "pen") {
    const points = (item.content.points ?? []).map((p) => ({ x: item.x + p.x, y: item.y + p.y }));
    if (points.length === 1) return Math.hypot(point.x - points[0].x, point.y - points[0].y) <= near;
    for (let i = 1; i < points.length; i += 1)
      if (segmentDistance(point, points[i - 1], points[i]) <= near) return true;
    return false;
  }
  if (kind === "oval") {
    const rx = item.w / 2;
    const ry = item.h / 2;
    if (rx <= 0 || ry <= 0) return false;
    const c = centre(item);
    return ((point.x - c.x) / rx) ** 2 + ((point.y - c.y) / ry) ** 2 <= 1;
  }
  const box = itemBox(item);
  return point.x >= box.x0 && point.x <= box.x1 && point.y >= box.y0 && point.y <= box.y1;
}

// The index of the topmost item under the point (later items lie on top), or -1.
export function hitTest(items, point, zoom = 1, accept = () => true) {
  for (let i = items.length - 1; i >= 0; i -= 1) if (accept(items[i]) && hitsItem(items[i], point, zoom)) return i;
  return -1;
}

// The handle of a single selected item under the point: "corner" (resize), "start" or "end" of
// a connector, within 10 screen pixels.
export function handleAt(item, point, zoom = 1) {
  const reach = 10 / zoom;
  const close = (x, y) => Math.hypot(point.x - x, point.y - y) <= reach;
  if (isConnector(item)) {
    if (close(item.x + item.w, item.y + item.h)) return "end";
    if (close(item.x, item.y)) return "start";
    return null;
  }
  if (item.content?.kind === "pen") return null;
  return close(item.x + item.w, item.y + item.h) ? "corner" : null;
}

// The point where the way from the item's centre towards `toward` leaves the item: the ellipse
// for ovals, the box for everything else.
export function borderPoint(item, toward) {
  const c = centre(item);
  const dx = toward.x - c.x;
  const dy = toward.y - c.y;
  const rx = Math.abs(item.w) / 2;
  const ry = Math.abs(item.h) / 2;
  if ((!dx && !dy) || !rx || !ry) return c;
  let t;
  if (item.content?.kind === "oval") t = 1 / Math.sqrt((dx / rx) ** 2 + (dy / ry) ** 2);
  else t = Math.min(dx ? rx / Math.abs(dx) : Infinity, dy ? ry / Math.abs(dy) : Infinity);
  return { x: c.x + dx * t, y: c.y + dy * t };
}

// Lines and arrows after a change: attachments to missing items are dropped, attached ends lie on
// their item's border and the connector's box is written from its two ends. Unchanged items keep
// their identity, and so does the list when nothing moved.
export function routeConnectors(items) {
  const targets = new Map();
  for (const item of items) if (isTarget(item)) targets.set(item.id, item);
  let changed = false;
  const out = items.map((item) => {
    if (!isConnector(item)) return item;
    const { content } = item;
    const from = content.from ? targets.get(content.from) : undefined;
    const to = content.to ? targets.get(content.to) : undefined;
    let next = content;
    if (content.from && !from) next = withoutKey(next, "from");
    if (content.to && !to) next = withoutKey(next, "to");
    const freeStart = { x: item.x, y: item.y };
    const freeEnd = { x: item.x + item.w, y: item.y + item.h };
    const a = from ? borderPoint(from, to ? centre(to) : freeEnd) : freeStart;
    const b = to ? borderPoint(to, from ? centre(from) : freeStart) : freeEnd;
    const w = b.x - a.x;
    const h = b.y - a.y;
    if (next === content && a.x === item.x && a.y === item.y && w === item.w && h === item.h) return item;
    changed = true;
    return { ...item, x: a.x, y: a.y, w, h, content: next };
  });
  return changed ? out : items;
}

function withoutKey(record, key) {
  const { [key]: _gone, ...rest } = record;
  return rest;
}

// Camera: canvas point of a screen offset from the view's centre.
export const toCanvas = (camera, dx, dy) => ({ x: camera.x + dx / camera.zoom, y: camera.y + dy / camera.zoom });

// Zoom by a factor keeping the canvas point under the offset (dx, dy) from the centre in place.
export function zoomAt(camera, factor, dx = 0, dy = 0) {
  const zoom = clampZoom(camera.zoom * factor);
  if (zoom === camera.zoom) return camera;
  const p = toCanvas(camera, dx, dy);
  return { x: p.x - dx / zoom, y: p.y - dy / zoom, zoom };
}

export const wheelFactor = (deltaY) => (deltaY < 0 ? WHEEL_STEP : 1 / WHEEL_STEP);

// The camera that shows every item in a view of the given size with a margin of 110 pixels, at
// most at 125 %; the default camera when there is nothing.
export function fitCamera(items, width, height, { margin = 110, most = 1.25 } = {}) {
  const box = itemsBox(items);
  if (!box) return DEFAULT_CAMERA;
  const w = box.x1 - box.x0;
  const h = box.y1 - box.y0;
  const room = (side) => Math.max(1, side - 2 * margin);
  const zoom = clampZoom(Math.min(most, w ? room(width) / w : Infinity, h ? room(height) / h : Infinity));
  return { x: (box.x0 + box.x1) / 2, y: (box.y0 + box.y1) / 2, zoom };
}

export const gridStep = (zoom) => 24 * zoom * 2 ** Math.max(0, Math.ceil(Math.log2(0.55 / zoom)));

// Whether the item's box comes within `pad` units of the visible area.
export function visibleIn(item, camera, width, height, pad = 24) {
  const b = itemBox(item);
  const halfW = width / 2 / camera.zoom + pad;
  const halfH = height / 2 / camera.zoom + pad;
  return b.x1 >= camera.x - halfW && b.x0 <= camera.x + halfW && b.y1 >= camera.y - halfH && b.y0 <= camera.y + halfH;
}

// Text wrapped at spaces and line breaks into lines no wider than `width`; a word wider than
// that is broken between characters. `measure(text)` gives a text's width.
export function wrapText(text, width, measure) {
  const lines = [];
  for (const paragraph of String(text ?? "")
    .slice(0, TEXT_LIMIT)
    .split("\n")) {
    let line = "";
    for (const word of paragraph.split(" ")) {
      const joined = line ? line + " " + word : word;
      if (measure(joined) <= width) {
        line = joined;
        continue;
      }
      if (line) lines.push(line);
      line = word;
      if (measure(word) <= width) continue;
      // The word alone is too wide: break it between characters.
      let piece = "";
      for (const ch of word) {
        if (piece && measure(piece + ch) > width) {
          lines.push(piece);
          piece = "";
        }
        piece += ch;
      }
      line = piece;
    }
    lines.push(line);
  }
  return lines;
}

// The lines that fit `count` lines: cut to whole lines, the last one ending in "…".
export function cutLines(lines, count, width, measure) {
  if (lines.length <= count) return lines;
  if (count <= 0) return [];
  const kept = lines.slice(0, count);
  let last = kept[count - 1];
  while (last && measure(last + "…") > width) last = last.slice(0, -1);
  kept[count - 1] = last.replace(/\s+$/, "") + "…";
  return kept;
}

// Sticky and text items grow to fit their text; `measure(text, size)` gives a text's width.
export function grownHeight(item, measure) {
  const kind = item.content?.kind;
  if (kind !== "sticky" && kind !== "text") return item.h;
  const size = kind === "text" ? 23 : 18;
  const width = kind === "text" ? item.w : item.w - 32;
  const lines = wrapText(item.content.text, width, (t) => measure(t, size)).length;
  return Math.max(item.h, Math.ceil(lines * size * LINE_HEIGHT) + (kind === "text" ? 1 : 32));
}

// Colours: hexadecimal texts, mixed per channel and weighed by their sRGB relative luminance.
export const CANVAS_COLORS = [
  ["#ffcb5c", "Жёлтый"],
  ["#5fddae", "Мятный"],
  ["#70baff", "Голубой"],
  ["#b19aff", "Сиреневый"],
  ["#fa92c6", "Розовый"],
  ["#a4afc2", "Серый"],
  ["#ff994e", "Мандарин"],
  ["#ff7874", "Коралл"],
  ["#b7d963", "Лайм"],
  ["#4cd1da", "Бирюза"],
  ["#8292ff", "Индиго"],
  ["#d884ef", "Орхидея"],
];
const HEX = /^#[0-9a-f]{6}$/i;

export function colorOf(color) {
  if (typeof color === "string" && HEX.test(color)) return color.toLowerCase();
  return (CANVAS_COLORS[color] ?? CANVAS_COLORS[0])[0];
}

const channels = (hex) => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16));
const hexOf = (rgb) =>
  "#" +
  rgb
    .map((v) =>
      Math.round(Math.min(255, Math.max(0, v)))
        .toString(16)
        .padStart(2, "0"),
    )
    .join("");

export function mix(a, b, k) {
  const x = channels(a);
  const y = channels(b);
  return hexOf(x.map((v, i) => k * v + (1 - k) * y[i]));
}

export function luminance(hex) {
  const [r, g, b] = channels(hex).map((v) => {
    const c = v / 255;
    return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

// The line, fill, text, secondary text and accent colours of an item in a theme.
export function itemColors(color, finish, dark) {
  const c = colorOf(color);
  const lum = luminance(c);
  const line = dark ? (lum < 0.38 ? mix(c, "#ffffff", 0.62) : c) : lum > 0.22 ? mix(c, "#111328", 0.63) : c;
  const fill =
    finish === "solid"
      ? c
      : finish === "outline"
        ? dark
          ? "#1a1b24"
          : "#ffffff"
        : dark
          ? mix(line, "#151621", 0.13)
          : mix(c, "#ffffff", 0.32);
  const text = luminance(fill) < 0.21 ? "#ffffff" : "#101222";
  return { line, fill, text, secondary: mix(text, fill, 0.84), accent: finish === "solid" ? text : line };
}
