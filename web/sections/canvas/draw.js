// Drawing a canvas sheet on a 2D context: the grid, the visible items, the selection marks and
// the selection frame. The items themselves are painted by the model's painter.
import { gridStep, itemBox, itemsBox, visibleIn } from "../../model/canvasGeometry.js";
import { drawItem, fontOf, roundRect, setPixels } from "../../model/canvasPaint.js";

// The width a text takes at a size, for the sizing rules of the model.
let measurer;
export function measureText(text, size, bold = true) {
  measurer ??= document.createElement("canvas").getContext("2d");
  measurer.font = fontOf(size, bold);
  return measurer.measureText(text).width;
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
  setPixels(z);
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

// The view through layers: the items that stay still are drawn once into an offscreen canvas
// that covers the view and half a view around it; panning copies it, and only the items in
// `scene.live` (those being dragged and the connectors that follow them) are drawn again each
// frame. While the wheel zooms (`scene.rough`) the layer is only scaled; where zooming out
// leaves the view wider than the layer, a wide layer at half the scale (reaching three views
// around), drawn once when first needed, is scaled instead. Both are drawn afresh at the new scale once the zoom settles.
// `scene.still` is the list the layers are drawn from; `scene.version` changes when pictures
// arrive.
export const createLayer = () => ({ near: {}, wide: {} });

// Draws the still items around the camera into `part`, `spread` times the view in each direction.
function paintLayer(part, scene, camera, spread, key) {
  const { width, height, ratio = 1 } = scene;
  const live = scene.live ?? EMPTY;
  part.canvas ??= document.createElement("canvas");
  const w = width * spread;
  const h = height * spread;
  part.canvas.width = Math.round(w * ratio);
  part.canvas.height = Math.round(h * ratio);
  const still = live.size ? scene.still.filter((i) => !live.has(i.id)) : scene.still;
  drawScene(part.canvas.getContext("2d"), {
    ...scene,
    camera,
    items: still,
    selection: null,
    frame: null,
    width: w,
    height: h,
  });
  const halfW = w / 2 / camera.zoom;
  const halfH = h / 2 / camera.zoom;
  part.state = {
    key,
    zoom: camera.zoom,
    x0: camera.x - halfW,
    x1: camera.x + halfW,
    y0: camera.y - halfH,
    y1: camera.y + halfH,
  };
}

// Whether the part, drawn from the same scene, holds all of the view at the camera.
function covers(part, key, camera, width, height) {
  const state = part.state;
  if (!state || !key.every((piece, i) => piece === state.key[i])) return false;
  const halfW = width / 2 / camera.zoom;
  const halfH = height / 2 / camera.zoom;
  return (
    camera.x - halfW >= state.x0 &&
    camera.x + halfW <= state.x1 &&
    camera.y - halfH >= state.y0 &&
    camera.y + halfH <= state.y1
  );
}

// The part of the layer under the view, copied (or scaled) onto it: only the view's pixels move.
function copyLayer(ctx, part, camera, width, height, ratio) {
  const base = part.state;
  const k = camera.zoom / base.zoom;
  const unit = ratio * base.zoom;
  const sx = (camera.x - width / 2 / camera.zoom - base.x0) * unit;
  const sy = (camera.y - height / 2 / camera.zoom - base.y0) * unit;
  const sw = (width * ratio) / k;
  const sh = (height * ratio) / k;
  const x0 = Math.max(0, sx);
  const y0 = Math.max(0, sy);
  const x1 = Math.min(part.canvas.width, sx + sw);
  const y1 = Math.min(part.canvas.height, sy + sh);
  if (x1 > x0 && y1 > y0)
    ctx.drawImage(part.canvas, x0, y0, x1 - x0, y1 - y0, (x0 - sx) * k, (y0 - sy) * k, (x1 - x0) * k, (y1 - y0) * k);
}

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
  const { near, wide } = layer;
  let part = near;
  if (!scene.rough || near.state?.zoom === camera.zoom) {
    if (near.state?.zoom !== camera.zoom || !covers(near, key, camera, width, height))
      paintLayer(near, scene, camera, 1.5, key);
  } else if (!covers(near, key, camera, width, height)) {
    part = wide;
    if (!covers(wide, key, camera, width, height))
      paintLayer(wide, scene, { ...camera, zoom: camera.zoom / 2 }, 1.5, key);
  }
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  if (part.state) copyLayer(ctx, part, camera, width, height, ratio);
  setCamera(ctx, camera, width, height, ratio);
  if (live.size)
    for (const item of scene.items)
      if (live.has(item.id) && visibleIn(item, camera, width, height)) drawItem(ctx, item, scene);
  if (scene.selection?.size) drawSelection(ctx, scene.items, scene.selection, camera, scene.dark);
  if (scene.frame) drawFrame(ctx, scene.frame);
}
const EMPTY = new Set();
