// Start-up of Sorvik against WebKitGTK's own MiniBrowser on the same built page, in one run:
// wall time from process start to its exit right after the main page's load-finished, and the
// peak total memory of the process with its WebKit processes (RSS and PSS summed). Rounds
// alternate which goes first; medians are reported.
import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, chmodSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";

const build = resolve(process.env.SORVIK_BUILD || "build");
const rounds = Number(process.env.SORVIK_BENCH_ROUNDS || 7);
const sorvik = join(build, "sorvik");
const minibrowser = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser";
const dist = join(build, "web-dist");

// The page for MiniBrowser comes from a server process of its own, so the memory sampling here
// never delays its answers.
const serverCode = `
  const { createServer } = require("node:http");
  const { readFileSync } = require("node:fs");
  const { extname, join, normalize } = require("node:path");
  const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".svg": "image/svg+xml" };
  const dist = process.argv[1];
  const server = createServer((req, res) => {
    const path = normalize(decodeURIComponent(new URL(req.url, "http://x").pathname)).replace(/^(\\.\\.[/\\\\])+/, "");
    try {
      const body = readFileSync(join(dist, path === "/" ? "index.html" : path));
      res.writeHead(200, { "Content-Type": types[extname(path)] || "application/octet-stream" });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  server.listen(0, "127.0.0.1", () => console.log(server.address().port));`;
const server = spawn(process.execPath, ["-e", serverCode, dist], { stdio: ["ignore", "pipe", "inherit"] });
const port = await new Promise((ok) => server.stdout.once("data", (d) => ok(Number(String(d).trim()))));
const url = `http://127.0.0.1:${port}/index.html`;

function tree(root) {
  const children = new Map();
  for (const e of readdirSync("/proc")) {
    if (!/^\d+$/.test(e)) continue;
    try {
      const stat = readFileSync(`/proc/${e}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(e));
    } catch {
      // ended meanwhile
    }
  }
  const out = [root];
  for (let i = 0; i < out.length; ++i) out.push(...(children.get(out[i]) ?? []));
  return out;
}

function memory(pids) {
  let rss = 0;
  let pss = 0;
  for (const pid of pids) {
    try {
      const s = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      rss += Number(/^Rss:\s+(\d+)/m.exec(s)?.[1] ?? 0);
      pss += Number(/^Pss:\s+(\d+)/m.exec(s)?.[1] ?? 0);
    } catch {
      // ended meanwhile
    }
  }
  return { rss, pss };
}

// Each program keeps one home of its own for all its runs, as a user's later starts do; the
// warm-up run fills it.
function makeHome() {
  const root = mkdtempSync(join(tmpdir(), "sorvik-bench-"));
  const runtime = join(root, "run");
  mkdirSync(runtime);
  chmodSync(runtime, 0o700);
  return {
    root,
    env: {
      ...process.env,
      XDG_RUNTIME_DIR: runtime,
      XDG_DATA_HOME: join(root, "data"),
      XDG_CACHE_HOME: join(root, "cache"),
      XDG_CONFIG_HOME: join(root, "config"),
    },
  };
}

function measure(file, args, { env }) {
  return new Promise((ok, fail) => {
    const started = process.hrtime.bigint();
    const child = spawn(file, args, { env, stdio: "ignore" });
    let peak = { rss: 0, pss: 0 };
    const sample = () => {
      const m = memory(tree(child.pid));
      if (m.rss > peak.rss) peak = { rss: m.rss, pss: Math.max(peak.pss, m.pss) };
      else peak.pss = Math.max(peak.pss, m.pss);
    };
    const timer = setInterval(sample, 5);
    const limit = setTimeout(() => child.kill("SIGKILL"), 30000);
    child.on("exit", (code) => {
      const ms = Number(process.hrtime.bigint() - started) / 1e6;
      clearInterval(timer);
      clearTimeout(limit);
      if (code !== 0) fail(new Error(`${file} ended with ${code}`));
      else ok({ ms, ...peak });
    });
  });
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const runs = { sorvik: [], minibrowser: [] };
const homes = { sorvik: makeHome(), minibrowser: makeHome() };
const one = {
  sorvik: () => measure(sorvik, ["--exit-after-load"], homes.sorvik),
  minibrowser: () => measure(minibrowser, ["--exit-after-load", url], homes.minibrowser),
};
// One warm-up each, not counted.
await one.sorvik();
await one.minibrowser();
for (let i = 0; i < rounds; ++i) {
  const order = i % 2 ? ["minibrowser", "sorvik"] : ["sorvik", "minibrowser"];
  for (const name of order) runs[name].push(await one[name]());
}
server.kill();
for (const h of Object.values(homes)) rmSync(h.root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });

const summary = {};
for (const [name, list] of Object.entries(runs))
  summary[name] = {
    ms: median(list.map((r) => r.ms)),
    rss: median(list.map((r) => r.rss)),
    pss: median(list.map((r) => r.pss)),
  };
const ratio = (k) => summary.sorvik[k] / summary.minibrowser[k];
const row = (name) =>
  `${name.padEnd(12)} ${summary[name].ms.toFixed(0).padStart(6)} ms ${(summary[name].rss / 1024).toFixed(1).padStart(8)} MiB RSS ${(summary[name].pss / 1024).toFixed(1).padStart(8)} MiB PSS`;
for (const [name, list] of Object.entries(runs))
  console.log(`${name}: ${list.map((r) => `${r.ms.toFixed(0)} ms/${(r.pss / 1024).toFixed(0)} MiB`).join("  ")}`);
console.log(`start-up to load-finished, medians of ${rounds} rounds`);
console.log(row("sorvik"));
console.log(row("minibrowser"));
console.log(
  `ratio        time ${ratio("ms").toFixed(3)}  RSS ${ratio("rss").toFixed(3)}  PSS ${ratio("pss").toFixed(3)}  (target at most 1.15)`,
);
