// Idle cost: the share of one core that all of Sorvik's processes (the program and its WebKit
// processes) use over a quiet minute, first shown on the focus page with a running timer and the
// mascot, then hidden in the tray. Targets: under 1 % shown, under 0.2 % hidden.
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { demoWorkspace } from "../../web/model/demo.js";
import {
  build,
  control,
  makeHome,
  program,
  run,
  start,
  startDesktop,
  stop,
  waitFor,
  windowInfo,
  xwin,
} from "../../tests/e2e/lib.js";

const seconds = Number(process.env.SORVIK_IDLE_SECONDS || 60);
const tick = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
const invoke = join(build, "tools", "sorvik-invoke", "sorvik-invoke");

function children() {
  const map = new Map();
  for (const e of readdirSync("/proc")) {
    if (!/^\d+$/.test(e)) continue;
    try {
      const stat = readFileSync(`/proc/${e}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!map.has(ppid)) map.set(ppid, []);
      map.get(ppid).push(Number(e));
    } catch {
      // ended meanwhile
    }
  }
  return map;
}

function tree(root) {
  const map = children();
  const out = [root];
  for (let i = 0; i < out.length; ++i) out.push(...(map.get(out[i]) ?? []));
  return out;
}

// CPU ticks (user and system) of each process now.
function ticks(pids) {
  const out = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const f = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      out.set(pid, {
        name: stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")")),
        t: Number(f[11]) + Number(f[12]),
      });
    } catch {
      // ended meanwhile
    }
  }
  return out;
}

// With SORVIK_IDLE_PERF=<dir>, perf samples the same processes over the same span, so that
// where the idle time goes can be read afterwards (perf report -i <dir>/<phase>.data --sort pid,sym).
function sample(pids, label) {
  const dir = process.env.SORVIK_IDLE_PERF;
  if (!dir) return null;
  const out = join(dir, `${label.split(",")[0].replace(/\W+/g, "-")}.data`);
  const args = ["record", "-F", "999", "-g", "-o", out, "-p", pids.join(","), "--", "sleep", String(seconds)];
  return new Promise((done) => spawn("perf", args, { stdio: "ignore" }).on("close", done));
}

async function measure(root, label) {
  const pids = tree(root);
  const before = ticks(pids);
  const start = process.hrtime.bigint();
  const sampled = sample(pids, label);
  await sleep(seconds * 1000);
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  const after = ticks(pids);
  await sampled;
  let total = 0;
  const parts = [];
  for (const [pid, { name, t }] of after) {
    const used = t - (before.get(pid)?.t ?? t);
    total += used;
    parts.push(`${name} ${((used / tick / wall) * 100).toFixed(3)} %`);
  }
  const share = (total / tick / wall) * 100;
  console.log(`${label}: ${share.toFixed(3)} % of one core over ${wall.toFixed(1)} s (${parts.join(", ")})`);
  return share;
}

function entries(layout) {
  const out = [];
  const walk = (node) => {
    for (const c of node.children ?? []) {
      out.push({ id: c.id, label: c.label });
      walk(c);
    }
  };
  walk(layout);
  return out;
}

// The program runs on its own, without WebDriver (an automation session keeps the web process
// busy); the tray's menu starts the timer and the close button hides the window to the tray.
const home = makeHome();
const desktop = await startDesktop();
let child;
try {
  const ws = demoWorkspace(Date.now());
  ws.personal.start = process.env.SORVIK_IDLE_PAGE || "focus";
  delete ws.personal.timer;
  const board = ws.boards.find((b) => !b.bin);
  ws.personal.focus = { board: board.id, task: board.items.find((t) => !t.bin).id };
  ws.design.intro = "done";
  ws.design.closeToTray = true;
  const request = (r) => JSON.stringify({ cmd: "storage", args: { request: r } });
  spawnSync(invoke, [], {
    input: [request({ type: "load" }), request({ type: "initialize", workspace: ws })].join("\n") + "\n",
    env: home.env,
    timeout: 30000,
  });
  child = start(program, [], home.env);
  const item = await waitFor("the tray item", async () => (await control("Items")).split("\n").find(Boolean), 30000);
  const menu = async () => entries(JSON.parse(await control("Menu", item)));
  const startEntry = await waitFor(
    "the idle focus menu",
    async () => (await menu()).find((e) => e.label === "Начать фокус"),
    30000,
  );
  // The page needs a moment after the tray shows before it listens.
  await sleep(5000);
  await control("Click", item, startEntry.id);
  await waitFor("a running timer", async () => !(await menu()).some((e) => e.label === "Начать фокус"), 15000);
  await sleep(5000);
  const shown = await measure(child.pid, "shown, timer running, mascot visible");
  await run(xwin, ["close", "Sorvik", "5000"], home.env, 10000);
  await waitFor("the window in the tray", async () => (await windowInfo("Sorvik"))?.viewable === false, 15000);
  await sleep(5000);
  const hidden = await measure(child.pid, "minimised to the tray");
  console.log(
    `targets: shown ${shown < 1 ? "met" : "missed"} (< 1 %), hidden ${hidden < 0.2 ? "met" : "missed"} (< 0.2 %)`,
  );
} finally {
  if (child) {
    const pids = tree(child.pid);
    await stop(child);
    for (const pid of pids) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {
        // ended
      }
    }
  }
  await desktop.stop();
  home.remove();
}
