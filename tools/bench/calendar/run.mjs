// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session node tools/bench/calendar/run.mjs
// Builds the calendar bench page, serves it and runs it in WebKitGTK's MiniBrowser under
// WebDriver (under xvfb-run), printing the figures with their same-run references.
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { createServer as netServer } from "node:net";
import { extname, join, normalize, resolve } from "node:path";
import { Builder } from "selenium-webdriver";

const root = resolve(import.meta.dirname, "../../..");
const out = resolve(root, "build/bench-calendar");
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
  await driver.get(url);
  const r = await driver.executeAsyncScript("const done = arguments[arguments.length - 1]; window.benchResult.then(done);");
  if (r.error) throw new Error(r.error);
  const f = (n) => n.toFixed(1);
  console.log(`feed of ${(r.bytes / 1048576).toFixed(2)} MB, ${r.records} records for the month:`);
  console.log(`  expanded in the worker: median ${f(r.worker.median)} ms, worst ${f(r.worker.worst)} ms (the same expansion on the page's thread: ${f(r.direct)} ms; an empty feed through the worker: ${f(r.empty)} ms); target 200 ms`);
  console.log(`  longest page-thread task meanwhile: ${f(r.worker.longest)} ms (worst of the runs; a bare 4 ms timer loop alone: ${f(r.idle)} ms); target 50 ms`);
  console.log(`  the same feed with its daily series walked from their first day: ${r.walked === null ? "refused by the step budget" : r.walked + " records"} after ${f(r.walkedMs)} ms on the page's thread`);
  console.log(`month grid with ${r.grid.events} events: render to frame median ${f(r.grid.median)} ms, worst ${f(r.grid.worst)} ms (the empty month: ${f(r.grid.empty)} ms); target 50 ms`);
  console.log(`  of which React render ${f(r.grid.render)} ms, layout ${f(r.grid.layout)} ms, paint to the frame ${f(r.grid.paint)} ms`);
} finally {
  clearTimeout(timer);
  await driver?.quit().catch(() => {});
  driverProcess.kill("SIGTERM");
  server.close();
}
