// The canvas export off the page's thread: one band of the picture drawn and encoded per request,
// with its progress reported on the way.
import { exportBand } from "../model/canvasExport.js";

self.onmessage = ({ data }) => {
  try {
    if (typeof OffscreenCanvas !== "function") throw new Error("no OffscreenCanvas");
    const canvas = new OffscreenCanvas(data.area.pixels.width, data.rows);
    const ctx = canvas.getContext("2d");
    if (!ctx) throw new Error("no 2d context");
    // The sheet comes as one JSON text: a string crosses to each worker faster than the items.
    const band = exportBand(ctx, { ...data, ...JSON.parse(data.sheet) }, (done) => self.postMessage({ done }));
    self.postMessage({ band }, [band.chunk.buffer]);
  } catch (error) {
    self.postMessage({ error: String(error?.message ?? error) });
  }
};
