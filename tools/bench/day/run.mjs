// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session node tools/bench/day/run.mjs
// Builds the my-day bench page, serves it and runs it in WebKitGTK's MiniBrowser under
// WebDriver (under xvfb-run), printing the figures with their same-run references.
import { runBenchPage } from "../page.mjs";

await runBenchPage({ name: "day", dir: import.meta.dirname }, (r) => {
  const f = (n) => n.toFixed(1);
  console.log(
    `my day, 500 tasks due today, 50 habits, 50 counters: first frame ${f(r.first.median)} ms, worst ${f(r.first.worst)} ms, ${r.first.rows} buttons shown (as many plain buttons: ${f(r.plain)} ms); target 100 ms`,
  );
  console.log(
    `a habit's quick mark to the painted frame: median ${f(r.mark.median)} ms, worst ${f(r.mark.worst)} ms, over 16.7 ms: ${r.mark.over} of ${r.mark.count} (one button's text changed by hand in the same page: ${f(r.bare)} ms, on a page of that one button: ${f(r.alone)} ms; an idle frame: ${f(r.idle)} ms); target 16.7 ms`,
  );
  console.log("splits (render, layout, frame):", JSON.stringify({ first: r.first.splits, mark: r.mark.splits }));
});
