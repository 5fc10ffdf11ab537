// The PNG export of a whole sheet, kept off the page's frames: the picture is cut into bands of
// rows that workers draw and encode at once (one per spare core). Where a worker cannot draw
// (no OffscreenCanvas), the page draws it a few items at a time and encodes it in thin bands,
// yielding between the steps.
import { exportArea } from "../../model/canvas.js";
import { DRAWING, bandRows, exportScene, exportSheet } from "../../model/canvasExport.js";
import { paintExport, startExport } from "../../model/canvasPaint.js";
import { encodeBand, pngParts } from "../../model/png.js";

// On the page, items are drawn for about this many milliseconds at a time, and pixels read and
// encoded in bands of about this many bytes: a short task each.
const STEP = 16;
const PAGE_BAND = 1 << 19;

const startWorker = () =>
  new Worker(new URL("../../workers/canvasExport.worker.js", import.meta.url), { type: "module" });
const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

// Every picture decoded and handed over as a bitmap (null where it failed), by its key; the <img>
// itself where no bitmap can be made, which only the page can draw.
function bitmapsOf(keys, picture) {
  return Promise.all(
    [...keys].map(async ([data, key]) => {
      const image = picture(data);
      if (!image.complete) await image.decode().catch(() => null);
      if (image.failed || !image.naturalWidth) return [key, null];
      return [key, typeof createImageBitmap === "function" ? await createImageBitmap(image).catch(() => image) : image];
    }),
  );
}

function inWorkers(jobs, report) {
  const workers = [];
  const bands = jobs.map(
    (job, i) =>
      new Promise((resolve, reject) => {
        const worker = startWorker();
        workers.push(worker);
        worker.onmessage = ({ data }) => {
          if (data.done !== undefined) return report(i, data.done);
          if (data.band) resolve(data.band);
          else reject(new Error(data.error));
          return undefined;
        };
        worker.onerror = (event) => {
          event.preventDefault?.();
          reject(new Error(event.message || "the worker failed"));
        };
        worker.postMessage(job);
      }),
  );
  return Promise.all(bands).finally(() => workers.forEach((w) => w.terminate()));
}

// On the page: the whole picture drawn a few items at a time, then read and encoded in thin
// bands, with a yield to the page after each step.
async function onPage(area, parts, report) {
  const { width, height } = area.pixels;
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const ctx = canvas.getContext("2d");
  const scene = exportScene(parts);
  startExport(ctx, area);
  for (let i = 0; i < parts.items.length;) {
    const start = performance.now();
    while (i < parts.items.length && performance.now() - start < STEP) {
      paintExport(ctx, parts.items.slice(i, i + 4), area, scene);
      i += 4;
    }
    report(0, DRAWING * Math.min(1, i / parts.items.length));
    await nextTask();
  }
  const bands = bandRows(height, Math.ceil((height * width * 4) / PAGE_BAND));
  const encoded = [];
  for (const [i, { top, rows }] of bands.entries()) {
    const pixels = ctx.getImageData(0, top, width, rows).data;
    encoded.push(encodeBand(pixels, width, rows, { first: i === 0, last: i === bands.length - 1 }));
    report(0, DRAWING + ((1 - DRAWING) * (top + rows)) / height);
    await nextTask();
  }
  return encoded;
}

const workersDraw = () =>
  typeof Worker === "function" && typeof OffscreenCanvas === "function" && typeof createImageBitmap === "function";

// The sheet's `items` as a PNG Blob; `picture(data)` gives the page's decoded <img> of a
// picture, `progress(share)` hears the share done (0 to 1) whenever a whole percent more is done.
export async function exportPng(items, workspace, picture, progress = () => {}) {
  const area = exportArea(items);
  const sheet = exportSheet(items, workspace);
  const pictures = await bitmapsOf(sheet.keys, picture);
  const { width, height } = area.pixels;
  const jobsOf = (bands, parts) =>
    bands.map(({ top, rows }, i) => ({
      area,
      top,
      rows,
      ...parts,
      pictures,
      first: i === 0,
      last: i === bands.length - 1,
    }));
  let shares = [];
  let shown = -1;
  const report = (jobs) => (i, done) => {
    shares[i] = done * jobs[i].rows;
    const percent = Math.floor((100 * shares.reduce((a, b) => a + (b ?? 0), 0)) / height);
    if (percent > shown) progress((shown = percent) / 100);
  };
  let bands = null;
  if (workersDraw()) {
    const count = Math.min(4, Math.max(1, (navigator.hardwareConcurrency || 2) - 1), Math.ceil(height / 64));
    const jobs = jobsOf(bandRows(height, count), { sheet: JSON.stringify({ items: sheet.items, texts: sheet.texts }) });
    bands = await inWorkers(jobs, report(jobs)).catch(() => null);
  }
  if (!bands) {
    shares = [];
    shown = -1;
    bands = await onPage(area, { items: sheet.items, texts: sheet.texts, pictures }, report([{ rows: height }]));
  }
  return new Blob(pngParts(width, height, bands), { type: "image/png" });
}
