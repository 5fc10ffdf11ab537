// Painting canvas items on a 2D context, the same on the page and in the export worker: the
// geometry and colours come from the model; this only paints.
import { LINE_HEIGHT, TEXT_LIMIT, cutLines, itemColors, wrapText } from "./canvasGeometry.js";
import { cardText } from "./canvas.js";

export const FAMILY = "'Segoe UI', 'Noto Sans', 'DejaVu Sans', sans-serif, 'Noto Color Emoji'";
export const fontOf = (size, bold) => `${bold ? 600 : 400} ${size}px ${FAMILY}`;

// Screen pixels per canvas unit of the frame being drawn: text too small to read is drawn as
// faint bars and hairline borders are left out, which keeps a whole board of items cheap to draw
// when zoomed far out.
let pixels = 1;
const READABLE = 4;
export const setPixels = (value) => {
  pixels = value;
};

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

export function roundRect(ctx, x, y, w, h, r) {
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

// `images` gives a decoded picture by its data URL: an <img> or `{ bitmap, failed }`.
function drawPicture(ctx, item, images) {
  const image = images?.(item.content.data);
  if (image?.bitmap || (image && image.complete && image.naturalWidth)) {
    ctx.drawImage(image.bitmap ?? image, item.x, item.y, item.w, item.h);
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

// The engine blurs every shadow anew, which costs more than the rest of the item. The shadow of
// a rounded box is instead taken from a picture of one shadow (made once by the engine for the
// radius and blur) cut into nine parts: the corners are drawn as they are and the sides and
// middle stretched, which gives the same pixels for any box big enough to hold the corners.
const SHADOW_DARK = "#07091250";
const SHADOW_LIGHT = "#28385c1b";
const sprites = new Map();

function shadowSprite(radius, blur, color) {
  const key = radius + "|" + blur + "|" + color;
  if (sprites.has(key)) return sprites.get(key);
  if (sprites.size > 48) sprites.clear();
  let sprite = null;
  if (typeof OffscreenCanvas === "function") {
    const reach = Math.ceil(blur * 1.5) + 2;
    const corner = Math.ceil(radius) + reach;
    const box = 2 * corner + 1;
    const size = box + 2 * reach;
    const canvas = new OffscreenCanvas(size, size);
    const ctx = canvas.getContext("2d");
    if (ctx && canvas.transferToImageBitmap) {
      // The box itself lies beside the picture; only its shadow falls inside.
      ctx.shadowColor = color;
      ctx.shadowBlur = blur;
      ctx.shadowOffsetX = -2 * size;
      ctx.fillStyle = "#000000";
      roundRect(ctx, reach + 2 * size, reach, box, box, radius);
      ctx.fill();
      sprite = { image: canvas.transferToImageBitmap(), reach, corner };
    }
  }
  sprites.set(key, sprite);
  return sprite;
}

// Draws the item's shadow from the sprite in device pixels; false when the engine has to.
function cutShadow(ctx, item, radius, dark) {
  const m = ctx.getTransform();
  if (m.b || m.c) return false;
  const blur = Math.round(15 * pixels * 4) / 4;
  const sprite = shadowSprite(Math.round(radius * pixels * 4) / 4, blur, dark ? SHADOW_DARK : SHADOW_LIGHT);
  if (!sprite) return false;
  const { image, reach, corner } = sprite;
  const x = m.a * item.x + m.e;
  const y = m.d * item.y + m.f + 5 * pixels;
  const w = m.a * item.w;
  const h = m.d * item.h;
  if (w < 2 * corner + 1 || h < 2 * corner + 1) return false;
  const from = [0, reach + corner, reach + corner + 1, image.width];
  const xs = [x - reach, x + corner, x + w - corner, x + w + reach];
  const ys = [y - reach, y + corner, y + h - corner, y + h + reach];
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  for (let i = 0; i < 3; i += 1)
    for (let j = 0; j < 3; j += 1)
      if (i !== 1 || j !== 1)
        ctx.drawImage(
          image,
          from[i],
          from[j],
          from[i + 1] - from[i],
          from[j + 1] - from[j],
          xs[i],
          ys[j],
          xs[i + 1] - xs[i],
          ys[j + 1] - ys[j],
        );
  ctx.restore();
  return true;
}

function drawBody(ctx, item, colors, text, dark) {
  const kind = item.content.kind;
  const card = kind === "link" || kind === "note" || kind === "task";
  ctx.save();
  // Shadows are given in device pixels: scaled here so that they belong to the item.
  const radius = Math.max(0, Math.min(16, item.h / 5, item.w / 5));
  if (15 * pixels >= 1.5 && !(kind !== "oval" && cutShadow(ctx, item, radius, dark))) {
    ctx.shadowColor = dark ? SHADOW_DARK : SHADOW_LIGHT;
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
    roundRect(ctx, item.x, item.y, item.w, item.h, radius);
  }
  ctx.fill();
  ctx.restore();
  ctx.lineWidth = item.finish === "outline" ? 2 : 1;
  if (ctx.lineWidth * pixels >= 0.3) {
    ctx.strokeStyle = item.finish === "outline" ? colors.line : colors.line + (card || kind === "sticky" ? "55" : "aa");
    ctx.stroke();
  }

  const shown = text(item);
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

// One item; `scene` gives the theme, the paper setting, the pictures and either the workspace
// the card texts come from or `texts`, the card texts by item id.
export function drawItem(ctx, item, scene) {
  const { dark, paper, images } = scene;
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
  const text = (i) => scene.texts?.[i.id] ?? cardText(i, scene.workspace);
  return drawBody(ctx, item, colors, text, kind === "sticky" && paper ? false : dark);
}

// The export: every item in the light theme on "#fafafd" over the given area and scale; `top`
// starts the drawing that many pixel rows down the area (a band of a bigger picture).
export const EXPORT_PAPER = "#fafafd";
export function startExport(ctx, area, top = 0) {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.fillStyle = EXPORT_PAPER;
  ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  ctx.setTransform(area.scale, 0, 0, area.scale, -area.x * area.scale, -area.y * area.scale - top);
  ctx.textBaseline = "top";
  ctx.textAlign = "left";
}

export function paintExport(ctx, items, area, scene) {
  pixels = area.scale;
  for (const item of items) drawItem(ctx, item, { ...scene, dark: false });
}

export function drawExport(ctx, items, area, scene, top = 0) {
  startExport(ctx, area, top);
  paintExport(ctx, items, area, scene);
}
