// The main window with a 5,000-task workspace in the real program, driven through WebDriver:
// the page's side of a save (from the change to the request leaving, without the saver's
// 450 ms wait), the full save round trip, and the first paint of the main window after the
// workspace has loaded, against MiniBrowser painting the same page (which runs it without
// storage, as a plain browser does). Medians are reported.
process.env.TZ ||= "Europe/Moscow";
import { spawn, spawnSync } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { createServer } from "node:net";
import { Builder } from "selenium-webdriver";
import { demoWorkspace } from "../../web/model/demo.js";
import { makeTask } from "../../web/model/records.js";

const build = resolve(process.env.SORVIK_BUILD || "build");
const rounds = Number(process.env.SORVIK_BENCH_ROUNDS || 5);
const saves = Number(process.env.SORVIK_BENCH_SAVES || 10);
const sorvik = join(build, "sorvik");
const invoke = join(build, "tools", "sorvik-invoke", "sorvik-invoke");
const minibrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const TASKS = Number(process.env.SORVIK_BENCH_TASKS ?? 5000);

function home() {
  const root = mkdtempSync(join(tmpdir(), "sorvik-bench-"));
  mkdirSync(join(root, "run"));
  chmodSync(join(root, "run"), 0o700);
  return {
    root,
    env: {
      ...process.env,
      HOME: root,
      NO_AT_BRIDGE: "1",
      XDG_RUNTIME_DIR: join(root, "run"),
      XDG_DATA_HOME: join(root, "data"),
      XDG_CACHE_HOME: join(root, "cache"),
      XDG_CONFIG_HOME: join(root, "config"),
    },
  };
}

// The demo with its first board holding 5,000 tasks, opened on that board.
function bigWorkspace(now) {
  const ws = demoWorkspace(now);
  const board = ws.boards[0];
  const items = [];
  for (let i = 0; i < TASKS; i += 1) {
    const steps = i % 3 ? [] : ["Пункт " + i, "Второй пункт"];
    items.push(makeTask(`Задача номер ${i} с описанием`, i % 3, ["Работа", "Дом", "Учёба"][i % 3], 1 + (i % 3), i % 40, "Описание задачи " + i, "", steps, i % 2, now));
  }
  ws.boards[0] = { ...board, items };
  ws.current = 0;
  ws.personal = { ...ws.personal, start: "board" };
  return ws;
}

function freePort() {
  return new Promise((ok, fail) => {
    const server = createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => ok(port));
    });
    server.on("error", fail);
  });
}

async function driverFor(h, binary, args) {
  const port = await freePort();
  const driverProcess = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`], { env: h.env, stdio: "ignore" });
  await sleep(300);
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName: binary === sorvik ? "Sorvik" : "MiniBrowser", "webkitgtk:browserOptions": { binary, args } })
    .build();
  await driver.manage().setTimeouts({ script: 60000, pageLoad: 30000, implicit: 0 });
  return {
    driver,
    async close() {
      await Promise.race([driver.quit().catch(() => {}), sleep(5000)]);
      driverProcess.kill("SIGKILL");
    },
  };
}

async function paintMark(driver) {
  const end = Date.now() + 30000;
  while (Date.now() < end) {
    const at = await driver.executeScript(`return performance.getEntriesByName("main-window-painted")[0]?.startTime ?? null`);
    if (at !== null) return at;
    await sleep(20);
  }
  throw new Error("no paint of the main window");
}

// Toggles the open board's favourite mark and times the save it causes, in the page.
const SAVE_ROUND = `
  const done = arguments[arguments.length - 1];
  (async () => {
    const fires = [];
    const plainTimeout = window.setTimeout;
    window.setTimeout = (fn, ms, ...rest) => plainTimeout((...a) => { if (ms === 450) fires.push(performance.now()); return fn(...a); }, ms, ...rest);
    const plainFetch = window.fetch;
    let sent = 0, answered = 0, bytes = 0;
    window.fetch = async (url, init) => {
      const save = String(url).endsWith("/storage") && typeof init?.body === "string" && init.body.includes('"type":"save"');
      if (!save) return plainFetch(url, init);
      sent = performance.now();
      bytes = init.body.length;
      const r = await plainFetch(url, init);
      await r.clone().text();
      answered = performance.now();
      return r;
    };
    try {
      const star = [...document.querySelectorAll("main button")].find((b) => ["В избранное", "Убрать из избранного"].includes(b.getAttribute("aria-label")));
      const clicked = performance.now();
      star.click();
      const until = performance.now() + 10000;
      while (!answered && performance.now() < until) await new Promise((ok) => plainTimeout(ok, 5));
      // The toggle saves at once; a deferred save would wait 450 ms first, which is not the page's work.
      return { afterChange: sent - clicked - (fires.length ? 450 : 0), deferred: fires.length > 0, roundTrip: answered - sent, bytes };
    } finally {
      window.setTimeout = plainTimeout;
      window.fetch = plainFetch;
    }
  })().then(done, (e) => done({ error: String(e) }));`;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// MiniBrowser gets the same built page over local HTTP.
const dist = join(build, "web-dist");
const serverCode = `
  const { createServer } = require("node:http");
  const { readFileSync } = require("node:fs");
  const { extname, join, normalize } = require("node:path");
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml" };
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\\.\\.[/\\\\])+/, "");
    try {
      const body = readFileSync(join(process.argv[1], path === "/" ? "index.html" : path));
      res.writeHead(200, { "Content-Type": types[extname(path)] || "application/octet-stream" });
      res.end(body);
    } catch { res.writeHead(404); res.end(); }
  });
  server.listen(0, "127.0.0.1", () => console.log(server.address().port));`;
const server = spawn(process.execPath, ["-e", serverCode, dist], { stdio: ["ignore", "pipe", "inherit"] });
const port = await new Promise((ok) => server.stdout.once("data", (d) => ok(Number(String(d).trim()))));
const url = `http://127.0.0.1:${port}/index.html`;

process.on("exit", () => server.kill());
const big = home();
const request = (r) => JSON.stringify({ cmd: "storage", args: { request: r } });
const made = spawnSync(invoke, [], {
  input: [request({ type: "load" }), request({ type: "initialize", workspace: bigWorkspace(Date.now()) })].join("\n") + "\n",
  env: big.env, encoding: "utf8", maxBuffer: 1 << 30,
});
if (made.status !== 0 || !made.stdout.trim().endsWith('{"ok":null}')) throw new Error("the workspace was not stored: " + made.stdout.slice(-300));
const browserHome = home();

const paints = { sorvik: [], minibrowser: [] };
const saveRuns = [];
for (let round = 0; round <= rounds; round += 1) {
  const order = round % 2 ? ["minibrowser", "sorvik"] : ["sorvik", "minibrowser"];
  for (const name of order) {
    const s = name === "sorvik" ? await driverFor(big, sorvik, ["--automation"]) : await driverFor(browserHome, minibrowser, ["--automation"]);
    try {
      if (name === "minibrowser") await s.driver.get(url);
      const at = await paintMark(s.driver);
      if (round > 0) paints[name].push(at); // the first round warms up
      if (name === "sorvik" && round === rounds) {
        for (let i = 0; i < saves; i += 1) {
          const r = await s.driver.executeAsyncScript(SAVE_ROUND);
          if (r.error) throw new Error(r.error);
          saveRuns.push(r);
          await sleep(600);
        }
      }
    } finally {
      await s.close();
      await sleep(300);
    }
  }
}
server.kill();
for (const h of [big, browserHome]) rmSync(h.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });

const m = (k) => median(saveRuns.map((r) => r[k]));
console.log(`main window with ${TASKS} tasks on its open board; medians (${saves} saves, ${rounds} starts each)`);
console.log(`save request text   ${(saveRuns[0].bytes / 1048576).toFixed(2)} MiB`);
console.log(`change -> request sent (page side${saveRuns.some((r) => r.deferred) ? ", without the 450 ms wait" : ", saved at once"})   ${m("afterChange").toFixed(1)} ms  (target under 50)`);
console.log(`save round trip (sent -> answered)                 ${m("roundTrip").toFixed(1)} ms  (target under 400)`);
console.log(`first paint of the main window after load: sorvik ${median(paints.sorvik).toFixed(0)} ms, ` +
  `MiniBrowser (same page, no storage) ${median(paints.minibrowser).toFixed(0)} ms, ratio ` +
  `${(median(paints.sorvik) / median(paints.minibrowser)).toFixed(3)}  (target at most 1.2)`);
console.log(`  sorvik: ${paints.sorvik.map((x) => x.toFixed(0)).join(" ")}; MiniBrowser: ${paints.minibrowser.map((x) => x.toFixed(0)).join(" ")}`);
