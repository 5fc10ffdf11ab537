// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session node tools/bench/notes/run.mjs
// Builds the notes bench page, serves it and runs it in WebKitGTK's MiniBrowser under
// WebDriver (under xvfb-run), printing the figures with their same-run references.
import { runBenchPage } from "../page.mjs";

await runBenchPage({ name: "notes", dir: import.meta.dirname }, (result) => {
  const f = (n) => n.toFixed(1);
  console.log(
    `notes page opened, 10000 notes in 200 folders: ${f(result.open)} ms (target 150; 60 plain buttons: ${f(result.plain)} ms)`,
  );
  console.log(
    `search answered: median ${f(result.search.median)} ms, worst ${f(result.search.worst)} ms (target 30; one linear scan of the texts: ${f(result.scan)} ms)`,
  );
  console.log("splits (render, layout, frame):", JSON.stringify(result.splits));
  console.log(
    `Markdown note of ${result.bytes} bytes: first part on screen ${f(result.markdown)} ms (target 30), all ${result.parts} parts ${f(result.markdownAll)} ms; the whole text to HTML alone ${f(result.toHtml)} ms; the same text as plain text: ${f(result.escaped)} ms`,
  );
});
