// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session node tools/bench/canvas/run.mjs
// Builds the canvas bench page, serves it and runs it in WebKitGTK's MiniBrowser under
// WebDriver (under xvfb-run), printing the figures with their same-run references.
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { createServer as netServer } from "node:net";
import { extname, join, normalize, resolve } from "node:path";
import { Builder } from "selenium-webdriver";

const root = resolve(import.meta.dirname, "../../..");
const out = resolve(root, "build/bench-canvas");
const built = spawnSync(
  process.execPath,
  [
    join(root, "node_modules/vite/bin/vite.js"),
    "build",
    "--config",
    join(import.meta.dirname, "vite.config.js"),
    "--logLevel",
    "error",
  ],
  { cwd: root, stdio: "inherit" },
);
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
  const s = netServer().listen(0, "127.0.0.1", () => {
    const p = s.address().port;
    s.close(() => ok(p));
  });
});
const driverProcess = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`], { stdio: "ignore" });
const deadline = Date.now() + 60000;
const timer = setTimeout(() => {
  console.error("bench timed out");
  driverProcess.kill("SIGKILL");
  process.exit(2);
}, 300000);
let driver;
try {
  for (;;) {
    try {
      driver = await new Builder()
        .usingServer(`http://127.0.0.1:${port}`)
        .withCapabilities({
          browserName: "MiniBrowser",
          "webkitgtk:browserOptions": {
            binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
            args: ["--automation", "--geometry=1600x1000"],
          },
        })
        .build();
      break;
    } catch (error) {
      if (Date.now() > deadline) throw error;
      await new Promise((ok) => setTimeout(ok, 200));
    }
  }
  await driver.manage().setTimeouts({ script: 240000, pageLoad: 30000 });
  if (process.argv[2]) {
    // A screenshot of the page instead of the figures.
    await driver.get(url + (process.argv[3] ?? "#show"));
    await new Promise((ok) => setTimeout(ok, 1500));
    const { writeFileSync } = await import("node:fs");
    writeFileSync(process.argv[2], Buffer.from(await driver.takeScreenshot(), "base64"));
    process.exit(0);
  }
  await driver.get(url);
  const stages = setInterval(
    () =>
      driver.executeScript("return [window.benchStage, window.benchProbe]").then(
        (stage) => console.error("at:", JSON.stringify(stage)),
        () => {},
      ),
    10000,
  );
  const result = await driver.executeAsyncScript(
    "const done = arguments[arguments.length - 1]; window.benchResult.then(done);",
  );
  clearInterval(stages);
  if (result.error) throw new Error(result.error);
  const f = (n) => n.toFixed(1);
  const frames = (name, r) =>
    `${name}: frame intervals median ${f(r.median)} ms, worst ${f(r.worst)} ms, ${r.over} of 120 over 16.7 ms (+2 ms slack)`;
  console.log(
    `first frame, 2000 items: ${f(result.first.median)} ms median, worst ${f(result.first.worst)} ms (2000 plain rectangles with a text: ${f(result.first.plain)} ms); target 100 ms`,
  );
  console.log(
    `drawing one frame alone: ${f(result.drawOnly)} ms; moving an item through the model: ${f(result.moveOnly)} ms`,
  );
  console.log(frames("panning", result.pan) + "; target 16.7 ms");
  console.log(frames("zooming", result.zoom) + "; target 16.7 ms");
  console.log(frames("dragging an item", result.drag) + "; target 16.7 ms");
  console.log(frames("idle", result.idle));
  console.log(
    `PNG export of all 2000: ${f(result.export.median)} ms median, worst ${f(result.export.worst)} ms as ${result.export.name}, longest gap between the page's frames meanwhile ${f(result.export.gap)} ms; target 1000 ms, or a progress bar and no page task over 50 ms`,
  );
  const parts = result.exportParts;
  console.log(
    `  on the page's thread alone: drawing ${f(parts.draw)} ms, reading the pixels ${f(parts.read)} ms, PNG encoding ${f(parts.encode)} ms (the engine's own: ${f(parts.engine)} ms) of ${parts.pixels.join(" × ")} pixels`,
  );
  console.log("view:", JSON.stringify(result.size), result.label, result.message, JSON.stringify(result.first.all));
} finally {
  clearTimeout(timer);
  await driver?.quit().catch(() => {});
  driverProcess.kill("SIGTERM");
  server.close();
}
