// Screenshots in the real program: the spare shot window, the frame its page fetches, placing it over
// the desktop and pinning it, copying, the shortcut and its intent.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { linkSync, mkdtempSync, readdirSync, readFileSync, readlinkSync, rmSync } from "node:fs";
import { join } from "node:path";
import {
  build,
  fromMain,
  inPage,
  inWindow,
  makeHome,
  program,
  programTree,
  run,
  session,
  SPARE_READY,
  start,
  stop,
  waitFor,
  windowInfo,
  xwin,
} from "./lib.js";

const SHOT = "Sorvik · Снимок экрана";

// The frame as the shot window's page receives it: its length and its header.
const FRAME = `
  const r = await fetch("ipc://localhost/shot_frame", { method: "POST", body: "{}" });
  const bytes = new Uint8Array(await r.arrayBuffer());
  if (bytes.length === 0) return { status: r.status, length: 0 };
  const n = new DataView(bytes.buffer).getUint32(0, true);
  const header = new TextDecoder().decode(bytes.subarray(4, 4 + n));
  const px = Array.from(bytes.subarray(4 + n, 4 + n + 8));
  return { status: r.status, length: bytes.length, n, header, px };`;

// The shot window's page takes its frame itself, handed over in shared memory or fetched: this
// notes what the frame it took looked like and which way it came.
const WATCH = `
  window.__frames = [];
  const note = (via, status, bytes) => {
    if (bytes.length === 0) return;
    const n = new DataView(bytes.buffer).getUint32(0, true);
    const header = new TextDecoder().decode(bytes.subarray(4, 4 + n));
    window.__frames.push({ via, status, length: bytes.length, n, header, px: Array.from(bytes.subarray(4 + n, 4 + n + 8)) });
  };
  window.__SORVIK__.onFrame((buffer) => {
    note("shared", 200, new Uint8Array(buffer));
    return false;
  });
  const send = window.fetch;
  window.fetch = async (url, init) => {
    const r = await send(url, init);
    if (String(url).endsWith("/shot_frame")) note("fetched", r.status, new Uint8Array(await r.clone().arrayBuffer()));
    return r;
  };
  return 1;`;
const TAKEN = `return window.__frames[0] ?? null;`;
// Whether the page drew the frame it took and asked to be shown over the desktop.
const SHOWN = `return performance.getEntriesByName("shot-shown").length > 0;`;

// What any process of the program still holds of the frames' shared memory: descriptors and mappings.
function sharedLeft(home) {
  const left = [];
  for (const pid of programTree(home)) {
    try {
      for (const fd of readdirSync(`/proc/${pid}/fd`)) {
        const target = readlinkSync(`/proc/${pid}/fd/${fd}`, { encoding: "utf8" });
        if (target.includes("sorvik-shot")) left.push(`${pid} fd ${target}`);
      }
      if (readFileSync(`/proc/${pid}/maps`, "utf8").includes("sorvik-shot")) left.push(`${pid} maps`);
    } catch {
      // a process that ended meanwhile
    }
  }
  return left;
}

// Checks the frame a page took: the whole screen in its header, the pixels opaque.
function checkFrame(frame, mode) {
  assert.equal(frame.status, 200);
  const header = JSON.parse(frame.header);
  assert.equal(header.mode, mode);
  assert.deepEqual(header.bounds, { x: 0, y: 0, w: 1920, h: 1080 });
  assert.deepEqual(header.monitors, [{ x: 0, y: 0, w: 1920, h: 1080 }]);
  assert.equal(frame.length, 4 + frame.n + 1920 * 1080 * 4);
  assert.equal(frame.px[3], 255);
  assert.equal(frame.px[7], 255);
}

describe("screenshots", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    s = await session(home);
    await waitFor(
      "the page's root",
      async () => (await s.driver.executeScript(`return document.getElementById("mk")?.childElementCount ?? 0`)) > 0,
    );
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("keeps a spare window once configured, hands it the frame once and places it over the desktop", async () => {
    assert.deepEqual(await fromMain(s.driver, "shot_start", { mode: "Area" }), [400, "Неизвестный режим снимка"]);
    assert.deepEqual(await fromMain(s.driver, "shot_config", { shortcut: "PrintScreen" }), [200, null]);
    await waitFor("the spare shot window", () => home.trace().includes("loaded shot-1"));
    await waitFor("the spare's editor", () => inWindow(s.driver, "shot-1", SPARE_READY));
    const spare = await windowInfo(SHOT);
    assert.equal(spare.viewable, false);

    await inWindow(s.driver, "shot-1", WATCH);
    assert.deepEqual(await fromMain(s.driver, "shot_start", { mode: "area" }), [200, null]);
    const frame = await waitFor("the frame taken by the page", () => inWindow(s.driver, "shot-1", TAKEN));
    // Handed over in shared memory by the pages' extension, not fetched over the command channel.
    assert.equal(frame.via, "shared");
    checkFrame(frame, "area");
    await waitFor("the frame shown", () => inWindow(s.driver, "shot-1", SHOWN));
    assert.ok(home.trace().includes("frame shared shot-1"));
    assert.ok(!home.trace().includes("event shot-1 shot-ready"), "the page is not told to fetch it");
    // Taken once: a second fetch gets nothing; the main window may not fetch at all.
    assert.equal((await inWindow(s.driver, "shot-1", FRAME)).length, 0);
    assert.deepEqual(await fromMain(s.driver, "shot_frame", {}), [
      400,
      "Command shot_frame not allowed on window main",
    ]);

    // A second start while the shot is open captures nothing.
    assert.deepEqual(await fromMain(s.driver, "shot_start", { mode: "all" }), [200, null]);
    assert.equal((await inWindow(s.driver, "shot-1", FRAME)).length, 0);

    assert.deepEqual(await inWindow(s.driver, "shot-1", `return await call("shot_present", { pin: null });`), [
      200,
      null,
    ]);
    const over = await waitFor("the shot over the desktop", async () => {
      const info = await windowInfo(SHOT);
      return info && info.viewable && info.w === 1920 ? info : null;
    });
    assert.deepEqual([over.x, over.y, over.w, over.h, over.resizable], [0, 0, 1920, 1080, false]);

    // Copying: a 2 x 1 picture as the page sends it.
    const copied = await inWindow(
      s.driver,
      "shot-1",
      `
      const body = new Uint8Array([2, 0, 0, 0, 1, 0, 0, 0, 255, 0, 0, 10, 0, 0, 255, 0]);
      const r = await fetch("ipc://localhost/shot_copy", { method: "POST", headers: { "Content-Type": "application/octet-stream" }, body });
      return [r.status, JSON.parse(await r.text())];`,
    );
    assert.deepEqual(copied, [200, null]);
    const short = await inWindow(
      s.driver,
      "shot-1",
      `
      const r = await fetch("ipc://localhost/shot_copy", { method: "POST", headers: { "Content-Type": "application/octet-stream" }, body: new Uint8Array([1, 2]) });
      return [r.status, JSON.parse(await r.text())];`,
    );
    assert.deepEqual(short, [400, "Пустой снимок"]);

    // Pinned, the picture stays on its own and the studio is free for the next shot.
    assert.deepEqual(
      await inWindow(s.driver, "shot-1", `return await call("shot_present", { pin: [-50, 20, 10, 5000] });`),
      [200, null],
    );
    assert.deepEqual(await inWindow(s.driver, "shot-1", `return await call("shot_present", { pin: null });`), [
      400,
      "Нет снимка",
    ]);
    await waitFor("the next spare", () => home.trace().includes("loaded shot-2"));
    await waitFor("the next spare's editor", () => inWindow(s.driver, "shot-2", SPARE_READY));
    await inWindow(s.driver, "shot-2", WATCH);
    assert.deepEqual(await fromMain(s.driver, "shot_start", { mode: "window" }), [200, null]);
    const next = await waitFor("the next frame taken", () => inWindow(s.driver, "shot-2", TAKEN));
    assert.equal(next.via, "shared");
    checkFrame(next, "window");
    assert.ok(!home.trace().includes("destroyed shot-1"), "the pinned picture stays");
    // No process keeps a descriptor or a mapping of the frames' shared memory.
    await waitFor("the frame shown", () => inWindow(s.driver, "shot-2", SHOWN));
    assert.deepEqual(sharedLeft(home), []);
  });

  it("sends the shortcut's intent to the main window and refuses a combination held elsewhere", async () => {
    await inPage(
      s.driver,
      `
      window.__intents = 0;
      window.__SORVIK__.on("shot-intent", () => { window.__intents += 1; });
      await call("__shell/listen", { event: "shot-intent" });`,
    );
    assert.equal((await run(xwin, ["press", "", "Print"], process.env, 10000)).code, 0);
    await waitFor("the intent", async () => (await s.driver.executeScript(`return window.__intents`)) >= 1);

    const other = start(xwin, ["grab", "ctrl+alt", "s"], process.env);
    try {
      const said = await new Promise((ok) => other.stdout.once("data", (d) => ok(String(d).trim())));
      assert.equal(said, "held");
      assert.deepEqual(await fromMain(s.driver, "shot_config", { shortcut: "Ctrl+Alt+S" }), [
        400,
        "Снимок экрана · Ctrl+Alt+S уже занято. Выберите другое сочетание или отключите клавишу в настройках Sorvik.",
      ]);
      assert.deepEqual(await fromMain(s.driver, "shot_config", { shortcut: "Shift+S" }), [
        400,
        "Выберите Print Screen или сочетание Ctrl, Alt, Shift с буквой, цифрой или F1–F11.",
      ]);
    } finally {
      await stop(other);
    }
    // The earlier shortcut is still in force.
    const before = await s.driver.executeScript(`return window.__intents`);
    assert.equal((await run(xwin, ["press", "", "Print"], process.env, 10000)).code, 0);
    await waitFor("another intent", async () => (await s.driver.executeScript(`return window.__intents`)) > before);
  });
});

describe("screenshots without the pages' extension", () => {
  let home;
  let s;
  let bare;
  before(async () => {
    // The same program in a folder without the extension beside it (a link: the program finds its
    // parts from its own path).
    bare = mkdtempSync(join(build, "e2e-bare-"));
    linkSync(program, join(bare, "sorvik"));
    home = makeHome();
    s = await session(home, [], join(bare, "sorvik"));
  });
  after(async () => {
    await s?.close();
    home?.remove();
    if (bare) rmSync(bare, { recursive: true, force: true });
  });

  it("fetches the frame over the command channel once told it is ready", async () => {
    assert.deepEqual(await fromMain(s.driver, "shot_config", { shortcut: "PrintScreen" }), [200, null]);
    await waitFor("the spare shot window", () => home.trace().includes("loaded shot-1"));
    assert.ok(home.trace().includes("no page extension"));
    await inWindow(s.driver, "shot-1", WATCH);
    assert.deepEqual(await fromMain(s.driver, "shot_start", { mode: "area" }), [200, null]);
    const frame = await waitFor("the frame taken by the page", () => inWindow(s.driver, "shot-1", TAKEN));
    assert.equal(frame.via, "fetched");
    checkFrame(frame, "area");
    await waitFor("the frame shown", () => inWindow(s.driver, "shot-1", SHOWN));
    assert.ok(home.trace().includes("frame not shared shot-1"));
    assert.ok(home.trace().includes("event shot-1 shot-ready"));
  });
});
