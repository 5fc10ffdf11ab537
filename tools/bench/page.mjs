// Runs a bench page in WebKitGTK's MiniBrowser under WebDriver (the caller runs under xvfb-run):
// builds it with its own Vite config, serves it over local HTTP, waits for `window.benchResult`
// and hands the result to `report`. Everything it starts ends with it, within `limit`.
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:http";
import { readFileSync } from "node:fs";
import { createServer as netServer } from "node:net";
import { extname, join, normalize, resolve } from "node:path";
import { Builder } from "selenium-webdriver";

const root = resolve(import.meta.dirname, "../..");
const MINIBROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

export async function runBenchPage({ name, dir, script = 90000, limit = 120000 }, report) {
  const out = resolve(root, "build/bench-" + name);
  const built = spawnSync(
    process.execPath,
    [
      join(root, "node_modules/vite/bin/vite.js"),
      "build",
      "--config",
      join(dir, "vite.config.js"),
      "--logLevel",
      "error",
    ],
    { cwd: root, stdio: "inherit" },
  );
  if (built.status !== 0) process.exit(1);

  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\.\.[/\\])+/, "");
    try {
      const body = readFileSync(join(out, path === "/" ? "index.html" : path));
      res.writeHead(200, { "Content-Type": TYPES[extname(path)] || "application/octet-stream" });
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
  }, limit);
  let driver;
  try {
    for (;;) {
      try {
        driver = await new Builder()
          .usingServer(`http://127.0.0.1:${port}`)
          .withCapabilities({
            browserName: "MiniBrowser",
            "webkitgtk:browserOptions": { binary: MINIBROWSER, args: ["--automation", "--geometry=1600x1000"] },
          })
          .build();
        break;
      } catch (error) {
        if (Date.now() > deadline) throw error;
        await new Promise((ok) => setTimeout(ok, 200));
      }
    }
    await driver.manage().setTimeouts({ script, pageLoad: 30000 });
    await driver.get(url);
    const result = await driver.executeAsyncScript(
      "const done = arguments[arguments.length - 1]; window.benchResult.then(done);",
    );
    if (result.error) throw new Error(result.error);
    await report(result, driver);
  } finally {
    clearTimeout(timer);
    await driver?.quit().catch(() => {});
    driverProcess.kill("SIGTERM");
    server.close();
  }
}
