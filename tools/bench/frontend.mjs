// The main window with a 5,000-task workspace in the real program, driven through WebDriver:
// the page's side of a save (from the change to the request leaving, without the saver's
// 450 ms wait), the full save round trip, and the first paint as the user sees it, against
// MiniBrowser painting the same page (which runs it without storage, as a plain browser does):
// from the process's start to the frame after the board view has committed its cards, and,
// from the X server's side, to the moment the screen stops being blank. Medians and spreads.
process.env.TZ ||= "Europe/Moscow";
import { spawn, spawnSync } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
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
    items.push(
      makeTask(
        `Задача номер ${i} с описанием`,
        i % 3,
        ["Работа", "Дом", "Учёба"][i % 3],
        1 + (i % 3),
        i % 40,
        "Описание задачи " + i,
        "",
        steps,
        i % 2,
        now,
      ),
    );
  }
  ws.boards[0] = { ...board, items };
  ws.current = 0;
  ws.personal = { ...ws.personal, start: "board" };
  // A user who has met the mascot already: no welcome over the board.
  ws.design = { ...ws.design, intro: "done" };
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

async function driverFor(h, binary, args, browserName) {
  const port = await freePort();
  const driverProcess = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`], { env: h.env, stdio: "ignore" });
  await sleep(300);
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({ browserName, "webkitgtk:browserOptions": { binary, args } })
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

// Each program is started through a script that notes the time and then becomes the program,
// so both are timed from their own process start.
function stamped(binary, dir) {
  const script = join(dir, "start-" + binary.split("/").pop());
  const stamp = script + ".ns";
  writeFileSync(script, `#!/bin/sh\ndate +%s%N > '${stamp}'\nexec '${binary}' "$@"\n`);
  chmodSync(script, 0o755);
  return { script, started: () => Number(readFileSync(stamp, "utf8").trim()) / 1e6 };
}

// The epoch time of the frame after the board view committed its cards.
async function boardMark(driver) {
  const end = Date.now() + 30000;
  while (Date.now() < end) {
    const at = await driver.executeScript(
      `const m = performance.getEntriesByName("board-painted")[0]; return m ? performance.timeOrigin + m.startTime : null`,
    );
    if (at !== null) return at;
    await sleep(20);
  }
  throw new Error("no board painted");
}

// Polls the whole screen from the X server's side (xwd) until it shows more than the empty root
// and one flat window colour: the epoch time of the first such capture, or null.
function blankWatch() {
  let stop = false;
  const done = (async () => {
    const end = Date.now() + 30000;
    while (!stop && Date.now() < end) {
      const b = await new Promise((ok) => {
        const chunks = [];
        const xwd = spawn("xwd", ["-root", "-silent"], { stdio: ["ignore", "pipe", "ignore"] });
        xwd.stdout.on("data", (c) => chunks.push(c));
        xwd.on("close", (code) => ok(code === 0 ? Buffer.concat(chunks) : Buffer.alloc(0)));
      });
      const at = Date.now();
      if (b.length > 100) {
        const header = b.readUInt32BE(0),
          width = b.readUInt32BE(16),
          height = b.readUInt32BE(20);
        const line = b.readUInt32BE(48),
          colours = b.readUInt32BE(76);
        const data = header + colours * 12;
        const seen = new Set();
        if (line >= width * 4)
          for (let y = 0; y < height && seen.size < 3; y += 6)
            for (let x = 0; x < width && seen.size < 3; x += 6)
              seen.add(b.readUInt32LE(data + y * line + x * 4) & 0xffffff);
        if (seen.size >= 3) return at;
      }
      await sleep(5);
    }
    return null;
  })();
  return {
    done,
    stop: () => {
      stop = true;
    },
  };
}

async function paintMark(driver) {
  const end = Date.now() + 30000;
  while (Date.now() < end) {
    const at = await driver.executeScript(
      `return performance.getEntriesByName("main-window-painted")[0]?.startTime ?? null`,
    );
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
  input:
    [request({ type: "load" }), request({ type: "initialize", workspace: bigWorkspace(Date.now()) })].join("\n") + "\n",
  env: big.env,
  encoding: "utf8",
  maxBuffer: 1 << 30,
});
if (made.status !== 0 || !made.stdout.trim().endsWith('{"ok":null}'))
  throw new Error("the workspace was not stored: " + made.stdout.slice(-300));
const browserHome = home();

const paints = { sorvik: [], minibrowser: [] };
const boards = { sorvik: [], minibrowser: [] };
const unblank = { sorvik: [], minibrowser: [] };
const breakdown = [];
const starts = { sorvik: stamped(sorvik, big.root), minibrowser: stamped(minibrowser, browserHome.root) };
const saveRuns = [];
for (let round = 0; round <= rounds; round += 1) {
  const order = round % 2 ? ["minibrowser", "sorvik"] : ["sorvik", "minibrowser"];
  for (const name of order) {
    const watch = blankWatch();
    const s =
      name === "sorvik"
        ? await driverFor(big, starts.sorvik.script, ["--automation"], "Sorvik")
        : await driverFor(browserHome, starts.minibrowser.script, ["--automation"], "MiniBrowser");
    try {
      if (name === "minibrowser") await s.driver.get(url);
      const at = await paintMark(s.driver);
      // MiniBrowser runs the page without storage and opens no board: its first frame of the page.
      const board =
        name === "sorvik"
          ? await boardMark(s.driver)
          : at + (await s.driver.executeScript("return performance.timeOrigin"));
      const shown = await watch.done;
      const started = starts[name].started();
      if (name === "sorvik") {
        // Where the time goes: process start to the page's start, then the page's own marks.
        const page = await s.driver.executeScript(`
          return { origin: performance.timeOrigin,
            domReady: Math.round(performance.getEntriesByType("navigation")[0]?.domContentLoadedEventEnd ?? 0) };`);
        if (round > 0)
          breakdown.push({ page: page.origin - started, ...page, painted: at, board: board - page.origin });
      }
      if (round > 0) {
        // the first round warms up
        paints[name].push(at);
        boards[name].push(board - started);
        if (shown !== null) unblank[name].push(shown - started);
      }
      if (name === "sorvik" && round === rounds) {
        for (let i = 0; i < saves; i += 1) {
          const r = await s.driver.executeAsyncScript(SAVE_ROUND);
          if (r.error) throw new Error(r.error);
          saveRuns.push(r);
          await sleep(600);
        }
      }
    } finally {
      watch.stop();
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
console.log(
  `change -> request sent (page side${saveRuns.some((r) => r.deferred) ? ", without the 450 ms wait" : ", saved at once"})   ${m("afterChange").toFixed(1)} ms  (target under 50)`,
);
console.log(`save round trip (sent -> answered)                 ${m("roundTrip").toFixed(1)} ms  (target under 400)`);
console.log(
  `first paint of the main window after load: sorvik ${median(paints.sorvik).toFixed(0)} ms, ` +
    `MiniBrowser (same page, no storage) ${median(paints.minibrowser).toFixed(0)} ms, ratio ` +
    `${(median(paints.sorvik) / median(paints.minibrowser)).toFixed(3)}  (target at most 1.2)`,
);
console.log(
  `  sorvik: ${paints.sorvik.map((x) => x.toFixed(0)).join(" ")}; MiniBrowser: ${paints.minibrowser.map((x) => x.toFixed(0)).join(" ")}`,
);
const spread = (xs) => `${Math.min(...xs).toFixed(0)}-${Math.max(...xs).toFixed(0)}`;
const compare = (title, runs) => {
  console.log(
    `${title}: sorvik median ${median(runs.sorvik).toFixed(0)} ms (spread ${spread(runs.sorvik)}), ` +
      `MiniBrowser median ${median(runs.minibrowser).toFixed(0)} ms (spread ${spread(runs.minibrowser)}), ratio ` +
      `${(median(runs.sorvik) / median(runs.minibrowser)).toFixed(3)}  (target at most 1.2)`,
  );
};
compare("process start -> first frame with the board's cards (MiniBrowser: its first frame of the page)", boards);
// MiniBrowser's own toolbar makes its screen non-blank before its page paints, so only Sorvik's
// figure means anything here.
if (unblank.sorvik.length)
  console.log(
    `process start -> screen no longer blank (X server, xwd polling every ~30 ms): sorvik median ` +
      `${median(unblank.sorvik).toFixed(0)} ms (spread ${spread(unblank.sorvik)}), ${(median(unblank.sorvik) - median(boards.sorvik)).toFixed(0)} ms after its board's frame`,
  );
console.log("  (MiniBrowser's figures include the WebDriver's request to open the page)");
const mid = (f) => median(breakdown.map(f)).toFixed(0);
console.log(
  `  sorvik, medians: process start -> page start ${mid((b) => b.page)} ms; then, from the page's start: ` +
    `DOM ready ${mid((b) => b.domReady)}, ` +
    `main window painted ${mid((b) => b.painted)}, board's cards ${mid((b) => b.board)} ms`,
);
