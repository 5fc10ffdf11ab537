// Capture in the real program: the quick window opened by its shortcut over another program, a
// text with a pasted picture sent to the inbox, the inbox processed into a task and into a note,
// a note with a checklist, a picture and a link edited, moved between folders and found; after a
// restart all of it is back.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { deflateSync } from "node:zlib";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { inWindow, makeHome, run, session, start, stop, waitFor, windowInfo, xwin } from "./lib.js";

const QUICK = "Sorvik · Быстрый ввод";
const OTHER = "Другая программа";

// A small opaque PNG, so the page makes a thumbnail of it.
function png(width, height) {
  const table = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const b of bytes) c = table[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const out = Buffer.alloc(body.length + 8);
    out.writeUInt32BE(data.length, 0);
    body.copy(out, 4);
    out.writeUInt32BE(crc(body), body.length + 4);
    return out;
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const rows = Buffer.alloc((width * 3 + 1) * height);
  for (let y = 0; y < height; y += 1) for (let x = 0; x < width; x += 1) rows.set([200, 40 + x, 90 + y], y * (width * 3 + 1) + 1 + x * 3);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk("IHDR", header), chunk("IDAT", deflateSync(rows)), chunk("IEND", Buffer.alloc(0))]);
}

const byText = (driver, selector, text) => waitFor(`${selector} «${text}»`, async () => {
  const found = await driver.executeScript(
    `return [...document.querySelectorAll(arguments[0])].find((el) => el.textContent.trim() === arguments[1]) ?? null`, selector, text);
  return found ?? false;
});
const one = (driver, selector) => waitFor(selector, async () => (await driver.findElements(By.css(selector)))[0] ?? false);
const click = async (driver, selector, text) => (await (text === undefined ? one(driver, selector) : byText(driver, selector, text))).click();

// A React field changed as typing would.
const SET = `
  const set = (el, value) => {
    const proto = el instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : el instanceof HTMLSelectElement ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    Object.getOwnPropertyDescriptor(proto, "value").set.call(el, value);
    el.dispatchEvent(new Event(el instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
  };`;

const stored = (driver) => driver.executeAsyncScript(`
  const done = arguments[arguments.length - 1];
  fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ request: { type: "load" } }) })
    .then((r) => r.json()).then(done, (e) => done({ thrown: String(e) }));`);

async function mainReady(driver, home) {
  await waitFor("the main window", async () => driver.executeScript(`return !!document.querySelector("#mk .shell aside")`), 30000);
  await waitFor("the quick page", () => home.trace().includes("loaded quick"), 20000);
}

async function personal(driver, name) {
  await click(driver, ".areaSwitch button", "Личное");
  await (await waitFor(`the section ${name}`, async () => (await driver.executeScript(
    `return [...document.querySelectorAll(".personalNav .navitem")].find((el) => el.textContent.trim().startsWith(arguments[0])) ?? null`, name)) ?? false)).click();
}

// The quick window: what its page shows and does, through the test build's script channel.
const quick = (driver, script) => inWindow(driver, "quick", `${SET} ${script}`);

async function pressShortcut() {
  const r = await run(xwin, ["press", "ctrl+alt", "space"], process.env, 10000);
  assert.equal(r.code, 0, r.stderr);
  await waitFor("the quick window in front", async () => (await windowInfo(QUICK))?.focused);
  await waitFor("its text field ready", async () => quick(globalThis.__driver, `return document.activeElement?.getAttribute("aria-label") === "Текст быстрого ввода";`));
}

async function captureText(driver, text) {
  await quick(driver, `set(document.querySelector("textarea"), ${JSON.stringify(text)}); return 1;`);
}

async function sendCapture(driver) {
  await quick(driver, `document.querySelector("textarea").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true })); return 1;`);
  await waitFor("the quick window hidden", async () => (await windowInfo(QUICK))?.viewable === false, 15000);
}

describe("capture in the real program", () => {
  let home;
  let s;
  let picture;
  before(async () => {
    home = makeHome();
    picture = join(home.root, "снимок.png");
    writeFileSync(picture, png(24, 16));
    s = await session(home);
    globalThis.__driver = s.driver;
    await mainReady(s.driver, home);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("registers the stored shortcut at start and opens the quick window over another program", async () => {
    await waitFor("the shortcut registered", () => home.trace().includes("dispatch main quick_config"), 20000);
    const other = start(xwin, ["window", OTHER], process.env);
    const clip = start(xwin, ["clip", picture, "image/png"], process.env);
    try {
      assert.equal(await new Promise((ok) => other.stdout.once("data", (d) => ok(String(d).trim()))), "ready");
      assert.equal(await new Promise((ok) => clip.stdout.once("data", (d) => ok(String(d).trim()))), "ready");
      assert.equal((await windowInfo(OTHER)).focused, true);
      await pressShortcut();
      await captureText(s.driver, "Купить краску\nбелую, два литра");
      // The web view's paste events carry no picture: the page asks the native clipboard.
      await quick(s.driver, `document.querySelector("textarea").dispatchEvent(new Event("paste", { bubbles: true })); return 1;`);
      await waitFor("the pasted picture", async () => quick(s.driver, `return !!document.querySelector("[aria-label='Открыть image.png'] img");`));
      await sendCapture(s.driver);
      await waitFor("the other program in front again", async () => (await windowInfo(OTHER)).focused);
      // A second thought, for the note; Escape hides the window without sending.
      await pressShortcut();
      await quick(s.driver, `document.querySelector("textarea").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return 1;`);
      await waitFor("hidden by Escape", async () => (await windowInfo(QUICK))?.viewable === false);
      await pressShortcut();
      await captureText(s.driver, "Стены в спальне");
      await sendCapture(s.driver);
    } finally {
      await stop(clip);
      await stop(other);
    }
    const ws = await stored(s.driver);
    const [second, first] = ws.personal.inbox;
    assert.equal(first.text, "Купить краску\nбелую, два литра");
    assert.equal(first.files.length, 1);
    assert.match(first.files[0].thumb, /^data:image\/jpeg;base64,/);
    assert.equal(second.text, "Стены в спальне");
  });

  it("turns one inbox entry into a task and merges the other into a note", async () => {
    const d = s.driver;
    // A note to merge into.
    await personal(d, "Заметки");
    await click(d, ".notesNav button", "Новая заметка");
    await (await one(d, "input[aria-label='Название заметки']")).sendKeys("Ремонт");
    await (await one(d, "textarea[aria-label='Текст заметки']")).sendKeys("План работ");
    await personal(d, "Входящие");
    const cards = await waitFor("two cards", async () => ((await d.findElements(By.css(".inboxCard"))).length === 2 ? true : false));
    assert.ok(cards);
    const cardButton = (text, label) => d.executeScript(
      `const card = [...document.querySelectorAll(".inboxCard")].find((c) => c.textContent.includes(arguments[0]));
       return [...card.querySelectorAll(".cardActions button")].find((b) => b.textContent.trim() === arguments[1]);`, text, label);
    await (await cardButton("Купить краску", "В задачу")).click();
    await click(d, "dialog.processEntry button.primary", "Создать задачу");
    await waitFor("the dialog closed", async () => (await d.findElements(By.css("dialog.processEntry"))).length === 0);
    await (await cardButton("Стены в спальне", "В заметки")).click();
    await d.executeScript(`${SET}
      const select = document.querySelector("dialog.processEntry select[aria-label='Заметка']");
      set(select, [...select.options].find((o) => o.textContent === "Дополнить · Ремонт").value);`);
    await click(d, "dialog.processEntry button.primary", "Сохранить в заметках");
    await waitFor("the dialog closed", async () => (await d.findElements(By.css("dialog.processEntry"))).length === 0);
    const ws = await waitFor("both processed", async () => {
      const w = await stored(d);
      return w.personal.inbox.length === 0 && w.personal.archive.length === 2 ? w : null;
    });
    const board = ws.boards[ws.current];
    const task = board.items.find((t) => t.name === "Купить краску");
    assert.equal(task.desc, "белую, два литра");
    assert.equal(task.details.files.length, 1);
    const note = ws.personal.notes.find((n) => n.title === "Ремонт");
    assert.equal(note.text, "План работ\n\nСтены в спальне");
    assert.deepEqual(ws.personal.archive.map((e) => !!e.result_task || !!e.result_note), [true, true]);
  });

  it("edits a note with a checklist, a picture and a link, moves it between folders and finds it", async () => {
    const d = s.driver;
    await personal(d, "Заметки");
    await click(d, ".notesNav button", "Создать папку");
    await (await one(d, "input[aria-label='Название папки']")).sendKeys("Дом");
    await click(d, ".folderDialog button.primary", "Создать папку");
    await click(d, ".notesNav button[aria-label='Новая папка']");
    await (await one(d, "input[aria-label='Название папки']")).sendKeys("Дача");
    await click(d, ".folderDialog button.primary", "Создать папку");
    await click(d, ".notesNav button", "Новая заметка");
    await (await one(d, "input[aria-label='Название заметки']")).sendKeys("Покупки");
    const field = await one(d, "textarea[aria-label='Текст заметки']");
    await field.sendKeys("Список");
    // A checklist line through the format button on a new empty line, then a link.
    await d.executeScript(`${SET}
      const t = document.querySelector("textarea[aria-label='Текст заметки']");
      set(t, t.value + "\\n");
      t.focus(); t.setSelectionRange(t.value.length, t.value.length);`);
    await click(d, ".noteFormats button", "Чек-лист");
    await waitFor("the checklist line", async () => (await field.getAttribute("value")) === "Список\n- [ ] Пункт");
    await d.executeScript(`${SET}
      const t = document.querySelector("textarea[aria-label='Текст заметки']");
      set(t, t.value.replace("Пункт", "грунтовка") + "\\n\\n[магазин](https://example.com/kraska)");
      t.focus(); t.setSelectionRange(t.value.length, t.value.length);`);
    const clip = start(xwin, ["clip", picture, "image/png"], process.env);
    try {
      assert.equal(await new Promise((ok) => clip.stdout.once("data", (dd) => ok(String(dd).trim()))), "ready");
      await d.executeScript(`document.querySelector("textarea[aria-label='Текст заметки']").dispatchEvent(new Event("paste", { bubbles: true }));`);
      await waitFor("the picture between blocks", async () => (await d.findElements(By.css(".noteEditor .notePicture img"))).length === 1, 15000);
    } finally {
      await stop(clip);
    }
    // Rendered: the check box ticks its source line; the link is an anchor to the web address.
    await click(d, ".noteModes button", "Просмотр");
    await click(d, ".noteRendered input[type=checkbox][data-line='1']");
    const anchor = await one(d, ".noteRendered a[href='https://example.com/kraska']");
    assert.equal(await anchor.getAttribute("rel"), "noopener noreferrer");
    assert.equal((await d.findElements(By.css(".noteRendered .inlinePicture img"))).length, 1);
    // Into «Дом», then into «Дача».
    for (const folder of ["Дом", "Дача"]) {
      await click(d, ".noteTop button[title='Переместить в папку']");
      await d.executeScript(`[...document.querySelectorAll(".noteMove label")].find((l) => l.textContent.endsWith(arguments[0])).querySelector("input").click();`, folder);
      await waitFor("the move dialog closed", async () => (await d.findElements(By.css("dialog.noteMove"))).length === 0);
    }
    // Found by a search without the ё.
    await click(d, "[aria-label='К списку заметок']");
    await click(d, ".row.tools [aria-label='Поиск в разделе']");
    await (await one(d, ".row.find input")).sendKeys("ГРУНТОВКА");
    await waitFor("one hit", async () => (await d.executeScript(`return [...document.querySelectorAll(".noteItem strong")].map((e) => e.textContent)`)).join() === "Покупки");
    const ws = await waitFor("the note saved", async () => {
      const w = await stored(d);
      const n = w.personal.notes.find((x) => x.title === "Покупки");
      return n && n.folder && n.files.length === 1 && n.text.includes("- [x] грунтовка") ? w : null;
    }, 15000);
    const note = ws.personal.notes.find((x) => x.title === "Покупки");
    assert.equal(ws.personal.folders.find((f) => f.id === note.folder).name, "Дача");
    assert.match(note.text, /!\[image\.png\]\(attachment:[A-Za-z0-9-]+\)/);
    assert.match(note.text, /\[магазин\]\(https:\/\/example\.com\/kraska\)/);
  });

  it("has everything back after a restart", async () => {
    await s.close();
    s = await session(home);
    globalThis.__driver = s.driver;
    const d = s.driver;
    await mainReady(d, home);
    await personal(d, "Входящие");
    await click(d, "[role=tab]", "Архив · 2");
    await byText(d, ".inboxCard button", "Купить краску");
    await personal(d, "Заметки");
    await click(d, ".noteItem strong", "Покупки");
    await click(d, ".noteModes button", "Просмотр");
    assert.equal(await (await one(d, ".noteRendered input[data-line='1']")).isSelected(), true);
    assert.equal((await d.findElements(By.css(".noteRendered .inlinePicture img"))).length, 1);
    const ws = await stored(d);
    assert.ok(ws.boards[ws.current].items.some((t) => t.name === "Купить краску"));
    assert.equal(ws.personal.notes.find((n) => n.title === "Ремонт").text, "План работ\n\nСтены в спальне");
  });
});
