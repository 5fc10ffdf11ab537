// The PNG export of a sheet cut into bands of pixel rows, each drawn and encoded on its own (in a
// worker each, or one after another on the page): what each band needs, drawing and encoding one,
// and the share of the work done.
import { itemBox } from "./canvasGeometry.js";
import { cardText } from "./canvas.js";
import { paintExport, startExport } from "./canvasPaint.js";
import { encodeBand } from "./png.js";

// Shadows and strokes reach this far (canvas units) beyond an item's box.
const REACH = 40;
// Of a band's work, the share that drawing takes; encoding takes the rest.
export const DRAWING = 0.6;
const CARDS = new Set(["task", "note", "link"]);

// The rows of `height` cut into `count` bands of nearly equal height.
export function bandRows(height, count) {
  const size = Math.ceil(height / Math.max(1, count));
  const bands = [];
  for (let top = 0; top < height; top += size) bands.push({ top, rows: Math.min(size, height - top) });
  return bands;
}

// What a band's drawing needs that the workspace holds: the card texts by item id, and the
// items with each picture's data replaced by a short key (the pictures go as decoded bitmaps).
export function exportSheet(items, workspace) {
  const texts = {};
  const keys = new Map();
  const list = items.map((item) => {
    const kind = item.content?.kind;
    if (CARDS.has(kind)) texts[item.id] = cardText(item, workspace);
    if (kind !== "image") return item;
    const data = item.content.data;
    if (!keys.has(data)) keys.set(data, "#" + keys.size);
    return { ...item, content: { ...item.content, data: keys.get(data) } };
  });
  return { items: list, texts, keys };
}

// The items a band of rows shows, in their order.
export function bandItems(items, area, top, rows) {
  const y0 = area.y + top / area.scale - REACH;
  const y1 = area.y + (top + rows) / area.scale + REACH;
  return items.filter((item) => {
    const box = itemBox(item);
    return box.y1 >= y0 && box.y0 <= y1;
  });
}

// What the painter needs of a job besides the items: the card texts and the pictures by key.
export function exportScene(job) {
  const pictures = new Map(job.pictures.map(([key, bitmap]) => [key, bitmap ? { bitmap } : { failed: true }]));
  return { texts: job.texts, images: (key) => pictures.get(key), paper: false };
}

// One band drawn onto `ctx` (a canvas of the area's width and the band's rows) and encoded.
// `job` holds area, top, rows, items (of the whole sheet), texts, pictures ([key, bitmap or
// null]), first and last; `report(done)` hears the share done.
export function exportBand(ctx, job, report = () => {}) {
  const { area, top, rows } = job;
  const items = bandItems(job.items, area, top, rows);
  const scene = exportScene(job);
  startExport(ctx, area, top);
  const step = 100;
  for (let i = 0; i < items.length; i += step) {
    paintExport(ctx, items.slice(i, i + step), area, scene);
    report((DRAWING * Math.min(items.length, i + step)) / items.length);
  }
  const pixels = ctx.getImageData(0, 0, area.pixels.width, rows).data;
  return encodeBand(pixels, area.pixels.width, rows, {
    first: job.first,
    last: job.last,
    progress: (share) => report(DRAWING + (1 - DRAWING) * share),
  });
}
