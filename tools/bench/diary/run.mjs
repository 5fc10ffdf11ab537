// Run: xvfb-run -a -s "-screen 0 1920x1080x24" dbus-run-session node tools/bench/diary/run.mjs
// Builds the diary bench page, serves it and runs it in WebKitGTK's MiniBrowser under
// WebDriver (under xvfb-run), printing the figures with their same-run references.
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { createServer as netServer } from "node:net";
import { extname, join, normalize, resolve } from "node:path";
import { Builder } from "selenium-webdriver";

const root = resolve(import.meta.dirname, "../../..");
const out = resolve(root, "build/bench-diary");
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
  console.log(`unlock, 5000 entries: ${f(r.unlock.big)} ms; empty diary: ${f(r.unlock.empty)} ms (one bare PBKDF2 derivation: ${f(r.unlock.derive)} ms); target 1000 ms`);
  console.log(`saving a 100 KB entry: ${f(r.save.alone)} ms alone, ${f(r.save.among)} ms among 5000 entries (their JSON alone: ${f(r.save.json)} ms; sealed body ${(r.save.bodyBytes / 1048576).toFixed(1)} MB); target 200 ms`);
  console.log(`journal list, 5000 entries: first frame ${f(r.list.median)} ms, worst ${f(r.list.worst)} ms, ${r.list.cards} cards shown (the same 40 entries as plain buttons: ${f(r.list.plain)} ms); target 100 ms`);
  console.log(`search typed, 5000 entries: ${f(r.search.typed)} ms to the frame, worst ${f(r.search.worst)} ms (filterPages ${f(r.search.filter)} ms; one linear text scan ${f(r.search.scan)} ms; an empty frame ${f(r.search.frame)} ms); target 50 ms`);
  console.log("parts:", JSON.stringify(r.parts), "splits (render, layout, frame):", JSON.stringify(r.splits));
} finally {
  clearTimeout(timer);
  await driver?.quit().catch(() => {});
  driverProcess.kill("SIGTERM");
  server.close();
}
