// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session node tools/bench/calendar/run.mjs
// Builds the calendar bench page, serves it and runs it in WebKitGTK's MiniBrowser under
// WebDriver (under xvfb-run), printing the figures with their same-run references.
import { runBenchPage } from "../page.mjs";

await runBenchPage({ name: "calendar", dir: import.meta.dirname }, (r) => {
  const f = (n) => n.toFixed(1);
  console.log(`feed of ${(r.bytes / 1048576).toFixed(2)} MB, ${r.records} records for the month:`);
  console.log(
    `  expanded in the worker: median ${f(r.worker.median)} ms, worst ${f(r.worker.worst)} ms (the same expansion on the page's thread: ${f(r.direct)} ms; an empty feed through the worker: ${f(r.empty)} ms); target 200 ms`,
  );
  console.log(
    `  longest page-thread task meanwhile: ${f(r.worker.longest)} ms (worst of the runs; a bare 4 ms timer loop alone: ${f(r.idle)} ms); target 50 ms`,
  );
  console.log(
    `month grid with ${r.grid.events} events: render to frame median ${f(r.grid.median)} ms, worst ${f(r.grid.worst)} ms (the empty month: ${f(r.grid.empty)} ms; the same days as unstyled text: ${f(r.grid.plain)} ms); target 50 ms`,
  );
  console.log(
    `  of which React render ${f(r.grid.render)} ms, layout ${f(r.grid.layout)} ms, paint to the frame ${f(r.grid.paint)} ms`,
  );
});
