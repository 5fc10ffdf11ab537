// Helpers of the end-to-end tests: a private home for each run of the program, WebKitGTK's
// WebDriver, the program started by hand, the fake desktop services and the program's trace.
import { spawn, execFile } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer, Socket } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { Builder } from "selenium-webdriver";
import { deflateSync } from "node:zlib";

export const build = resolve(process.env.SORVIK_BUILD || "build");
export const program = join(build, "sorvik");
export const fakeDesktop = join(build, "sorvik-fake-desktop");
export const xwin = join(build, "sorvik-xwin");

// Separate runtime, data and cache folders, so runs never meet through the single instance.
// `runtimeLength` makes the runtime folder's path exactly that long; `at` takes a home another
// run made (its maker removes it).
export function makeHome({ runtimeLength, at } = {}) {
  const root = at ?? mkdtempSync(join(tmpdir(), "sorvik-e2e-"));
  let runtime = join(root, "run");
  if (runtimeLength) runtime += "-" + "r".repeat(runtimeLength - runtime.length - 1);
  mkdirSync(runtime, { recursive: true });
  chmodSync(runtime, 0o700);
  const env = {
    ...process.env,
    NO_AT_BRIDGE: "1",
    GTK_A11Y: "none",
    XDG_RUNTIME_DIR: runtime,
    XDG_DATA_HOME: join(root, "data"),
    XDG_CACHE_HOME: join(root, "cache"),
    XDG_CONFIG_HOME: join(root, "config"),
    SORVIK_TRACE: join(root, "trace"),
    // The web process may outlive the program by a moment; nothing of it may still be writing
    // into the folder when the test removes it.
    MESA_SHADER_CACHE_DISABLE: "true",
  };
  return {
    root,
    env,
    trace: () =>
      existsSync(env.SORVIK_TRACE) ? readFileSync(env.SORVIK_TRACE, "utf8").split("\n").filter(Boolean) : [],
    remove: () => rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 }),
  };
}

export async function waitFor(what, check, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}

// Waits until the program last started in `home` (its trace's last "start PID") has ended.
export async function programEnded(home, timeout = 20000) {
  const started = home
    .trace()
    .filter((l) => l.startsWith("start "))
    .at(-1);
  const pid = Number(/^start (\d+)$/.exec(started)[1]);
  await waitFor(
    "the end of the program",
    () => {
      try {
        process.kill(pid, 0);
        return false;
      } catch {
        return true;
      }
    },
    timeout,
  );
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

// Ends a process we started and waits for it, however it behaves.
export async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const gone = new Promise((ok) => child.once("exit", ok));
  child.kill("SIGTERM");
  const timer = setTimeout(() => child.kill("SIGKILL"), 3000);
  await gone;
  clearTimeout(timer);
}

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {
      // ended meanwhile
    }
  }
  const out = [];
  const walk = (p) => {
    for (const c of children.get(p) ?? []) {
      out.push(c);
      walk(c);
    }
  };
  walk(pid);
  return out;
}

const alive = (pid) => existsSync(`/proc/${pid}`) && !readFileSync(`/proc/${pid}/stat`, "utf8").includes(") Z ");

// Every copy of the program this home saw start, with its WebKit processes.
export function programTree(home) {
  const pids = [];
  for (const line of home.trace()) {
    const m = /^start (\d+)$/.exec(line);
    if (m && alive(Number(m[1]))) pids.push(Number(m[1]), ...descendants(Number(m[1])));
  }
  return pids;
}

// The program's page processes, the first started first: the main page's process, then the one
// the helper windows share.
export function webProcesses(home) {
  const started = (pid) => {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const comm = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      return comm.startsWith("WebKitWebProces") ? Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[19]) : -1;
    } catch {
      return -1;
    }
  };
  return programTree(home)
    .map((pid) => [pid, started(pid)])
    .filter(([, at]) => at >= 0)
    .sort((a, b) => a[1] - b[1] || a[0] - b[0])
    .map(([pid]) => pid);
}

async function killAll(pids) {
  for (const pid of pids) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already ended
    }
  }
  await waitFor("the program's processes to end", () => pids.every((p) => !alive(p)), 5000).catch(() => {});
}

// The program under WebDriver, started with --automation and any further arguments.
// A fresh home's workspace opens with the mascot's welcome over the main window. The tests put it
// off as a user may ("Настроить позже"), unless a test asks to meet it; a locked or failed start
// has no welcome to wait for.
async function passWelcome(driver) {
  const end = Date.now() + 20000;
  let shownSince = 0;
  while (Date.now() < end) {
    const state = await driver
      .executeScript(
        `const welcome = document.querySelector("dialog.petWelcome[open]");
         if (welcome) {
           [...welcome.querySelectorAll("button")].find((b) => b.textContent.trim() === "Настроить позже")?.click();
           return "welcome";
         }
         if (document.querySelector("#mk .shell aside")) return "shell";
         if (document.querySelector("#mk .launch :is(form, [role=alert])")) return "launch";
         return "";`,
      )
      .catch(() => "");
    if (state === "welcome" || state === "launch") return;
    if (state === "shell") {
      shownSince ||= Date.now();
      if (Date.now() - shownSince > 1000) return;
    }
    await sleep(100);
  }
}

export async function session(home, args = [], binary = program, { meetMascot = false } = {}) {
  const port = await freePort();
  const driverProcess = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`], {
    env: home.env,
    stdio: ["ignore", "ignore", "pipe"],
  });
  let log = "";
  driverProcess.stderr.on("data", (d) => (log += d));
  await waitFor("the WebDriver port", () => portOpen(port), 10000);
  const driver = await new Builder()
    .usingServer(`http://127.0.0.1:${port}`)
    .withCapabilities({
      browserName: "Sorvik",
      "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
    })
    .build();
  await driver.manage().setTimeouts({ script: 15000, pageLoad: 15000, implicit: 0 });
  if (meetMascot !== true) await passWelcome(driver);
  const close = async () => {
    // Taken first: once the program ends, its WebKit processes are nobody's children.
    const pids = programTree(home);
    try {
      await Promise.race([driver.quit(), sleep(5000)]);
    } catch {
      // the program may already have ended the session
    }
    await stop(driverProcess);
    await killAll([...pids, ...programTree(home)]);
  };
  return { driver, close, log: () => log };
}

function portOpen(port) {
  return new Promise((ok) => {
    const socket = new Socket();
    socket.once("connect", () => {
      socket.destroy();
      ok(true);
    });
    socket.once("error", () => ok(false));
    socket.connect(port, "127.0.0.1");
  });
}

// Runs a program to its end with a hard time limit; resolves with its code and output.
export function run(file, args, env, timeout = 20000) {
  return new Promise((ok) => {
    const child = spawn(file, args, { env, stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (d) => (stdout += d));
    child.stderr.on("data", (d) => (stderr += d));
    const timer = setTimeout(() => child.kill("SIGKILL"), timeout);
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      ok({ code, signal, stdout, stderr });
    });
  });
}

// The local HTTPS server of the calendars tests, certificates made in `folder`: its port and the
// file of its test authority, for SORVIK_TEST_CONNECT_TO and SORVIK_TEST_CA_FILE.
export async function startFeedServer(folder) {
  const child = spawn("python3", [resolve("src/platform/core/https_test_server.py"), folder], {
    stdio: ["pipe", "pipe", "ignore"],
  });
  let out = "";
  child.stdout.on("data", (d) => (out += d));
  try {
    await waitFor("the test server", () => out.includes("\n"), 30000);
  } catch (error) {
    await stop(child);
    throw error;
  }
  const [port, ca] = out.trim().split(" ");
  return { child, port, ca };
}

export function start(file, args, env) {
  const child = spawn(file, args, { env, stdio: ["ignore", "pipe", "pipe"] });
  child.stdout.on("data", () => {});
  child.stderr.on("data", () => {});
  return child;
}

export function gdbus(args, env = process.env) {
  return new Promise((ok, fail) => {
    execFile("gdbus", args, { env, timeout: 10000 }, (error, stdout, stderr) =>
      error ? fail(new Error(stderr || error.message)) : ok(stdout.trim()),
    );
  });
}

// The fake desktop services on the session bus of this run.
export async function startDesktop() {
  const child = start(fakeDesktop, [], process.env);
  await waitFor("the fake desktop services", async () => {
    try {
      await control("Items");
      return true;
    } catch {
      return false;
    }
  });
  return { stop: () => stop(child) };
}

// Asks the fake desktop services; answers their plain text (JSON, or one item a line).
export async function control(method, ...args) {
  const r = await run(fakeDesktop, ["call", method, ...args.map(String)], process.env, 15000);
  if (r.code !== 0) throw new Error(r.stderr || `${method} failed`);
  return r.stdout.replace(/\n$/, "");
}

// What the store holds now, read through the storage command as the page does.
export const stored = (driver) =>
  driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ request: { type: "load" } }) }).then((r) => r.json()).then(done, (e) => done({ thrown: String(e) }));`);

// Runs in a page: a command's status and JSON answer.
export const CALL = `
  const call = async (path, args) => {
    const r = await fetch("ipc://localhost/" + path, { method: "POST", headers: { "Content-Type": "application/json" },
                                                       body: JSON.stringify(args ?? {}) });
    return [r.status, JSON.parse(await r.text())];
  };`;

// Runs `body` in the main window's page after `prelude` (the page's `call`), with `args`.
export async function inPageWith(driver, prelude, body, ...args) {
  const result = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1]; const args = Array.from(arguments).slice(0, -1);
     ${prelude}
     (async () => { ${body} })().then(done, (e) => done({ thrown: String(e) }));`,
    ...args,
  );
  if (result && result.thrown) throw new Error(result.thrown);
  return result;
}

export const inPage = (driver, body, ...args) => inPageWith(driver, CALL, body, ...args);

// Calls a command as the main window.
export const fromMain = (driver, name, args) => inPage(driver, `return await call(args[0], args[1]);`, name, args);

// Runs a script in another window's page (a test-build shell operation) and gives back its result.
export async function inWindow(driver, label, script) {
  const [status, answer] = await fromMain(driver, "__shell/run", { label, script: `${CALL} ${script}` });
  if (status !== 200) throw new Error(`__shell/run in ${label}: ${JSON.stringify(answer)}`);
  return answer;
}

// Calls a command as another window's page.
export const fromWindow = (driver, label, name, args) =>
  inWindow(driver, label, `return await call(${JSON.stringify(name)}, ${JSON.stringify(args ?? {})});`);

// In a spare screenshot window's page: whether it has laid its editor out ahead, which it does
// before it takes frames in shared memory.
export const SPARE_READY = `return !!document.querySelector(".shotSurface");`;

// A top-level X window by its title: place, size, state and shapes, or null.
export async function windowInfo(title) {
  const r = await run(xwin, ["info", title], process.env, 10000);
  if (r.code !== 0) throw new Error(r.stderr);
  return JSON.parse(r.stdout);
}

// A real PNG of noisy pixels: its bytes stay recognisable, compressed or not.
export function noisyPng() {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), 8 + data.length);
    return out;
  };
  const side = 48;
  const raw = Buffer.alloc(side * (side * 3 + 1));
  let seed = 12345;
  for (let i = 0; i < raw.length; i += 1) {
    seed = (seed * 1103515245 + 12345) >>> 0;
    raw[i] = i % (side * 3 + 1) === 0 ? 0 : seed >>> 24;
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(side, 0);
  header.writeUInt32BE(side, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw, { level: 0 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}
