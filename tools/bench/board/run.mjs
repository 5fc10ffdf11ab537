// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session node tools/bench/board/run.mjs
// Builds the board bench page, serves it and runs it in WebKitGTK's MiniBrowser under
// WebDriver (under xvfb-run), printing the figures with their same-run references.
import { runBenchPage } from "../page.mjs";

await runBenchPage({ name: "board", dir: import.meta.dirname }, (result) => {
  const f = (n) => n.toFixed(1);
  const spread = (xs) => `${f(Math.min(...xs))}-${f(Math.max(...xs))}`;
  console.log(
    `first frame, 2000 cards: median ${f(result.firstFrame.board)} ms, spread ${spread(result.firstFrame.boardRuns)} of ${result.firstFrame.boardRuns.length} (target under 100; plain buttons: median ${f(result.firstFrame.plain)} ms, spread ${spread(result.firstFrame.plainRuns)}; ratio ${f(result.firstFrame.board / result.firstFrame.plain)})`,
  );
  console.log(
    `drag frames: median ${f(result.drag.median)} ms, worst ${f(result.drag.worst)} ms, over 16.7 ms: ${result.drag.over} of 120 (ghost moves only: median ${f(result.drag.still)} ms; a box moved on an empty page: ${f(result.drag.bare)} ms; idle frames: median ${f(result.drag.idle)} ms, worst ${f(result.drag.idleWorst)} ms); dropped: ${result.drag.moved}`,
  );
  console.log("splits (render, layout, frame):", JSON.stringify(result.firstFrame.splits));
  console.log("content-visibility:", result.cv, JSON.stringify(result.dragState));
  const s = result.search;
  console.log(
    `search over 10000 tasks: ${f(s.search)} ms cached, ${f(s.cold)} ms first (linear name scan: ${f(s.scan)} ms); hits ${s.hits}`,
  );
});
