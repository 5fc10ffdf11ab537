// The screenshot window in the real program over known windows: a shot from the tray and from the
// shortcut, a region selected and marked with an arrow, a text and a blur, then copied (the
// clipboard's picture read back), saved (the PNG's pixels read back), pinned and released, and
// sent to a new note and into an existing task.
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import {
  control,
  inPage,
  inWindow,
  makeHome,
  run,
  session,
  SPARE_READY,
  start,
  startDesktop,
  stop,
  waitFor,
  windowInfo,
  xwin,
} from "./lib.js";
import { SET, firstLine, mainReady, stored } from "./pagekit.js";
import { readPng } from "./pixels.js";

const SHOT = "Sorvik · Снимок экрана";
const BLUE = [0x20, 0x50, 0xd0];
const YELLOW = [0xff, 0xe0, 0x00];
const ARROW = [0xff, 0x46, 0x5b];
// The selection in screen pixels (the shot window lies over the whole screen at scale 1).
const AREA = { x: 150, y: 150, w: 500, h: 300 };

// Pointer and key events as the surface and the window get them, and the page's buttons by name.
const KIT = `${SET}
  const frame = () => new Promise((ok) => requestAnimationFrame(() => requestAnimationFrame(ok)));
  const surface = () => document.querySelector(".shotSurface");
  const fire = (type, x, y, target) => (target ?? surface()).dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true,
    clientX: x, clientY: y, button: 0, buttons: type === "pointerup" ? 0 : 1, isPrimary: true, pointerId: 1, pointerType: "mouse" }));
  const drag = async (a, b) => {
    fire("pointerdown", a[0], a[1]); await frame();
    fire("pointermove", (a[0] + b[0]) / 2, (a[1] + b[1]) / 2); await frame();
    fire("pointermove", b[0], b[1]); await frame();
    fire("pointerup", b[0], b[1]); await frame();
  };
  const key = async (code, extra = {}) => { window.dispatchEvent(new KeyboardEvent("keydown", { code, key: code, bubbles: true, cancelable: true, ...extra })); await frame(); };
  const button = (name) => [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === name || b.getAttribute("aria-label") === name);
  const press = async (name) => { const b = button(name); if (!b) throw new Error("no button " + name); b.click(); await frame(); };`;

const near = (got, want, slack = 6) => want.every((v, i) => Math.abs(got[i] - v) <= slack);

// What the marks must have left in a cut of AREA.
function checkMarks(picture) {
  assert.equal(picture.width, AREA.w);
  assert.equal(picture.height, AREA.h);
  assert.ok(near(picture.pixel(10, 10), BLUE), `the window's colour: ${picture.pixel(10, 10)}`);
  assert.ok(near(picture.pixel(190, 90), YELLOW), `the inner window, away from the blur: ${picture.pixel(190, 90)}`);
  assert.ok(near(picture.pixel(50, 250), ARROW), `the arrow's shaft: ${picture.pixel(50, 250)}`);
  // The blur spreads the yellow window's right edge into the blue one.
  const edge = picture.pixel(250, 100);
  assert.ok(!near(edge, BLUE, 20) && !near(edge, YELLOW, 20), `the blurred edge mixes both: ${edge}`);
  assert.ok(edge[0] > BLUE[0] + 30 && edge[0] < YELLOW[0] - 30, `the blurred edge's red: ${edge}`);
  // The text, in the arrow's colour, over the blue window.
  let text = 0;
  for (let y = 30; y < 60; y += 1)
    for (let x = 350; x < 450; x += 1) if (near(picture.pixel(x, y), ARROW, 40)) text += 1;
  assert.ok(text > 40, `text pixels: ${text}`);
}

// A board with one task, for the shot to go into; clicked and typed as the page's own events.
async function board(d) {
  const act = (selector, text, value) =>
    waitFor(`${selector} «${text ?? ""}»`, () =>
      d.executeScript(
        `${SET}
    const el = [...document.querySelectorAll(arguments[0])].find((e) => arguments[1] === null || e.textContent.trim() === arguments[1]);
    if (!el) return false;
    if (arguments[2] === null) el.click(); else set(el, arguments[2]);
    return true;`,
        selector,
        text ?? null,
        value ?? null,
      ),
    );
  await act(".areaSwitch button", "Канбан");
  await act("aside .navitem", "Новая доска");
  await act("dialog.panel-newBoard input[name=name]", null, "Ремонт");
  await act("dialog.panel-newBoard button", "Создать");
  await act(".row.top button.primary", "Задача");
  await act('dialog.editor input[placeholder="Название задачи"]', null, "Покрасить стены");
  await act("dialog.editor button", "Создать");
  await waitFor("the editor closed", async () => (await d.findElements(By.css("dialog.editor"))).length === 0);
}

describe("the screenshot window", () => {
  let desktop;
  let home;
  let s;
  let item;
  const windows = [];
  const loaded = () =>
    home
      .trace()
      .filter((l) => l.startsWith("loaded shot-"))
      .map((l) => l.slice(7));
  const shot = (label, script) => inWindow(s.driver, label, `${KIT} ${script}`);

  // Waits for the shot window that a capture filled and shows over the desktop.
  async function shown(label) {
    await waitFor(
      "the frozen screen shown",
      async () =>
        shot(label, `return performance.getEntriesByName("shot-shown").length > 0 && window.innerWidth === 1920;`),
      15000,
    );
    const info = await windowInfo(SHOT);
    assert.deepEqual([info.x, info.y, info.w, info.h], [0, 0, 1920, 1080]);
    // The spare's page took the frame in shared memory: the pixels checked below came that way.
    const trace = home.trace();
    assert.ok(trace.includes("frame shared " + label), trace.filter((l) => l.includes(label)).join("\n"));
  }

  // A spare shot window ready for the next capture: its page has laid its editor out ahead, so it
  // takes the frame in shared memory.
  async function spare(after) {
    const label = await waitFor("a spare shot window", () => loaded().find((l) => !after.includes(l)), 20000);
    await waitFor("the spare's editor", () => shot(label, SPARE_READY), 20000);
    return label;
  }

  async function selectAndMark(label) {
    await shot(label, `await drag([${AREA.x}, ${AREA.y}], [${AREA.x + AREA.w}, ${AREA.y + AREA.h}]); return 1;`);
    const size = await shot(label, `return document.querySelector(".shotSize")?.textContent;`);
    assert.equal(size, `${AREA.w} × ${AREA.h}`);
    // The arrow is the tool once a region is chosen.
    await shot(label, `await drag([${AREA.x + 20}, ${AREA.y + 250}], [${AREA.x + 140}, ${AREA.y + 250}]); return 1;`);
    // The text tool with a real click and real keys: what is typed right after the click lands in
    // the text box.
    await shot(label, `await key("KeyT"); return 1;`);
    const clicked = await run(xwin, ["click", String(AREA.x + 350), String(AREA.y + 30)], home.env, 10000);
    assert.equal(clicked.code, 0, clicked.stderr);
    await waitFor("the text box", () => shot(label, `return !!document.querySelector(".shotText textarea");`), 5000);
    for (const k of ["o", "k"]) assert.equal((await run(xwin, ["press", "", k], home.env, 10000)).code, 0);
    await waitFor(
      "the typed text in the box",
      () =>
        shot(
          label,
          `const t = document.querySelector(".shotText textarea"); return t.value === "ok" && document.activeElement === t;`,
        ),
      5000,
    );
    await shot(
      label,
      `set(document.querySelector(".shotText textarea"), "Проверка"); await frame(); await press("Добавить текст"); return 1;`,
    );
    await shot(
      label,
      `await key("KeyB"); await drag([${AREA.x + 220}, ${AREA.y + 60}], [${AREA.x + 280}, ${AREA.y + 140}]); return 1;`,
    );
    const past = await shot(
      label,
      `return [...document.querySelectorAll(".shotDock button[aria-pressed=true]")].map((b) => b.getAttribute("aria-label"));`,
    );
    assert.deepEqual(past, ["Размытие"]);
  }

  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    home.env.HOME = home.root;
    s = await session(home);
    await mainReady(s.driver, home);
    await board(s.driver);
    item = await waitFor("the tray item", async () => (await control("Items")).split("\n").find(Boolean), 15000);
    for (const [title, x, y, w, h, colour] of [
      ["Синее окно", 100, 100, 600, 400, "2050d0"],
      ["Жёлтое окно", 300, 200, 100, 100, "ffe000"],
    ]) {
      const child = start(xwin, ["paint", title, x, y, w, h, colour], process.env);
      windows.push(child);
      assert.equal(await firstLine(child), "ready");
    }
  });
  after(async () => {
    for (const w of windows) await stop(w);
    await s?.close();
    home?.remove();
    await desktop?.stop();
  });

  it("starts from the tray, marks a region and copies it to the clipboard", async () => {
    // The stored shortcut is registered at start, which makes the first spare window.
    const first = await spare([]);
    assert.match(
      await s.driver.executeScript(
        `return document.querySelector('.row.top [aria-label^="Снимок экрана"]')?.getAttribute("aria-label")`,
      ),
      /^Снимок экрана · PrintScreen$/,
    );
    const layout = JSON.parse(await control("Menu", item));
    const entry = layout.children.find((c) => c.label === "Снимок экрана");
    await control("Click", item, entry.id);
    await shown(first);
    await selectAndMark(first);
    const before = loaded();
    await shot(first, `await press("Копировать"); return 1;`).catch(() => {});
    await waitFor("the shot window gone", () => home.trace().includes("destroyed " + first), 15000);
    const files = await inPage(s.driver, `return await call("clipboard_files", {});`);
    assert.equal(files[0], 200);
    assert.equal(files[1][0].mime, "image/png");
    checkMarks(readPng(Buffer.from(files[1][0].data, "base64")));
    windows.spare = await spare(before);
  });

  it("starts from the shortcut and saves the marked region as PNG", async () => {
    const label = windows.spare;
    assert.equal((await run(xwin, ["press", "", "Print"], process.env, 10000)).code, 0);
    await shown(label);
    await selectAndMark(label);
    const before = loaded();
    await shot(label, `await key("KeyS", { ctrlKey: true }); return 1;`);
    const pressed = await run(xwin, ["key", "Сохранить снимок", "Return", "15000"], home.env, 20000);
    assert.equal(pressed.code, 0, pressed.stderr);
    await waitFor("the shot window gone", () => home.trace().includes("destroyed " + label), 15000);
    const saved = readdirSync(home.root).filter((n) => /^Sorvik-.*\.png$/.test(n));
    assert.equal(saved.length, 1);
    checkMarks(readPng(readFileSync(join(home.root, saved[0]))));
    windows.spare = await spare(before);
  });

  it("pins the region over the other windows and releases it", async () => {
    const label = windows.spare;
    assert.equal((await run(xwin, ["press", "", "Print"], process.env, 10000)).code, 0);
    await shown(label);
    await shot(label, `await drag([${AREA.x}, ${AREA.y}], [${AREA.x + AREA.w}, ${AREA.y + AREA.h}]); return 1;`);
    const before = loaded();
    await shot(label, `await press("Закрепить поверх окон"); return 1;`);
    let last;
    const pinned = await waitFor("the pinned window", async () => {
      last = [
        await windowInfo(SHOT),
        await shot(
          label,
          `return document.querySelector("[role=alert]")?.textContent ?? document.querySelector(".shell")?.className;`,
        ),
      ];
      return last[0]?.w === AREA.w ? last[0] : null;
    }).catch((e) => {
      throw new Error(e.message + " " + JSON.stringify(last));
    });
    assert.deepEqual([pinned.x, pinned.y, pinned.w, pinned.h], [AREA.x, AREA.y, AREA.w, AREA.h]);
    assert.equal(
      await shot(label, `return !!document.querySelector(".shotPinned canvas") && button("Копировать") !== undefined;`),
      true,
    );
    // Framed, and its way out in sight from the start (the window has the focus).
    assert.deepEqual(
      await shot(
        label,
        `return [getComputedStyle(document.querySelector(".shotPinned"), "::after").borderTopWidth,
      getComputedStyle(document.querySelector(".shotPinned .shotDock")).visibility, !!button("Закрыть")];`,
      ),
      ["2px", "visible", true],
    );
    // Free for the next shot while pinned.
    windows.spare = await spare(before);
    await shot(label, `await key("Escape", { key: "Escape" }); return 1;`).catch(() => {});
    await waitFor("the pinned window released", () => home.trace().includes("destroyed " + label), 15000);
  });

  it("sends the region to a new note and into an existing task, where it arrives as an attachment", async () => {
    const d = s.driver;
    const send = async (place, option) => {
      const label = windows.spare;
      assert.equal((await run(xwin, ["press", "", "Print"], process.env, 10000)).code, 0);
      await shown(label);
      await shot(label, `await drag([${AREA.x}, ${AREA.y}], [${AREA.x + AREA.w}, ${AREA.y + AREA.h}]); return 1;`);
      const before = loaded();
      await shot(label, `await press("Добавить в Sorvik"); return 1;`);
      await waitFor("the choices", async () => shot(label, `return !!button("${place}");`));
      await shot(
        label,
        `await press("${place}"); ${
          option
            ? `
        const select = document.querySelector(".shotSend select");
        const o = [...select.options].find((x) => x.textContent === ${JSON.stringify(option)});
        set(select, o.value); await frame();`
            : ""
        }
        return 1;`,
      );
      await shot(label, `await press("Добавить"); return 1;`).catch(() => {});
      await waitFor("the shot window gone", () => home.trace().includes("destroyed " + label), 15000);
      windows.spare = await spare(before);
    };

    await send("Заметка");
    await send("Задача", "Ремонт · Покрасить стены");
    const ws = await stored(d);
    const note = ws.personal.notes[0];
    assert.match(note.text, /^Снимок /);
    assert.equal(note.files.length, 1);
    assert.equal(note.files[0].mime, "image/png");
    const task = ws.boards.find((b) => b.name === "Ремонт").items.find((t) => t.name === "Покрасить стены");
    assert.equal(task.details.files.length, 1);
    assert.match(task.details.files[0].name, /^Снимок .*\.png$/);
    assert.ok(task.details.files[0].size > 1000);
  });
});
