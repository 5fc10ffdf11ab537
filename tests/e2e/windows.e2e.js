// The helper windows of the real program: the quick input window and its shortcut, the focus
// mini window and the reminder popup, watched from the X server's side.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import {
  fromMain,
  fromWindow,
  inWindow,
  makeHome,
  run,
  session,
  start,
  stop,
  waitFor,
  webProcesses,
  windowInfo,
  xwin,
} from "./lib.js";

const QUICK = "Sorvik · Быстрый ввод";
const MINI = "Sorvik · Фокус";
const POPUP = "Sorvik · Напоминание";

const shown = (title, want = true) =>
  waitFor(`${title} ${want ? "shown" : "hidden"}`, async () => {
    const info = await windowInfo(title);
    return info && info.viewable === want ? info : null;
  });

describe("the helper windows", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    s = await session(home);
    await waitFor(
      "the page's root",
      async () => (await s.driver.executeScript(`return document.getElementById("mk")?.childElementCount ?? 0`)) > 0,
    );
    // Made hidden at start, each under its own label.
    for (const title of [QUICK, MINI, POPUP]) await waitFor(`${title} made`, () => windowInfo(title));
    await waitFor("the helper pages", () =>
      ["quick", "focus-mini", "kest-preview"].every((l) => home.trace().includes(`loaded ${l}`)),
    );
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("shows the quick window by quick_show and hides it by quick_hide", async () => {
    assert.equal((await windowInfo(QUICK)).viewable, false);
    assert.deepEqual(await fromMain(s.driver, "quick_show", {}), [200, null]);
    const info = await shown(QUICK);
    assert.deepEqual([info.w, info.h, info.resizable], [556, 372, false]);
    assert.deepEqual(await fromWindow(s.driver, "quick", "quick_hide", {}), [200, null]);
    await shown(QUICK, false);
    // Only the quick window may hide itself; the main window's quick_show never refuses.
    assert.deepEqual(await fromMain(s.driver, "quick_hide", {}), [
      400,
      "Command quick_hide not allowed on window main",
    ]);
  });

  it("draws the quick window's own ground into its corners and along its edges", async () => {
    assert.deepEqual(await fromMain(s.driver, "quick_show", {}), [200, null]);
    const at = await shown(QUICK);
    await waitFor("the quick page", () =>
      inWindow(s.driver, "quick", `return !!document.querySelector(".quickCapture .quickText");`),
    );
    const ground = await inWindow(
      s.driver,
      "quick",
      `return getComputedStyle(document.querySelector(".quickCapture")).backgroundColor.match(/\\d+/g)
         .slice(0, 3).map((n) => Number(n).toString(16).padStart(2, "0")).join("");`,
    );
    // Inside the 1 px frame line: what the screen shows there is the page's ground.
    const points = [
      [2, 2],
      [at.w - 3, 2],
      [2, at.h - 3],
      [at.w - 3, at.h - 3],
      [Math.round(at.w / 2), at.h - 3],
    ];
    const pixels = async () => {
      const r = await run(xwin, ["pixels", ...points.map(([x, y]) => `${at.x + x},${at.y + y}`)], process.env, 10000);
      assert.equal(r.code, 0, r.stderr);
      return r.stdout.trim().split("\n");
    };
    // Painted once the page's ground reaches the bottom edge's middle; the corners must match it.
    await waitFor("the quick window painted", async () => (await pixels()).at(-1) === ground, 10000);
    assert.deepEqual(
      await pixels(),
      points.map(() => ground),
    );
    assert.deepEqual(await fromWindow(s.driver, "quick", "quick_hide", {}), [200, null]);
    await shown(QUICK, false);
  });

  it("gives the foreground back to the program that was in front", async () => {
    const other = start(xwin, ["window", "Другая программа"], process.env);
    try {
      assert.equal(await new Promise((ok) => other.stdout.once("data", (d) => ok(String(d).trim()))), "ready");
      assert.equal((await windowInfo("Другая программа")).focused, true);
      await fromMain(s.driver, "quick_show", {});
      await waitFor("the quick window in front", async () => (await windowInfo(QUICK))?.focused);
      assert.equal((await windowInfo("Другая программа")).focused, false);
      // Its close button hides it like quick_hide.
      assert.equal((await run(xwin, ["close", QUICK, "3000"], process.env, 10000)).code, 0);
      await shown(QUICK, false);
      await waitFor("the other program in front again", async () => (await windowInfo("Другая программа")).focused);
    } finally {
      await stop(other);
    }
  });

  it("refuses a shortcut another program holds and keeps the one in force", async () => {
    assert.deepEqual(await fromMain(s.driver, "quick_config", { shortcut: "Ctrl+Alt+Q" }), [200, null]);
    const other = start(xwin, ["grab", "ctrl+alt", "space"], process.env);
    try {
      const said = await new Promise((ok) => other.stdout.once("data", (d) => ok(String(d).trim())));
      assert.equal(said, "held");
      assert.deepEqual(await fromMain(s.driver, "quick_config", { shortcut: "Ctrl+Alt+Space" }), [
        400,
        "Ctrl+Alt+Space занято или недоступно. Выберите другое сочетание в настройках.",
      ]);
      assert.deepEqual(await fromMain(s.driver, "quick_config", { shortcut: "ctrl+alt+q" }), [
        400,
        "Выберите другое сочетание клавиш",
      ]);
    } finally {
      await stop(other);
    }
    // The earlier shortcut still opens the window, and pressed again while it is shown it keeps
    // it shown (its page is told of each showing).
    const shows = async () =>
      (
        await fromMain(s.driver, "__shell/run", {
          label: "quick",
          script: `return performance.getEntriesByName("quick-shown").length;`,
        })
      )[1];
    const before = await shows();
    assert.equal((await run(xwin, ["press", "ctrl+alt", "q"], process.env, 10000)).code, 0);
    await shown(QUICK);
    await waitFor("the first showing told", async () => (await shows()) > before);
    const once = await shows();
    assert.equal((await run(xwin, ["press", "ctrl+alt", "q"], process.env, 10000)).code, 0);
    await waitFor("the second showing told", async () => (await shows()) > once);
    assert.equal((await windowInfo(QUICK)).viewable, true);
    await fromWindow(s.driver, "quick", "quick_hide", {});
    await shown(QUICK, false);
    assert.deepEqual(await fromMain(s.driver, "quick_config", { shortcut: "" }), [200, null]);
    assert.equal((await run(xwin, ["press", "ctrl+alt", "q"], process.env, 10000)).code, 0);
    await new Promise((ok) => setTimeout(ok, 500));
    assert.equal((await windowInfo(QUICK)).viewable, false);
  });

  it("keeps the helper windows at their sizes while they are hidden", async () => {
    const sizes = { [QUICK]: [556, 372], [MINI]: [350, 96] };
    for (const [title, size] of Object.entries(sizes)) {
      const info = await windowInfo(title);
      assert.equal(info.viewable, false, title);
      assert.deepEqual([info.w, info.h], size, title);
    }
  });

  it("shows the focus timer in the mini window as focus_sync sends it", async () => {
    const snapshot = { title: "Отчёт за квартал", timer: null };
    assert.deepEqual(await fromMain(s.driver, "focus_sync", { phase: 1, snapshot }), [200, null]);
    assert.deepEqual(await fromMain(s.driver, "focus_control", { action: "show" }), [200, null]);
    const info = await shown(MINI);
    assert.deepEqual([info.w, info.h, info.resizable], [350, 96, false]);
    assert.deepEqual(await fromWindow(s.driver, "focus-mini", "focus_snapshot", {}), [200, snapshot]);
    const text = () =>
      fromMain(s.driver, "__shell/run", { label: "focus-mini", script: "return document.body.innerText;" });
    await waitFor("the snapshot in the mini window", async () => (await text())[1].includes("Отчёт за квартал"));
    // A later snapshot follows as "focus-state".
    await fromMain(s.driver, "focus_sync", { phase: 2, snapshot: { title: "Письма", timer: null } });
    await waitFor("the next snapshot", async () => (await text())[1].includes("Письма"));
    assert.deepEqual(await fromWindow(s.driver, "focus-mini", "focus_control", { action: "show" }), [
      400,
      "Неизвестная команда",
    ]);
    // Its close button only hides it; the main window shows it again.
    assert.equal((await run(xwin, ["close", MINI, "3000"], process.env, 10000)).code, 0);
    assert.equal((await windowInfo(MINI)).viewable, false);
    await fromMain(s.driver, "focus_control", { action: "show" });
    await shown(MINI);
    assert.deepEqual(await fromWindow(s.driver, "focus-mini", "focus_control", { action: "hide" }), [200, null]);
    await shown(MINI, false);
  });

  it("puts the popup in the corner with its shape and closes it with its actions", async () => {
    const sample = { title: "Позвонить маме" };
    // The popup's page says it listens once its listener is in place.
    await waitFor("the popup's readiness", () => home.trace().includes("dispatch kest-preview preview_ready"));
    assert.deepEqual(await fromWindow(s.driver, "kest-preview", "preview_ready", {}), [200, null]);
    assert.deepEqual(await fromMain(s.driver, "preview_send", { sample, tray: false }), [200, null]);
    assert.deepEqual(await fromWindow(s.driver, "kest-preview", "preview_visible", { visible: true }), [200, null]);
    const info = await shown(POPUP);
    // The screen is 1920 × 1080 with no panels; scale 1.
    assert.deepEqual([info.x, info.y, info.w, info.h, info.depth], [1504, 796, 416, 284, 32]);
    // The union of the card and the mascot, as the server keeps it: in bands from the top.
    assert.deepEqual(info.shape, [
      [278, 0, 138, 91],
      [0, 91, 416, 193],
    ]);
    assert.deepEqual(info.input, info.shape);
    assert.deepEqual(await fromWindow(s.driver, "kest-preview", "preview_open", { action: { care: 2 } }), [200, null]);
    assert.deepEqual(await fromWindow(s.driver, "kest-preview", "preview_visible", { visible: false }), [200, null]);
    await shown(POPUP, false);
    assert.deepEqual(await fromMain(s.driver, "preview_visible", { visible: true }), [
      400,
      "Command preview_visible not allowed on window main",
    ]);
  });

  it("keeps running when the helpers' page process ends, and makes the popup again when asked", async () => {
    // The main page's process is the first; the helpers' one starts after the main page has
    // loaded, as may the spare screenshot window's, in either order: every later one ends.
    const [mainProcess, ...later] = webProcesses(home);
    assert.ok(later.length > 0, "the helpers' page process");
    const readyBefore = home.trace().filter((l) => l === "dispatch kest-preview preview_ready").length;
    for (const pid of later) process.kill(pid, "SIGKILL");
    await waitFor("the end of the helpers' page process", () =>
      ["quick", "focus-mini", "kest-preview"].every((l) => home.trace().includes(`destroyed ${l}`)),
    );
    // The main page and its process live on and answer.
    assert.ok(webProcesses(home).includes(mainProcess));
    assert.equal(await s.driver.executeScript("return 1 + 1"), 2);
    // The popup comes back with a page of its own once a notice needs it.
    const sample = { title: "Полить цветы" };
    assert.deepEqual(await fromMain(s.driver, "preview_send", { sample, tray: false }), [200, null]);
    await waitFor(
      "the new popup's readiness",
      () => home.trace().filter((l) => l === "dispatch kest-preview preview_ready").length > readyBefore,
      15000,
    );
    assert.deepEqual(await fromMain(s.driver, "preview_send", { sample, tray: false }), [200, null]);
    assert.deepEqual(await fromWindow(s.driver, "kest-preview", "preview_visible", { visible: true }), [200, null]);
    await shown(POPUP);
    assert.deepEqual(await fromWindow(s.driver, "kest-preview", "preview_visible", { visible: false }), [200, null]);
    await shown(POPUP, false);
  });
});
