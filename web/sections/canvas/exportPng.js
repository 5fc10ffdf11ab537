// The PNG export of a whole sheet, kept off the page's frames: the picture is cut into bands of
// rows that workers draw and encode at once (one per spare core). Where a worker cannot draw
// (no OffscreenCanvas), the page draws thin bands one after another, yielding between them.
import { exportArea } from "../../model/canvas.js";
import { bandRows, exportBand, exportSheet } from "../../model/canvasExport.js";
import { pngParts } from "../../model/png.js";

// Bands drawn on the page hold about this many bytes of pixels: a short task each.
const PAGE_BAND = 1 << 20;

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

async function onPage(jobs, report) {
  const canvas = document.createElement("canvas");
  const bands = [];
  for (const [i, job] of jobs.entries()) {
    canvas.width = job.area.pixels.width;
    canvas.height = job.rows;
    bands.push(exportBand(canvas.getContext("2d"), job, (done) => report(i, done)));
    await nextTask();
  }
  return bands;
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
    const jobs = jobsOf(bandRows(height, Math.ceil((height * width * 4) / PAGE_BAND)), {
      items: sheet.items,
      texts: sheet.texts,
    });
    bands = await onPage(jobs, report(jobs));
  }
  return new Blob(pngParts(width, height, bands), { type: "image/png" });
}
