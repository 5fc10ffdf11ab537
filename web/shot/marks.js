// Drawing the editor's marks on a 2D canvas context, our own blur (WebKitGTK ignores the canvas
// `filter`), and the byte forms the native side takes.
import { rectFrom } from "../components/shotGeometry.js";

export const MARK_FONT = '"Segoe UI", system-ui, "Noto Sans", "DejaVu Sans", sans-serif';
export const textFont = (size) => `600 ${14 + size * 3}px ${MARK_FONT}`;
export const numberRadius = (size) => 12 + size * 1.4;
export const numberFont = (r) => `bold ${r * 1.15}px ${MARK_FONT}`;
export const blurCell = (type, size) => (type === "pixel" ? 6 + size * 2 : Math.max(3, size));

// The arrow's shaft end and head polygon, in picture points.
export function arrowShape(from, to, size) {
  const dx = to.x - from.x;
  const dy = to.y - from.y;
  const length = Math.hypot(dx, dy);
  const h = Math.min(length, 10 + size * 3);
  const ux = length ? dx / length : 1;
  const uy = length ? dy / length : 0;
  // A point (along, across) in the arrow's own direction, from the tip.
  const at = (along, across) => ({ x: to.x + along * ux - across * uy, y: to.y + along * uy + across * ux });
  return { shaftEnd: at(-0.7 * h, 0), head: [at(0, 0), at(-h, 0.44 * h), at(-0.74 * h, 0), at(-h, -0.44 * h)] };
}

export const textLines = (text) => String(text ?? "").split("\n");

// Box widths of three passes whose sum approximates a Gaussian of this deviation.
export function blurBoxes(sigma, passes = 3) {
  const ideal = Math.sqrt((12 * sigma * sigma) / passes + 1);
  let low = Math.floor(ideal);
  if (low % 2 === 0) low -= 1;
  const high = low + 2;
  const m = Math.round((12 * sigma * sigma - passes * low * low - 4 * passes * low - 3 * passes) / (-4 * low - 4));
  return Array.from({ length: passes }, (_, i) => (i < m ? low : high));
}

// One box pass along rows (step 4) or columns (step 4 × width); edges repeat the last pixel.
function boxPass(src, dst, w, h, radius, horizontal) {
  const lines = horizontal ? h : w;
  const length = horizontal ? w : h;
  const step = horizontal ? 4 : w * 4;
  const lineStride = horizontal ? w * 4 : 4;
  const last = length - 1;
  const scale = 1 / (radius * 2 + 1);
  for (let line = 0; line < lines; line += 1) {
    for (let c = 0; c < 4; c += 1) {
      const base = line * lineStride + c;
      let sum = (radius + 1) * src[base];
      for (let k = 1; k <= radius; k += 1) sum += src[base + Math.min(k, last) * step];
      for (let i = 0; i < length; i += 1) {
        dst[base + i * step] = sum * scale;
        sum += src[base + Math.min(i + radius + 1, last) * step] - src[base + Math.max(i - radius, 0) * step];
      }
    }
  }
}

// Blurs RGBA pixels of w × h in place with three box passes for a Gaussian of `sigma`.
export function boxBlur(pixels, w, h, sigma) {
  if (w < 1 || h < 1 || sigma <= 0) return pixels;
  const a = Float32Array.from(pixels);
  const b = new Float32Array(a.length);
  for (const box of blurBoxes(sigma)) {
    const r = (box - 1) / 2;
    if (r < 1) continue;
    boxPass(a, b, w, h, r, true);
    boxPass(b, a, w, h, r, false);
  }
  for (let i = 0; i < pixels.length; i += 1) pixels[i] = a[i];
  return pixels;
}

const makeCanvas = (w, h) => {
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  return c;
};

// The region through a small canvas: blocks for `pixel`, smooth and then blurred for `blur`.
function obscure(ctx, op, r) {
  const x = Math.round(r.x);
  const y = Math.round(r.y);
  const w = Math.round(r.w);
  const h = Math.round(r.h);
  if (w < 1 || h < 1) return;
  const cell = blurCell(op.type, op.size);
  const small = makeCanvas(Math.ceil(w / cell), Math.ceil(h / cell));
  const sctx = small.getContext("2d");
  sctx.imageSmoothingEnabled = true;
  sctx.imageSmoothingQuality = "high";
  sctx.drawImage(ctx.canvas, x, y, w, h, 0, 0, small.width, small.height);
  ctx.save();
  ctx.imageSmoothingEnabled = op.type === "blur";
  ctx.drawImage(small, 0, 0, small.width, small.height, x, y, w, h);
  ctx.restore();
  if (op.type !== "blur") return;
  const image = ctx.getImageData(x, y, w, h);
  boxBlur(image.data, w, h, op.size + 5);
  ctx.putImageData(image, x, y);
}

export function drawOperation(ctx, op) {
  const points = op.points ?? [];
  if (op.type === "crop" || !points.length) return;
  const first = points[0];
  const lastPoint = points[points.length - 1];
  const r = rectFrom(first, lastPoint);
  ctx.save();
  ctx.strokeStyle = op.color;
  ctx.fillStyle = op.color;
  ctx.lineWidth = op.size;
  ctx.lineCap = "round";
  ctx.lineJoin = "round";
  switch (op.type) {
    case "pen":
    case "marker": {
      if (op.type === "marker") {
        ctx.globalAlpha = 0.4;
        ctx.lineWidth = op.size * 5;
      }
      if (points.every((p) => p.x === first.x && p.y === first.y)) {
        ctx.beginPath();
        ctx.arc(first.x, first.y, ctx.lineWidth / 2, 0, Math.PI * 2);
        ctx.fill();
      } else {
        ctx.beginPath();
        ctx.moveTo(first.x, first.y);
        for (const p of points.slice(1)) ctx.lineTo(p.x, p.y);
        ctx.stroke();
      }
      break;
    }
    case "line":
      ctx.beginPath();
      ctx.moveTo(first.x, first.y);
      ctx.lineTo(lastPoint.x, lastPoint.y);
      ctx.stroke();
      break;
    case "arrow": {
      const { shaftEnd, head } = arrowShape(first, lastPoint, op.size);
      ctx.beginPath();
      ctx.moveTo(first.x, first.y);
      ctx.lineTo(shaftEnd.x, shaftEnd.y);
      ctx.stroke();
      ctx.beginPath();
      ctx.moveTo(head[0].x, head[0].y);
      for (const p of head.slice(1)) ctx.lineTo(p.x, p.y);
      ctx.closePath();
      ctx.fill();
      break;
    }
    case "rect":
      ctx.strokeRect(r.x, r.y, r.w, r.h);
      break;
    case "oval":
      ctx.beginPath();
      ctx.ellipse(r.x + r.w / 2, r.y + r.h / 2, r.w / 2, r.h / 2, 0, 0, Math.PI * 2);
      ctx.stroke();
      break;
    case "cover":
      ctx.fillRect(r.x, r.y, r.w, r.h);
      break;
    case "text": {
      const font = 14 + op.size * 3;
      ctx.font = textFont(op.size);
      ctx.textBaseline = "top";
      ctx.shadowColor = "#0009";
      ctx.shadowBlur = 3;
      textLines(op.text).forEach((line, i) => ctx.fillText(line, first.x, first.y + i * font * 1.25));
      break;
    }
    case "number": {
      const radius = numberRadius(op.size);
      ctx.beginPath();
      ctx.arc(first.x, first.y, radius, 0, Math.PI * 2);
      ctx.fill();
      ctx.lineWidth = 2;
      ctx.strokeStyle = "#fff";
      ctx.stroke();
      ctx.fillStyle = "#fff";
      ctx.font = numberFont(radius);
      ctx.textAlign = "center";
      ctx.textBaseline = "middle";
      ctx.shadowColor = "#000b";
      ctx.shadowBlur = 3;
      ctx.fillText(String(op.text ?? ""), first.x, first.y, radius * 1.7);
      break;
    }
    case "pixel":
    case "blur":
      if (r.w > 0 && r.h > 0) obscure(ctx, op, r);
      break;
    default:
      break;
  }
  ctx.restore();
}

// A preview on the overlay: blur and pixelation as a white outline.
export function drawPreview(ctx, op) {
  if (op.type === "blur" || op.type === "pixel") {
    const r = rectFrom(op.points[0], op.points[op.points.length - 1]);
    ctx.save();
    ctx.strokeStyle = "#fff";
    ctx.lineWidth = 2;
    ctx.strokeRect(r.x, r.y, r.w, r.h);
    ctx.restore();
    return;
  }
  drawOperation(ctx, op);
}

// Width and height as signed 32-bit little-endian, then the RGBA rows.
export function encodeRgba(image) {
  const out = new Uint8Array(8 + image.data.length);
  const view = new DataView(out.buffer);
  view.setInt32(0, image.width, true);
  view.setInt32(4, image.height, true);
  out.set(image.data, 8);
  return out;
}

export function cropCanvas(canvas, rect) {
  const cut = makeCanvas(rect.w, rect.h);
  cut.getContext("2d").drawImage(canvas, rect.x, rect.y, rect.w, rect.h, 0, 0, rect.w, rect.h);
  return cut;
}

export function encodePng(canvas) {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => {
      if (!blob) reject(new Error("Не удалось создать PNG."));
      else blob.arrayBuffer().then((b) => resolve(new Uint8Array(b)), () => reject(new Error("Не удалось создать PNG.")));
    }, "image/png");
  });
}
