// Drawing the editor's marks on a 2D canvas context, our own blur (WebKitGTK ignores the canvas
// `filter`), and the byte forms the native side takes.
import { rectFrom } from "../components/shotGeometry.js";

export const MARK_FONT = '"Segoe UI", system-ui, "Noto Sans", "DejaVu Sans", sans-serif, "Noto Color Emoji"';
export const textFont = (size) => `600 ${14 + size * 3}px ${MARK_FONT}`;
export const numberRadius = (size) => 12 + size * 1.4;
export const numberFont = (r) => `bold ${r * 1.15}px ${MARK_FONT}`;
export const blurCell = (type, size) => (type === "pixel" ? 6 + size * 2 : Math.max(3, size));
// The blur's deviation of size + 5 pixels, counted in cells of the small picture.
export const blurSigma = (size, cell) => (size + 5) / cell;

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

const textLines = (text) => String(text ?? "").split("\n");

// Box widths of three passes whose sum approximates a Gaussian of this deviation.
export function blurBoxes(sigma, passes = 3) {
  const ideal = Math.sqrt((12 * sigma * sigma) / passes + 1);
  let low = Math.floor(ideal);
  if (low % 2 === 0) low -= 1;
  const high = low + 2;
  const m = Math.round((12 * sigma * sigma - passes * low * low - 4 * passes * low - 3 * passes) / (-4 * low - 4));
  return Array.from({ length: passes }, (_, i) => (i < m ? low : high));
}

// One box pass along each row; edges repeat the last pixel. The window's ends are looked up, so
// the inner loop carries no edge tests.
function rowPass(src, dst, w, h, radius) {
  const scale = 1 / (radius * 2 + 1);
  const enter = new Int32Array(w);
  const leave = new Int32Array(w);
  for (let i = 0; i < w; i += 1) {
    enter[i] = Math.min(i + radius + 1, w - 1) * 4;
    leave[i] = Math.max(i - radius, 0) * 4;
  }
  for (let y = 0; y < h; y += 1) {
    const row = y * w * 4;
    for (let c = 0; c < 4; c += 1) {
      const base = row + c;
      let sum = (radius + 1) * src[base];
      for (let k = 1; k <= radius; k += 1) sum += src[base + Math.min(k, w - 1) * 4];
      for (let i = 0; i < w; i += 1) {
        dst[base + i * 4] = sum * scale;
        sum += src[base + enter[i]] - src[base + leave[i]];
      }
    }
  }
}

// The same down the columns, a whole row of running sums at a time, so memory is read in order.
function columnPass(src, dst, w, h, radius) {
  const scale = 1 / (radius * 2 + 1);
  const stride = w * 4;
  const sums = new Float32Array(stride);
  for (let i = 0; i < stride; i += 1) sums[i] = (radius + 1) * src[i];
  for (let k = 1; k <= radius; k += 1) {
    const row = Math.min(k, h - 1) * stride;
    for (let i = 0; i < stride; i += 1) sums[i] += src[row + i];
  }
  for (let y = 0; y < h; y += 1) {
    const out = y * stride;
    const enter = Math.min(y + radius + 1, h - 1) * stride;
    const leave = Math.max(y - radius, 0) * stride;
    for (let i = 0; i < stride; i += 1) {
      dst[out + i] = sums[i] * scale;
      sums[i] += src[enter + i] - src[leave + i];
    }
  }
}

// Blurs RGBA pixels of w × h in place with three box passes for a Gaussian of `sigma`.
export function boxBlur(pixels, w, h, sigma) {
  if (w < 1 || h < 1 || sigma <= 0) return pixels;
  const a = new Float32Array(pixels);
  const b = new Float32Array(a.length);
  for (const box of blurBoxes(sigma)) {
    const r = (box - 1) / 2;
    if (r < 1) continue;
    rowPass(a, b, w, h, r);
    columnPass(b, a, w, h, r);
  }
  pixels.set(a);
  return pixels;
}

const makeCanvas = (w, h) => {
  const c = document.createElement("canvas");
  c.width = w;
  c.height = h;
  return c;
};

// The region through a small canvas of one pixel per cell: blocks for `pixel`; for `blur` the
// small picture is blurred by the Gaussian's deviation in cells and drawn back smoothly, which
// matches blurring the full region at a cell² share of the work.
function obscure(ctx, op, r) {
  const x = Math.round(r.x);
  const y = Math.round(r.y);
  const w = Math.round(r.w);
  const h = Math.round(r.h);
  if (w < 1 || h < 1) return;
  const cell = blurCell(op.type, op.size);
  const small = makeCanvas(Math.ceil(w / cell), Math.ceil(h / cell));
  const sctx = small.getContext("2d", { willReadFrequently: true });
  sctx.imageSmoothingEnabled = true;
  sctx.imageSmoothingQuality = "high";
  const t0 = performance.now();
  sctx.drawImage(ctx.canvas, x, y, w, h, 0, 0, small.width, small.height);
  const t1 = performance.now();
  if (op.type === "blur") {
    const image = sctx.getImageData(0, 0, small.width, small.height);
    boxBlur(image.data, small.width, small.height, blurSigma(op.size, cell));
    sctx.putImageData(image, 0, 0);
  }
  const t2 = performance.now();
  ctx.save();
  // Bilinear is enough to spread the cells back out.
  ctx.imageSmoothingEnabled = op.type === "blur";
  ctx.drawImage(small, 0, 0, small.width, small.height, x, y, w, h);
  ctx.restore();
  // For the benchmarks: where the time of an obscured region goes.
  performance.measure("shot-obscure-down", { start: t0, end: t1 });
  performance.measure("shot-obscure-blur", { start: t1, end: t2 });
  performance.measure("shot-obscure-up", { start: t2 });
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
  cut
    .getContext("2d", { willReadFrequently: true })
    .drawImage(canvas, rect.x, rect.y, rect.w, rect.h, 0, 0, rect.w, rect.h);
  return cut;
}

export function encodePng(canvas) {
  return new Promise((resolve, reject) => {
    canvas.toBlob((blob) => {
      if (!blob) reject(new Error("Не удалось создать PNG."));
      else
        blob.arrayBuffer().then(
          (b) => resolve(new Uint8Array(b)),
          () => reject(new Error("Не удалось создать PNG.")),
        );
    }, "image/png");
  });
}
