// Parses a feed text for a month in a worker of its own: one request, its first answer, and the
// worker ended in every case.
import { PARSE_FAILED } from "../model/calendars.js";

const TIMEOUT_MS = 8000;

export function parseFeed(text, month, today) {
  return new Promise((resolve, reject) => {
    const worker = new Worker(new URL("../workers/ical.worker.js", import.meta.url), {
      type: "module",
      name: "ical.worker",
    });
    const finish = (meetings) => {
      clearTimeout(timer);
      worker.terminate();
      if (meetings) resolve(meetings);
      else reject(new Error(PARSE_FAILED));
    };
    const timer = setTimeout(() => finish(null), TIMEOUT_MS);
    worker.onmessage = (event) => finish(Array.isArray(event.data) ? event.data : null);
    worker.onerror = () => finish(null);
    worker.postMessage({ text, month, today });
  });
}
