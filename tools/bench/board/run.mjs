// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session node tools/bench/board/run.mjs
// Builds the board bench page, serves it and runs it in WebKitGTK's MiniBrowser under
// WebDriver (under xvfb-run), printing the figures with their same-run references.
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { createServer as netServer } from "node:net";
import { extname, join, normalize, resolve } from "node:path";
import { Builder } from "selenium-webdriver";

const root = resolve(import.meta.dirname, "../../..");
const out = resolve(root, "build/bench-board");
const built = spawnSync(process.execPath, [join(root, "node_modules/vite/bin/vite.js"), "build", "--config", join(import.meta.dirname, "vite.config.js"), "--logLevel", "error"], { cwd: root, stdio: "inherit" });
if (built.status !== 0) process.exit(1);

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };
const server = createServer((req, res) => {
  const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
  try {
    const body = readFileSync(join(out, path === "/" ? "index.html" : path));
    res.writeHead(200, { "Content-Type": types[extname(path)] || "application/octet-stream" });
    res.end(body);
  } catch {
    res.writeHead(404);
    res.end();
  }
});
await new Promise((ok) => server.listen(0, "127.0.0.1", ok));
const url = `http://127.0.0.1:${server.address().port}/index.html`;

const port = await new Promise((ok) => {
  const s = netServer().listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => ok(p)); });
});
const driverProcess = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`], { stdio: "ignore" });
const deadline = Date.now() + 60000;
const timer = setTimeout(() => { console.error("bench timed out"); driverProcess.kill("SIGKILL"); process.exit(2); }, 120000);
let driver;
try {
  for (;;) {
    try {
      driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser", args: ["--automation", "--geometry=1600x1000"] },
      }).build();
      break;
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await new Promise((ok) => setTimeout(ok, 200));
    }
  }
  await driver.manage().setTimeouts({ script: 90000, pageLoad: 30000 });
  if (process.argv[2]) {
    await driver.get(url + (process.argv[3] ?? "#show"));
    await new Promise((ok) => setTimeout(ok, 1500));
    const { writeFileSync } = await import("node:fs");
    writeFileSync(process.argv[2], Buffer.from(await driver.takeScreenshot(), "base64"));
    process.exit(0);
  }
  await driver.get(url);
  const result = await driver.executeAsyncScript("const done = arguments[arguments.length - 1]; window.benchResult.then(done);");
  if (result.error) throw new Error(result.error);
  const f = (n) => n.toFixed(1);
  const spread = (xs) => `${f(Math.min(...xs))}-${f(Math.max(...xs))}`;
  console.log(`first frame, 2000 cards: median ${f(result.firstFrame.board)} ms, spread ${spread(result.firstFrame.boardRuns)} of ${result.firstFrame.boardRuns.length} (target under 100; plain buttons: median ${f(result.firstFrame.plain)} ms, spread ${spread(result.firstFrame.plainRuns)}; ratio ${f(result.firstFrame.board / result.firstFrame.plain)})`);
  console.log(`drag frames: median ${f(result.drag.median)} ms, worst ${f(result.drag.worst)} ms, over 16.7 ms: ${result.drag.over} of 120 (ghost moves only: median ${f(result.drag.still)} ms; a box moved on an empty page: ${f(result.drag.bare)} ms; idle frames: median ${f(result.drag.idle)} ms, worst ${f(result.drag.idleWorst)} ms); dropped: ${result.drag.moved}`);
  console.log("splits (render, layout, frame):", JSON.stringify(result.firstFrame.splits));
  console.log("content-visibility:", result.cv, JSON.stringify(result.dragState));
  const s = result.search;
  console.log(`search over 10000 tasks: ${f(s.search)} ms cached, ${f(s.cold)} ms first (linear name scan: ${f(s.scan)} ms); hits ${s.hits}`);
} finally {
  clearTimeout(timer);
  await driver?.quit().catch(() => {});
  driverProcess.kill("SIGTERM");
  server.close();
}
