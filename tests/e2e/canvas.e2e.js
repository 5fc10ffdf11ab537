// The canvas in the real program: a sticky, a shape and an arrow between them, a picture pasted
// from the clipboard and one picked with the file button, a link card; a move undone and redone;
// zoom and "Показать весь холст"; the PNG export saved through the save dialog and its pixels
// read back; after a restart the canvas is back with its camera. What the window shows is read from
// screenshots at 1240×820 and 1920×1080: the items' fills where the camera puts them.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { spawn } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { makeHome, run, session, stop, waitFor, xwin } from "./lib.js";
import { press } from "./pagekit.js";
import { itemColors } from "../../web/model/canvasGeometry.js";
import { readPng, screenshot } from "./pixels.js";

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return (c ^ 0xffffffff) >>> 0;
}

// A PNG of one colour.
function flatPng(width, height, [r, g, b]) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "ascii"), data]);
    const out = Buffer.alloc(12 + data.length);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc32(body), 8 + data.length);
    return out;
  };
  const raw = Buffer.alloc(height * (width * 3 + 1));
  for (let y = 0; y < height; y += 1)
    for (let x = 0; x < width; x += 1) raw.set([r, g, b], y * (width * 3 + 1) + 1 + x * 3);
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header),
    chunk("IDAT", deflateSync(raw)),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

const hex = (rgb) => "#" + rgb.map((v) => v.toString(16).padStart(2, "0")).join("");
const near = (a, b, slack = 3) => a.every((v, i) => Math.abs(v - b[i]) <= slack);
const rgbOf = (text) => [1, 3, 5].map((i) => parseInt(text.slice(i, i + 2), 16));

const one = (driver, selector, timeout = 20000) =>
  waitFor(selector, async () => (await driver.findElements(By.css(selector)))[0] ?? false, timeout);
const stored = (driver) =>
  driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ request: { type: "load" } }) })
    .then((r) => r.json()).then((body) => done((body.workspace ?? body).personal?.canvases ?? null), (e) => done(String(e)));`);
const storedWhen = (driver, what, check) =>
  waitFor(
    what,
    async () => {
      const canvases = await stored(driver);
      return Array.isArray(canvases) && check(canvases) ? canvases : false;
    },
    20000,
  );

async function openCanvas(driver) {
  await waitFor(
    "the main window",
    async () => driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
    30000,
  );
  await press(driver, ".areaSwitch button", "Личное");
  await waitFor("the canvas entry", () =>
    driver.executeScript(`
    const nav = [...document.querySelectorAll(".personalNav .navitem")].find((b) => b.textContent.startsWith("Холст"));
    nav?.click();
    return !!nav;`),
  );
  return one(driver, ".freeCanvas canvas", 30000);
}

// Pointer gestures on the canvas at offsets from its centre, through WebDriver's input.
async function click(driver, canvas, x, y) {
  await driver.actions().move({ origin: canvas, x, y }).press().release().perform();
}
async function dragOn(driver, canvas, from, to) {
  await driver
    .actions()
    .move({ origin: canvas, x: from[0], y: from[1] })
    .press()
    .move({ origin: canvas, x: Math.round((from[0] + to[0]) / 2), y: Math.round((from[1] + to[1]) / 2), duration: 100 })
    .move({ origin: canvas, x: to[0], y: to[1], duration: 100 })
    .release()
    .perform();
}
async function tool(driver, label) {
  await press(driver, ".canvasTools button", label);
}
async function writeDialog(driver, fields, submit = "Готово") {
  for (const [name, text] of Object.entries(fields)) {
    const field = await one(driver, `dialog.canvasForm [name=${name}]`);
    await field.sendKeys(text);
  }
  await press(driver, "dialog.canvasForm button", submit);
  await waitFor(
    "the dialog to close",
    async () => (await driver.findElements(By.css("dialog.canvasForm"))).length === 0,
  );
}
// What the window shows: each filled item's own colour (the fill of shapes and stickies, the flat
// colour of the pictures) at a spot inside it that no later item covers, read from a screenshot of
// the page at the stored camera.
const PICTURES = { 60: [[20, 120, 220], 10], 440: [[200, 40, 60], 8] };
const SPOTS = [
  [0.25, 0.8],
  [0.75, 0.8],
  [0.25, 0.55],
  [0.75, 0.55],
  [0.5, 0.9],
];
async function seenOnScreen(driver, camera, items, what) {
  // The drawing surface takes the size of its box (in device pixels) by the next frames.
  const measure = () =>
    driver.executeScript(`
    const c = document.querySelector(".freeCanvas canvas");
    const r = c.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, ratio: devicePixelRatio, dark: !c.closest(".light"),
      surface: [c.width, c.height], box: [Math.round(c.clientWidth * devicePixelRatio), Math.round(c.clientHeight * devicePixelRatio)] };`);
  let place = await measure();
  await waitFor(`${what}: the surface of ${place.box} (${place.surface} now)`, async () => {
    place = await measure();
    return place.surface.join() === place.box.join();
  }).catch((e) => assert.fail(`${e.message}: ${place.surface} in a box of ${place.box}`));
  // Drawn in the frame after the size was taken.
  await driver.executeAsyncScript(
    `requestAnimationFrame(() => requestAnimationFrame(arguments[arguments.length - 1]))`,
  );
  const shot = await screenshot(driver);
  const covered = (x, y, later) =>
    later.some(
      (o) =>
        x > Math.min(o.x, o.x + o.w) - 8 &&
        x < Math.max(o.x, o.x + o.w) + 8 &&
        y > Math.min(o.y, o.y + o.h) - 8 &&
        y < Math.max(o.y, o.y + o.h) + 8,
    );
  let checked = 0;
  items.forEach((item, i) => {
    const kind = item.content.kind;
    const [want, slack] =
      kind === "image"
        ? PICTURES[item.w]
        : ["rect", "sticky"].includes(kind)
          ? [rgbOf(itemColors(item.color, item.finish, place.dark).fill), 4]
          : [];
    if (!want) return;
    const spot = SPOTS.map(([fx, fy]) => [item.x + item.w * fx, item.y + item.h * fy]).find(
      ([x, y]) => !covered(x, y, items.slice(i + 1)),
    );
    if (!spot) return;
    const x = place.x + (spot[0] - camera.x) * camera.zoom;
    const y = place.y + (spot[1] - camera.y) * camera.zoom;
    const got = shot.pixel(Math.round(x * place.ratio), Math.round(y * place.ratio));
    assert.ok(
      near(got, want, slack),
      `${what}: the ${kind} at ${Math.round(x)}, ${Math.round(y)} shows ${hex(got)}, not ${hex(want)}`,
    );
    checked += 1;
  });
  assert.ok(checked >= 2, `${what}: ${checked} items checked`);
}
const cameraOf = async (driver) => (await stored(driver))[0].camera;

const label = (driver) =>
  driver.executeScript(`return document.querySelector(".freeCanvas canvas").getAttribute("aria-label")`);

describe("the canvas in the real program", () => {
  let home;
  let s;
  let kept;
  before(async () => {
    home = makeHome();
    home.env.HOME = home.root;
    writeFileSync(join(home.root, "vstavka.png"), flatPng(60, 40, [20, 120, 220]));
    writeFileSync(join(home.root, "vybor.png"), flatPng(800, 400, [200, 40, 60]));
    s = await session(home);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("makes a sticky, a shape, an arrow, two pictures and a link; moves, undoes, redoes, zooms and exports", async () => {
    const d = s.driver;
    await d.manage().window().setRect({ width: 1240, height: 820 });
    const canvas = await openCanvas(d);
    await waitFor(
      "the intro",
      async () =>
        (await d.executeScript(`return document.querySelector(".canvasIntro h2")?.textContent`)) === "С чего начнём?",
    );

    await tool(d, "Стикер");
    await click(d, canvas, -220, -120);
    await writeDialog(d, { text: "Первая мысль" });
    await tool(d, "Прямоугольник");
    await click(d, canvas, 220, -120);
    await tool(d, "Стрелка");
    await dragOn(d, canvas, [-220, -120], [220, -120]);
    let canvases = await storedWhen(d, "three items", (c) => c[0]?.items.length === 3);
    const [sticky, rect, arrow] = canvases[0].items;
    assert.equal(canvases[0].name, "Мой холст");
    assert.deepEqual(sticky.content, { kind: "sticky", text: "Первая мысль" });
    assert.deepEqual([rect.content, rect.w, rect.h], [{ kind: "rect", text: "" }, 194, 118]);
    assert.deepEqual(arrow.content, { kind: "arrow", from: sticky.id, to: rect.id });
    await seenOnScreen(d, canvases[0].camera, canvases[0].items, "1240×820");
    // Its ends lie on the borders: the sticky's right side and the rectangle's left side.
    assert.ok(
      Math.abs(arrow.x - (sticky.x + sticky.w)) < 0.01 && Math.abs(arrow.x + arrow.w - rect.x) < 0.01,
      JSON.stringify(arrow),
    );

    // A picture from the system clipboard, pasted onto the page.
    const owner = spawn(xwin, ["clip", join(home.root, "vstavka.png")], {
      env: home.env,
      stdio: ["ignore", "pipe", "ignore"],
    });
    let said = "";
    owner.stdout.on("data", (data) => (said += data));
    try {
      await waitFor("the clipboard owner", () => said.includes("ready"));
      await d.executeScript(
        `document.body.dispatchEvent(new ClipboardEvent("paste", { bubbles: true, cancelable: true }))`,
      );
      await storedWhen(d, "the pasted picture", (c) => c[0].items.length === 4).catch(async (e) => {
        throw new Error(
          e.message +
            " " +
            (await d.executeScript(`return document.querySelector(".canvasMessage")?.textContent ?? "no message"`)),
        );
      });
    } finally {
      await stop(owner);
    }
    // And one picked with the file button.
    await (await one(d, ".canvasTools input[type=file]")).sendKeys(join(home.root, "vybor.png"));
    canvases = await storedWhen(d, "the picked picture", (c) => c[0].items.length === 5);
    const [pasted, picked] = canvases[0].items.slice(3);
    assert.match(pasted.content.data, /^data:image\/jpeg;base64,/);
    assert.deepEqual([pasted.w, pasted.h], [60, 40]);
    assert.deepEqual([picked.w, picked.h], [440, 220]);

    await tool(d, "Веб-ссылка");
    await click(d, canvas, 0, 200);
    const url = await one(d, "dialog.canvasForm [name=url]");
    await url.sendKeys("ftp://example.org");
    await press(d, "dialog.canvasForm button", "Готово");
    // Refused in the dialog's alert line; a web address is taken normalised.
    await waitFor(
      "the refusal",
      async () =>
        (await d.executeScript(`return document.querySelector("dialog.canvasForm .message")?.textContent`)) ===
        "Нужна ссылка с http:// или https://.",
    );
    await url.clear();
    await url.sendKeys("https://Example.org/путь");
    await press(d, "dialog.canvasForm button", "Готово");
    canvases = await storedWhen(d, "the link", (c) => c[0].items.length === 6);
    assert.deepEqual(canvases[0].items[5].content, {
      kind: "link",
      text: "",
      url: "https://example.org/%D0%BF%D1%83%D1%82%D1%8C",
    });
    assert.equal(await label(d), "Мой холст · Объектов 6");

    // The sticky moved right by 100 pixels; the arrow follows it. Undone and redone.
    await d.executeScript(`document.querySelector(".freeCanvas canvas").focus()`);
    await dragOn(d, canvas, [-220, -150], [-120, -150]);
    canvases = await storedWhen(d, "the move", (c) => Math.abs(c[0].items[0].x - (sticky.x + 100)) < 0.01);
    const movedArrow = canvases[0].items[2];
    assert.ok(Math.abs(movedArrow.x - (sticky.x + 100 + sticky.w)) < 0.01, JSON.stringify(movedArrow));
    await d.actions().keyDown("\uE009").sendKeys("z").keyUp("\uE009").perform();
    await storedWhen(
      d,
      "the undo",
      (c) => Math.abs(c[0].items[0].x - sticky.x) < 0.01 && Math.abs(c[0].items[2].x - arrow.x) < 0.01,
    );
    await d.actions().keyDown("\uE009").sendKeys("y").keyUp("\uE009").perform();
    await storedWhen(d, "the redo", (c) => Math.abs(c[0].items[0].x - (sticky.x + 100)) < 0.01);

    // Zoomed in twice, then everything fitted into the view; the camera is saved.
    await press(d, ".canvasFooter button", "Увеличить");
    await press(d, ".canvasFooter button", "Увеличить");
    await waitFor(
      "144 %",
      async () =>
        (await d.executeScript(
          `return document.querySelector(".canvasFooter button[aria-label='Масштаб 100 %']").textContent`,
        )) === "144 %",
    );
    await press(d, ".canvasFooter button", "Показать весь холст");
    const view = await d.executeScript(
      `const c = document.querySelector(".freeCanvas canvas"); return [c.clientWidth, c.clientHeight];`,
    );
    canvases = await storedWhen(d, "the fitted camera", (c) => c[0].camera.zoom !== 1.44 && c[0].camera.zoom !== 1);
    const { camera, items } = canvases[0];
    assert.ok(camera.zoom <= 1.25, JSON.stringify(camera));
    for (const item of items) {
      for (const [x, y] of [
        [item.x, item.y],
        [item.x + item.w, item.y + item.h],
      ]) {
        const sx = (x - camera.x) * camera.zoom + view[0] / 2;
        const sy = (y - camera.y) * camera.zoom + view[1] / 2;
        assert.ok(
          sx >= 109 && sx <= view[0] - 109 && sy >= 109 && sy <= view[1] - 109,
          `${item.content.kind} at ${sx}, ${sy} in ${view}`,
        );
      }
    }
    kept = { camera, items };
    await seenOnScreen(d, camera, items, "fitted at 1240×820");
    // Away to the notes and back.
    await waitFor("the notes", () =>
      d.executeScript(`
        [...document.querySelectorAll(".personalNav .navitem")].find((b) => b.textContent.startsWith("Заметки"))?.click();
        return !document.querySelector(".freeCanvas");`),
    );
    await openCanvas(d);
    await seenOnScreen(d, camera, items, "back at 1240×820");
    await d.manage().window().setRect({ width: 1920, height: 1080 });
    await waitFor("the bigger window", async () => (await d.executeScript(`return innerWidth`)) > 1500);
    await seenOnScreen(d, await cameraOf(d), items, "1920×1080");
    await d.manage().window().setRect({ width: 1240, height: 820 });
    await waitFor("the smaller window", async () => (await d.executeScript(`return innerWidth`)) < 1300);

    // The export through the save dialog: its size and known colours at known places.
    const start = home.trace().length;
    await press(d, ".canvasHeader button", "PNG");
    const asked = await waitFor(
      "the save dialog",
      () =>
        home
          .trace()
          .slice(start)
          .find((l) => l.startsWith("download asks ")),
      20000,
    );
    assert.match(asked, /Мой холст\.png$/);
    const pressed = await run(xwin, ["key", "Сохранить файл", "Return", "15000"], home.env, 20000);
    assert.equal(pressed.code, 0, pressed.stderr);
    const done = await waitFor(
      "the saved export",
      () =>
        home
          .trace()
          .slice(start)
          .find((l) => l.startsWith("download finished ") || l.startsWith("download failed ")),
      20000,
    );
    assert.match(done, /^download finished file:/);
    const png = readPng(readFileSync(fileURLToPath(done.slice("download finished ".length))));
    const x0 = Math.min(...items.map((i) => Math.min(i.x, i.x + i.w))) - 80;
    const y0 = Math.min(...items.map((i) => Math.min(i.y, i.y + i.h))) - 80;
    const width = Math.max(...items.map((i) => Math.max(i.x, i.x + i.w))) + 80 - x0;
    const height = Math.max(...items.map((i) => Math.max(i.y, i.y + i.h))) + 80 - y0;
    const scale = Math.min(2, 8192 / width, 8192 / height, Math.sqrt(24e6 / (width * height)));
    assert.deepEqual([png.width, png.height], [Math.round(width * scale), Math.round(height * scale)]);
    const at = (x, y) => png.pixel(Math.round((x - x0) * scale), Math.round((y - y0) * scale));
    assert.equal(hex(png.pixel(4, 4)), "#fafafd");
    const r = items[1];
    // The rectangle's pastel fill in the light theme: mix(#ffcb5c, #ffffff, 0.32).
    assert.ok(near(at(r.x + r.w / 2, r.y + r.h / 2), rgbOf("#ffeecb")), hex(at(r.x + r.w / 2, r.y + r.h / 2)));
    const p = items[4];
    assert.ok(near(at(p.x + p.w / 2, p.y + p.h / 2), [200, 40, 60], 8), hex(at(p.x + p.w / 2, p.y + p.h / 2)));
  });

  it("after a restart shows the same canvas with its camera", async () => {
    await s.close();
    s = await session(home);
    const d = s.driver;
    await openCanvas(d);
    await waitFor("the canvas's name", async () => (await label(d)) === "Мой холст · Объектов 6");
    const canvases = await stored(d);
    assert.deepEqual(canvases[0].camera, kept.camera);
    assert.deepEqual(canvases[0].items, kept.items);
    const shown = await d.executeScript(
      `return document.querySelector(".canvasFooter button[aria-label='Масштаб 100 %']").textContent`,
    );
    assert.equal(shown, Math.round(kept.camera.zoom * 100) + " %");
    await seenOnScreen(d, kept.camera, kept.items, "after a restart");
  });
});

describe("arrows and stickies under the mouse", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    s = await session(home);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  // A canvas point as an offset from the canvas element's centre, at the stored camera.
  const offset = (camera, x, y) => [Math.round((x - camera.x) * camera.zoom), Math.round((y - camera.y) * camera.zoom)];

  it("keeps an arrow drawn to a sticky's corner on it when the sticky moves", async () => {
    const d = s.driver;
    await d.manage().window().setRect({ width: 1240, height: 820 });
    const canvas = await openCanvas(d);
    await tool(d, "Прямоугольник");
    await click(d, canvas, -250, -100);
    await tool(d, "Стикер");
    await click(d, canvas, 150, 0);
    await writeDialog(d, { text: "Куда" });
    let canvases = await storedWhen(d, "two items", (c) => c[0]?.items.length === 2);
    const [rect, sticky] = canvases[0].items;
    const { camera } = canvases[0];
    await tool(d, "Стрелка");
    // From the rectangle's middle to just inside the sticky's bottom right corner.
    await dragOn(
      d,
      canvas,
      offset(camera, rect.x + rect.w / 2, rect.y + rect.h / 2),
      offset(camera, sticky.x + sticky.w - 3, sticky.y + sticky.h - 3),
    );
    canvases = await storedWhen(d, "the arrow", (c) => c[0].items.length === 3);
    const arrow = canvases[0].items[2];
    assert.deepEqual(arrow.content, { kind: "arrow", from: rect.id, to: sticky.id });
    // The sticky dragged down by 120 pixels: the arrow's end comes along.
    await press(d, ".canvasTools button", "Выделение");
    const middle = offset(camera, sticky.x + sticky.w / 2, sticky.y + sticky.h / 2);
    await dragOn(d, canvas, middle, [middle[0], middle[1] + 120]);
    canvases = await storedWhen(
      d,
      "the move",
      (c) => Math.abs(c[0].items[1].y - (sticky.y + 120 / camera.zoom)) < 0.01,
    );
    const moved = canvases[0].items;
    const end = { x: moved[2].x + moved[2].w, y: moved[2].y + moved[2].h };
    const box = moved[1];
    assert.ok(
      end.x >= box.x - 0.01 && end.x <= box.x + box.w + 0.01 && end.y >= box.y - 0.01 && end.y <= box.y + box.h + 0.01,
      JSON.stringify([end, box]),
    );
  });
  it("takes back a sticky let go over the sidebar, so it never vanishes", async () => {
    const d = s.driver;
    const canvas = await one(d, ".freeCanvas canvas");
    const before = (await stored(d))[0];
    const sticky = before.items[1];
    const middle = offset(before.camera, sticky.x + sticky.w / 2, sticky.y + sticky.h / 2);
    const aside = await one(d, "#mk .shell aside");
    await d
      .actions()
      .move({ origin: canvas, x: middle[0], y: middle[1] })
      .press()
      .move({ origin: canvas, x: middle[0] - 40, y: middle[1], duration: 100 })
      .move({ origin: aside, x: 0, y: 0, duration: 200 })
      .release()
      .perform();
    // A change after it shows the store has seen whatever the release did.
    await tool(d, "Стикер");
    await click(d, canvas, -300, 150);
    await writeDialog(d, { text: "После" });
    const after = await storedWhen(d, "the later sticky", (c) => c[0].items.length === 4);
    assert.deepEqual([after[0].items[1].x, after[0].items[1].y], [sticky.x, sticky.y], "the sticky stays where it was");
  });
});
