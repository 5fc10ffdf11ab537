// Drawing a canvas sheet on a 2D context: the grid, the visible items, the selection marks and
// the selection frame. The geometry and colours come from the model; this only paints.
import {
  LINE_HEIGHT,
  TEXT_LIMIT,
  cutLines,
  gridStep,
  itemBox,
  itemColors,
  itemsBox,
  visibleIn,
  wrapText,
} from "../../model/canvasGeometry.js";
import { cardText } from "../../model/canvas.js";

const FAMILY = "'Segoe UI', 'Noto Sans', 'DejaVu Sans', sans-serif, 'Noto Color Emoji'";
const fontOf = (size, bold) => `${bold ? 600 : 400} ${size}px ${FAMILY}`;

// Screen pixels per canvas unit of the frame being drawn: text too small to read is drawn as
// faint bars and hairline borders are left out, which keeps a whole board of items cheap to draw
// when zoomed far out.
let pixels = 1;
const READABLE = 4;

// Wrapped lines, kept by font, width and text: panning and zooming redraw without measuring.
const wrapped = new Map();
function linesOf(ctx, text, width, size, bold) {
  // Text drawn as bars is wrapped by an estimate instead of measured.
  const rough = size * pixels < READABLE;
  const key = (rough ? "~" : "") + size + (bold ? "b" : "r") + "|" + Math.round(width) + "|" + text;
  let lines = wrapped.get(key);
  if (!lines) {
    if (wrapped.size > 20000) wrapped.clear();
    ctx.font = fontOf(size, bold);
    lines = wrapText(text, width, rough ? (t) => t.length * size * 0.52 : (t) => ctx.measureText(t).width);
    wrapped.set(key, lines);
  }
  return lines;
}

// The width a text takes at a size, for the sizing rules of the model.
let measurer;
export function measureText(text, size, bold = true) {
  measurer ??= document.createElement("canvas").getContext("2d");
  measurer.font = fontOf(size, bold);
  return measurer.measureText(text).width;
}

function drawLines(ctx, lines, x, y, size, room, width, center = false) {
  const step = size * LINE_HEIGHT;
  const count = Math.max(0, Math.floor(room / step));
  if (size * pixels < READABLE) {
    const shown = lines.slice(0, count);
    ctx.globalAlpha = 0.4;
    shown.forEach((line, i) => {
      const w = Math.min(width, line.length * size * 0.52);
      if (w > 0) ctx.fillRect(center ? x + (width - w) / 2 : x, y + i * step + size * 0.2, w, size * 0.6);
    });
    ctx.globalAlpha = 1;
    return shown.length;
  }
  const shown = cutLines(lines, count, width, (t) => ctx.measureText(t).width);
  shown.forEach((line, i) => ctx.fillText(line, center ? x + width / 2 : x, y + i * step));
  return shown.length;
}

function roundRect(ctx, x, y, w, h, r) {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

function drawConnector(ctx, item, colors) {
  const x1 = item.x + item.w;
  const y1 = item.y + item.h;
  const length = Math.hypot(item.w, item.h);
  ctx.strokeStyle = colors.line;
  ctx.fillStyle = colors.line;
  ctx.lineWidth = 2;
  ctx.lineCap = "round";
  ctx.beginPath();
  ctx.moveTo(item.x, item.y);
  ctx.lineTo(x1, y1);
  ctx.stroke();
  if (item.content.kind === "arrow" && length > 0) {
    const head = Math.min(12, 0.4 * length);
    const half = 0.4 * head;
    const ux = item.w / length;
    const uy = item.h / length;
    ctx.beginPath();
    ctx.moveTo(x1, y1);
    ctx.lineTo(x1 - ux * head - uy * half, y1 - uy * head + ux * half);
    ctx.lineTo(x1 - ux * head + uy * half, y1 - uy * head - ux * half);
    ctx.closePath();
    ctx.fill();
  }
  if (item.content.from && length > 18) {
    ctx.beginPath();
    ctx.arc(item.x, item.y, 3.2, 0, Math.PI * 2);
    ctx.fill();
  }
}

function drawPen(ctx, item, colors) {
  const points = item.content.points ?? [];
  if (!points.length) return;
  ctx.strokeStyle = colors.line;
  ctx.lineWidth = 3;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  ctx.beginPath();
  ctx.moveTo(item.x + points[0].x, item.y + points[0].y);
  if (points.length === 1) ctx.lineTo(item.x + points[0].x + 0.01, item.y + points[0].y);
  for (const p of points.slice(1)) ctx.lineTo(item.x + p.x, item.y + p.y);
  ctx.stroke();
}

function drawPicture(ctx, item, images) {
  const image = images?.(item.content.data);
  if (image && image.complete && image.naturalWidth) {
    ctx.drawImage(image, item.x, item.y, item.w, item.h);
    return;
  }
  ctx.fillStyle = "#d8dae4";
  ctx.fillRect(item.x, item.y, item.w, item.h);
  ctx.fillStyle = "#484757";
  ctx.font = fontOf(14, false);
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillText(image?.failed ? "Ошибка изображения" : "Загрузка…", item.x + item.w / 2, item.y + item.h / 2);
  ctx.textAlign = "left";
  ctx.textBaseline = "top";
}

function drawSticky(ctx, item, colors, text) {
  const inner = item.w - 32;
  const all = text.length <= TEXT_LIMIT ? linesOf(ctx, text, inner, 17, true) : null;
  const fits = all && item.w >= 70 && item.h >= 74 && all.length * 17 * LINE_HEIGHT <= item.h - 29 - 12;
  if (!fits) {
    ctx.fillStyle = colors.text;
    ctx.font = fontOf(18, true);
    drawLines(ctx, linesOf(ctx, text, inner, 18, true), item.x + 16, item.y + 14, 18, item.h - 26, inner);
    return;
  }
  ctx.globalAlpha = 0xcb / 255;
  ctx.fillStyle = colors.accent;
  ctx.fillRect(item.x + 16, item.y + 14, 34, 4);
  ctx.globalAlpha = 1;
  const [first, ...rest] = text.split("\n");
  const head = linesOf(ctx, first, inner, 18, true);
  const tail = rest.length ? linesOf(ctx, rest.join("\n"), inner, 15, false) : [];
  if (head.length === 1 && 59 + tail.length * 15 * LINE_HEIGHT <= item.h - 10) {
    ctx.fillStyle = colors.text;
    ctx.font = fontOf(18, true);
    drawLines(ctx, head, item.x + 16, item.y + 30, 18, 18 * LINE_HEIGHT, inner);
    ctx.fillStyle = colors.secondary;
    ctx.font = fontOf(15, false);
    drawLines(ctx, tail, item.x + 16, item.y + 59, 15, item.h - 59, inner);
    return;
  }
  ctx.fillStyle = colors.text;
  ctx.font = fontOf(17, true);
  drawLines(ctx, all, item.x + 16, item.y + 29, 17, item.h - 29 - 8, inner);
}

function drawBody(ctx, item, colors, workspace, dark) {
  const kind = item.content.kind;
  const card = kind === "link" || kind === "note" || kind === "task";
  ctx.save();
  // Shadows are given in device pixels: scaled here so that they belong to the item.
  if (15 * pixels >= 1.5) {
    ctx.shadowColor = dark ? "#07091250" : "#28385c1b";
    ctx.shadowBlur = 15 * pixels;
    ctx.shadowOffsetY = 5 * pixels;
  }
  ctx.fillStyle = colors.fill;
  if (kind === "oval") {
    ctx.beginPath();
    ctx.ellipse(
      item.x + item.w / 2,
      item.y + item.h / 2,
      Math.abs(item.w) / 2,
      Math.abs(item.h) / 2,
      0,
      0,
      Math.PI * 2,
    );
  } else {
    roundRect(ctx, item.x, item.y, item.w, item.h, Math.max(0, Math.min(16, item.h / 5, item.w / 5)));
  }
  ctx.fill();
  ctx.restore();
  ctx.lineWidth = item.finish === "outline" ? 2 : 1;
  if (ctx.lineWidth * pixels >= 0.3) {
    ctx.strokeStyle = item.finish === "outline" ? colors.line : colors.line + (card || kind === "sticky" ? "55" : "aa");
    ctx.stroke();
  }

  const shown = cardText(item, workspace);
  if (card) {
    ctx.font = fontOf(13, true);
    ctx.fillStyle = shown.missing ? colors.text : colors.accent;
    const label = (kind === "link" ? "↗  " : "") + shown.label;
    drawLines(
      ctx,
      linesOf(ctx, label, item.w - 32, 13, true).slice(0, 1),
      item.x + 16,
      item.y + 13,
      13,
      20,
      item.w - 32,
    );
    ctx.font = fontOf(16, true);
    ctx.fillStyle = colors.text;
    drawLines(
      ctx,
      linesOf(ctx, shown.text, item.w - 32, 16, true),
      item.x + 16,
      item.y + 40,
      16,
      item.h - 40 - 8,
      item.w - 32,
    );
  } else if (kind === "sticky") {
    drawSticky(ctx, item, colors, shown.text);
  } else if (shown.text) {
    const inset = kind === "oval" ? item.w * 0.15 : 16;
    const width = item.w - 2 * inset;
    ctx.font = fontOf(18, true);
    ctx.fillStyle = colors.text;
    ctx.textAlign = "center";
    const lines = linesOf(ctx, shown.text, width, 18, true);
    const room = item.h - 28;
    const count = Math.min(lines.length, Math.max(0, Math.floor(room / (18 * LINE_HEIGHT))));
    const top = item.y + Math.max(14, (item.h - count * 18 * LINE_HEIGHT) / 2);
    drawLines(ctx, lines, item.x + inset, top, 18, room, width, true);
    ctx.textAlign = "left";
  }
}

const palettes = new Map();
function colorsOf(color, finish, dark) {
  const key = color + "|" + (finish ?? "") + "|" + dark;
  let colors = palettes.get(key);
  if (!colors) {
    if (palettes.size > 4096) palettes.clear();
    colors = itemColors(color, finish, dark);
    palettes.set(key, colors);
  }
  return colors;
}

function drawItem(ctx, item, { dark, paper, workspace, images }) {
  const kind = item.content?.kind;
  const colors = colorsOf(item.color, item.finish, kind === "sticky" && paper ? false : dark);
  if (kind === "line" || kind === "arrow") return drawConnector(ctx, item, colors);
  if (kind === "pen") return drawPen(ctx, item, colors);
  if (kind === "image") return drawPicture(ctx, item, images);
  if (kind === "text") {
    ctx.font = fontOf(23, true);
    ctx.fillStyle = colors.line;
    drawLines(ctx, linesOf(ctx, item.content.text ?? "", item.w, 23, true), item.x, item.y, 23, item.h, item.w);
    return undefined;
  }
  return drawBody(ctx, item, colors, workspace, kind === "sticky" && paper ? false : dark);
}

function drawGrid(ctx, camera, width, height, grid, dark) {
  if (grid === "off") return;
  const step = gridStep(camera.zoom);
  const originX = width / 2 - camera.x * camera.zoom;
  const originY = height / 2 - camera.y * camera.zoom;
  const startX = ((originX % step) + step) % step;
  const startY = ((originY % step) + step) % step;
  ctx.fillStyle = dark ? "#ffffff1c" : "#1b1e3a1f";
  ctx.strokeStyle = dark ? "#ffffff10" : "#1b1e3a12";
  if (grid === "lines") {
    ctx.lineWidth = 1;
    ctx.beginPath();
    for (let x = startX; x < width; x += step) {
      ctx.moveTo(Math.round(x) + 0.5, 0);
      ctx.lineTo(Math.round(x) + 0.5, height);
    }
    for (let y = startY; y < height; y += step) {
      ctx.moveTo(0, Math.round(y) + 0.5);
      ctx.lineTo(width, Math.round(y) + 0.5);
    }
    ctx.stroke();
    return;
  }
  ctx.beginPath();
  for (let x = startX; x < width; x += step)
    for (let y = startY; y < height; y += step) ctx.rect(x - 0.75, y - 0.75, 1.5, 1.5);
  ctx.fill();
}

function drawSelection(ctx, items, selection, camera, dark) {
  const chosen = items.filter((i) => selection.has(i.id));
  if (!chosen.length) return;
  const z = camera.zoom;
  const mark = dark ? "#c3acff" : "#7246d6";
  ctx.strokeStyle = mark;
  ctx.lineWidth = 1.8 / z;
  for (const item of chosen) {
    const b = itemBox(item);
    const pad = 4 / z;
    roundRect(
      ctx,
      b.x0 - pad,
      b.y0 - pad,
      b.x1 - b.x0 + 2 * pad,
      b.y1 - b.y0 + 2 * pad,
      Math.min(12 / z, (b.x1 - b.x0) / 2 + pad, (b.y1 - b.y0) / 2 + pad),
    );
    ctx.stroke();
  }
  if (chosen.length > 1) {
    const b = itemsBox(chosen);
    const pad = 9 / z;
    ctx.setLineDash([6 / z, 5 / z]);
    ctx.strokeRect(b.x0 - pad, b.y0 - pad, b.x1 - b.x0 + 2 * pad, b.y1 - b.y0 + 2 * pad);
    ctx.setLineDash([]);
    return;
  }
  const [item] = chosen;
  const kind = item.content?.kind;
  const handles =
    kind === "line" || kind === "arrow"
      ? [
          [item.x, item.y],
          [item.x + item.w, item.y + item.h],
        ]
      : kind === "pen"
        ? []
        : [[item.x + item.w, item.y + item.h]];
  ctx.fillStyle = "#ffffff";
  for (const [x, y] of handles) {
    ctx.beginPath();
    ctx.arc(x, y, 5 / z, 0, Math.PI * 2);
    ctx.fill();
    ctx.stroke();
  }
}

// The camera's transform at the device ratio, with the text settings the items expect.
function setCamera(ctx, camera, width, height, ratio) {
  const z = camera.zoom * ratio;
  pixels = z;
  ctx.setTransform(
    z,
    0,
    0,
    z,
    ratio * (width / 2 - camera.x * camera.zoom),
    ratio * (height / 2 - camera.y * camera.zoom),
  );
  ctx.textBaseline = "top";
  ctx.textAlign = "left";
}

// The selection frame being dragged, in canvas units.
function drawFrame(ctx, f) {
  ctx.fillStyle = "#a48bfd23";
  ctx.fillRect(Math.min(f.x0, f.x1), Math.min(f.y0, f.y1), Math.abs(f.x1 - f.x0), Math.abs(f.y1 - f.y0));
}

// The whole view: `scene` holds items, camera, size (CSS pixels), pixel ratio, theme, grid,
// selection (a Set), frame (canvas box or null), workspace and the picture lookup.
export function drawScene(ctx, scene) {
  const { items, camera, width, height, ratio = 1, dark, grid = "dots" } = scene;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.setTransform(ratio, 0, 0, ratio, 0, 0);
  drawGrid(ctx, camera, width, height, grid, dark);
  setCamera(ctx, camera, width, height, ratio);
  for (const item of items) if (visibleIn(item, camera, width, height)) drawItem(ctx, item, scene);
  if (scene.selection?.size) drawSelection(ctx, items, scene.selection, camera, dark);
  if (scene.frame) drawFrame(ctx, scene.frame);
}

// The view through a layer: the items that stay still are drawn once into an offscreen canvas
// that covers the view and half a view around it; panning copies it, zooming (while
// `scene.rough`) scales it, and only the items in `scene.live` (those being dragged and the
// connectors that follow them) are drawn again each frame. `scene.still` is the list the layer
// is drawn from; `scene.version` changes when pictures arrive.
export const createLayer = () => ({ canvas: null, state: null });

export function drawView(ctx, scene, layer) {
  const { camera, width, height, ratio = 1 } = scene;
  const live = scene.live ?? EMPTY;
  const key = [
    scene.still,
    scene.liveKey ?? "",
    scene.dark,
    scene.grid,
    scene.paper,
    scene.workspace,
    scene.version,
    width,
    height,
    ratio,
  ];
  const state = layer.state;
  const same = state && key.every((part, i) => part === state.key[i]);
  const inside = (cam) => {
    if (cam.zoom !== state.zoom) return false;
    const halfW = width / 2 / cam.zoom;
    const halfH = height / 2 / cam.zoom;
    return (
      cam.x - halfW >= state.x0 && cam.x + halfW <= state.x1 && cam.y - halfH >= state.y0 && cam.y + halfH <= state.y1
    );
  };
  const usable = same && (state.zoom === camera.zoom ? inside(camera) : scene.rough);
  if (!usable) {
    layer.canvas ??= document.createElement("canvas");
    const w = width * 1.5;
    const h = height * 1.5;
    layer.canvas.width = Math.round(w * ratio);
    layer.canvas.height = Math.round(h * ratio);
    const still = live.size ? scene.still.filter((i) => !live.has(i.id)) : scene.still;
    drawScene(layer.canvas.getContext("2d"), {
      ...scene,
      items: still,
      selection: null,
      frame: null,
      width: w,
      height: h,
    });
    const halfW = w / 2 / camera.zoom;
    const halfH = h / 2 / camera.zoom;
    layer.state = {
      key,
      zoom: camera.zoom,
      x: camera.x,
      y: camera.y,
      x0: camera.x - halfW,
      x1: camera.x + halfW,
      y0: camera.y - halfH,
      y1: camera.y + halfH,
    };
  }
  const base = layer.state;
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  // The part of the layer under the view, copied (or scaled) onto it: only the view's pixels move.
  const k = camera.zoom / base.zoom;
  const unit = ratio * base.zoom;
  const sx = (camera.x - width / 2 / camera.zoom - base.x0) * unit;
  const sy = (camera.y - height / 2 / camera.zoom - base.y0) * unit;
  const sw = (width * ratio) / k;
  const sh = (height * ratio) / k;
  const x0 = Math.max(0, sx);
  const y0 = Math.max(0, sy);
  const x1 = Math.min(layer.canvas.width, sx + sw);
  const y1 = Math.min(layer.canvas.height, sy + sh);
  if (x1 > x0 && y1 > y0)
    ctx.drawImage(layer.canvas, x0, y0, x1 - x0, y1 - y0, (x0 - sx) * k, (y0 - sy) * k, (x1 - x0) * k, (y1 - y0) * k);
  setCamera(ctx, camera, width, height, ratio);
  if (live.size)
    for (const item of scene.items)
      if (live.has(item.id) && visibleIn(item, camera, width, height)) drawItem(ctx, item, scene);
  if (scene.selection?.size) drawSelection(ctx, scene.items, scene.selection, camera, scene.dark);
  if (scene.frame) drawFrame(ctx, scene.frame);
}
const EMPTY = new Set();

// The export: every item in the light theme on "#fafafd" over the given area and scale.
export function drawExport(ctx, items, area, scene) {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.fillStyle = "#fafafd";
  ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  pixels = area.scale;
  ctx.setTransform(area.scale, 0, 0, area.scale, -area.x * area.scale, -area.y * area.scale);
  ctx.textBaseline = "top";
  ctx.textAlign = "left";
  for (const item of items) drawItem(ctx, item, { ...scene, dark: false });
}
