// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session node tools/bench/diary/run.mjs
// Builds the diary bench page, serves it and runs it in WebKitGTK's MiniBrowser under
// WebDriver (under xvfb-run), printing the figures with their same-run references.
import { runBenchPage } from "../page.mjs";

await runBenchPage({ name: "diary", dir: import.meta.dirname }, (r) => {
  const f = (n) => n.toFixed(1);
  console.log(
    `unlock, 5000 entries: ${f(r.unlock.big)} ms; empty diary: ${f(r.unlock.empty)} ms (one bare PBKDF2 derivation: ${f(r.unlock.derive)} ms); target 1000 ms`,
  );
  console.log(
    `saving a 100 KB entry: ${f(r.save.alone)} ms alone, ${f(r.save.among)} ms among 5000 entries (their JSON alone: ${f(r.save.json)} ms; sealed body ${(r.save.bodyBytes / 1048576).toFixed(1)} MB); target 200 ms`,
  );
  console.log(
    `journal list, 5000 entries: first frame ${f(r.list.median)} ms, worst ${f(r.list.worst)} ms, ${r.list.cards} cards shown (the same 40 entries as plain buttons: ${f(r.list.plain)} ms); target 100 ms`,
  );
  console.log(
    `search typed, 5000 entries: ${f(r.search.typed)} ms to the frame, worst ${f(r.search.worst)} ms (filterPages ${f(r.search.filter)} ms; one linear text scan ${f(r.search.scan)} ms; an empty frame ${f(r.search.frame)} ms); target 50 ms`,
  );
  console.log("parts:", JSON.stringify(r.parts), "splits (render, layout, frame):", JSON.stringify(r.splits));
});
