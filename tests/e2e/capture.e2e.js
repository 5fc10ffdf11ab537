// Capture in the real program: the quick window opened by its shortcut over another program, a
// text with a pasted picture sent to the inbox, one entry processed into a task and another
// merged into a note, a pasted picture viewed and saved through the save dialog and a reminder set
// through the date field's calendar and clock; after a restart all of it is back.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { inWindow, makeHome, run, session, start, stop, waitFor, windowInfo, xwin } from "./lib.js";
import { SET, byText, click, firstLine, mainReady, one, personal, png, stored } from "./pagekit.js";

const QUICK = "Sorvik · Быстрый ввод";
const OTHER = "Другая программа";

// The quick window: what its page shows and does, through the test build's script channel.
const quick = (driver, script) => inWindow(driver, "quick", `${SET} ${script}`);

async function pressShortcut() {
  const r = await run(xwin, ["press", "ctrl+alt", "space"], process.env, 10000);
  assert.equal(r.code, 0, r.stderr);
  await waitFor("the quick window in front", async () => (await windowInfo(QUICK))?.focused);
  await waitFor("its text field ready", async () =>
    quick(globalThis.__driver, `return document.activeElement?.getAttribute("aria-label") === "Текст быстрого ввода";`),
  );
}

async function captureText(driver, text) {
  await quick(driver, `set(document.querySelector("textarea"), ${JSON.stringify(text)}); return 1;`);
}

async function sendCapture(driver) {
  await quick(
    driver,
    `document.querySelector("textarea").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true })); return 1;`,
  );
  await waitFor("the quick window hidden", async () => (await windowInfo(QUICK))?.viewable === false, 15000);
}

// The pasted picture opened in the viewer: its preview is the picture itself, and "Скачать
// оригинал" saves it through the save dialog. Gives back the saved bytes.
async function viewAndSave(driver, home) {
  await quick(driver, `document.querySelector("[aria-label='Открыть image.png']").click(); return 1;`);
  await waitFor("the full picture in the viewer", async () =>
    quick(
      driver,
      `const img = document.querySelector("dialog.imageViewer img"); return !!img && img.src.startsWith("data:image/png;base64,") && img.naturalWidth === 24;`,
    ),
  );
  const from = home.trace().length;
  await quick(
    driver,
    `[...document.querySelectorAll("dialog.imageViewer button")].find((b) => b.textContent === "Скачать оригинал").click(); return 1;`,
  );
  const asked = await waitFor(
    "the save dialog",
    () =>
      home
        .trace()
        .slice(from)
        .find((l) => l.startsWith("download asks ")),
    20000,
  );
  assert.match(asked, /image\.png$/);
  const pressed = await run(xwin, ["key", "Сохранить файл", "Return", "15000"], home.env, 20000);
  assert.equal(pressed.code, 0, pressed.stderr);
  const done = await waitFor(
    "the finished download",
    () =>
      home
        .trace()
        .slice(from)
        .find((l) => l.startsWith("download finished ") || l.startsWith("download failed ")),
    20000,
  );
  assert.match(done, /^download finished file:/);
  await quick(driver, `document.querySelector("[aria-label='Закрыть просмотр']").click(); return 1;`);
  await waitFor("the viewer closed", async () =>
    quick(driver, `return !document.querySelector("dialog.imageViewer");`),
  );
  return readFileSync(fileURLToPath(done.slice("download finished ".length)));
}

// The 15th of the month after a field's day ("DD.MM.YYYY"), as the calendar opened on that day
// shows it after "Следующий месяц".
function fifteenthAfter(shown) {
  const [, month, year] = shown.split(".").map(Number);
  const next = new Date(year, month, 15, 12);
  return `${next.getFullYear()}-${String(next.getMonth() + 1).padStart(2, "0")}-15`;
}

describe("capture in the real program", () => {
  let home;
  let s;
  let picture;
  before(async () => {
    home = makeHome();
    home.env.HOME = home.root;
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
    const clip = start(xwin, ["image", picture, "image/png"], process.env);
    // Both listened to at once: a line said before its listener is lost.
    const otherSaid = firstLine(other);
    const clipSaid = firstLine(clip);
    try {
      assert.deepEqual(await Promise.all([otherSaid, clipSaid]), ["ready", "ready"]);
      assert.equal((await windowInfo(OTHER)).focused, true);
      await pressShortcut();
      await captureText(s.driver, "Купить краску\nбелую, два литра");
      // The web view's paste events carry no picture: the page asks the native clipboard.
      await quick(
        s.driver,
        `document.querySelector("textarea").dispatchEvent(new Event("paste", { bubbles: true })); return 1;`,
      );
      await waitFor("the pasted picture", async () =>
        quick(s.driver, `return !!document.querySelector("[aria-label='Открыть image.png'] img");`),
      );
      await sendCapture(s.driver);
      await waitFor("the other program in front again", async () => (await windowInfo(OTHER)).focused);
      // A second thought, for the note; Escape hides the window without sending.
      await pressShortcut();
      await quick(
        s.driver,
        `document.querySelector("textarea").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })); return 1;`,
      );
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
    const cards = await waitFor("two cards", async () =>
      (await d.findElements(By.css(".inboxCard"))).length === 2 ? true : false,
    );
    assert.ok(cards);
    const cardButton = (text, label) =>
      d.executeScript(
        `const card = [...document.querySelectorAll(".inboxCard")].find((c) => c.textContent.includes(arguments[0]));
       return [...card.querySelectorAll(".cardActions button")].find((b) => b.textContent.trim() === arguments[1]);`,
        text,
        label,
      );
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
    assert.deepEqual(
      ws.personal.archive.map((e) => !!e.result_task || !!e.result_note),
      [true, true],
    );
  });

  it("views and saves a pasted picture, and sets a reminder's day and time through the calendar and the clock", async () => {
    const d = s.driver;
    await pressShortcut();
    await captureText(d, "Позвонить в сервис");
    const clip = start(xwin, ["image", picture, "image/png"], process.env);
    try {
      assert.equal(await firstLine(clip), "ready");
      await quick(
        d,
        `document.querySelector("textarea").dispatchEvent(new Event("paste", { bubbles: true })); return 1;`,
      );
      await waitFor("the pasted picture", async () =>
        quick(d, `return !!document.querySelector("[aria-label='Открыть image.png'] img");`),
      );
    } finally {
      await stop(clip);
    }
    // The save dialog leaves the focus where the display puts it; the capture goes on in the window.
    const saved = await viewAndSave(d, home);
    assert.deepEqual(
      [saved.subarray(1, 4).toString(), saved.readUInt32BE(16), saved.readUInt32BE(20)],
      ["PNG", 24, 16],
    );
    await quick(
      d,
      `[...document.querySelectorAll(".quickAreas button")].find((b) => b.textContent === "Напомнить").click(); return 1;`,
    );
    await waitFor("the reminder's fields", async () =>
      quick(d, `return !!document.querySelector(".quickRemind input[aria-label='Дата']");`),
    );
    // The day: the calendar, next month, the 15th; a date field reports it at once. The calendar
    // opens on the field's day, which is ten minutes ahead: in a day's last minutes tomorrow, and
    // on a month's last day next month.
    const day = fifteenthAfter(
      await quick(
        d,
        `const field = document.querySelector(".quickRemind input[aria-label='Дата']");
         document.querySelector(".quickRemind [aria-label='Открыть календарь']").click();
         return field.value;`,
      ),
    );
    await waitFor("the calendar", async () => quick(d, `return !!document.querySelector("dialog.fieldPicker[open]");`));
    await quick(d, `document.querySelector("dialog.fieldPicker [aria-label='Следующий месяц']").click(); return 1;`);
    await quick(
      d,
      `[...document.querySelectorAll("dialog.fieldPicker .dayGrid button:not(.outsideMonth)")].find((b) => b.textContent === "15").click(); return 1;`,
    );
    await waitFor("the chosen day in the field", async () =>
      quick(
        d,
        `return !document.querySelector("dialog.fieldPicker") && document.querySelector(".quickRemind input[aria-label='Дата']").value === ${JSON.stringify(day.split("-").reverse().join("."))};`,
      ),
    );
    // The time: the clock, hours typed, minutes by a quarter button, then Готово.
    await quick(d, `document.querySelector(".quickRemind [aria-label='Выбрать время']").click(); return 1;`);
    await waitFor("the clock", async () =>
      quick(d, `return !!document.querySelector("dialog.fieldPicker[open] .clockPicker");`),
    );
    await quick(d, `set(document.querySelector("dialog.fieldPicker input[aria-label='Часы']"), "07"); return 1;`);
    await quick(
      d,
      `document.querySelector("dialog.fieldPicker [aria-label='Установить минуты 45']").click(); return 1;`,
    );
    await waitFor("07:45 on the clock", async () =>
      quick(
        d,
        `return document.querySelector("dialog.fieldPicker input[aria-label='Часы']").value === "07" && document.querySelector("dialog.fieldPicker input[aria-label='Минуты']").value === "45";`,
      ),
    );
    await quick(
      d,
      `[...document.querySelectorAll("dialog.fieldPicker button")].find((b) => b.textContent === "Готово").click(); return 1;`,
    );
    await waitFor("the chosen time in the field", async () =>
      quick(
        d,
        `return !document.querySelector("dialog.fieldPicker") && document.querySelector(".quickRemind input[aria-label='Время']").value === "07:45";`,
      ),
    );
    await sendCapture(d);
    const ws = await waitFor(
      "the stored reminder",
      async () => {
        const w = await stored(d);
        return w.reminders?.some((r) => r.name === "Позвонить в сервис") ? w : null;
      },
      15000,
    );
    assert.deepEqual(
      ws.reminders.filter((r) => r.name === "Позвонить в сервис").map((r) => r.at),
      [`${day}T07:45`],
    );
    assert.equal(ws.personal.inbox.find((e) => e.text === "Позвонить в сервис").files.length, 1);
  });

  it("has the inbox's results back after a restart", async () => {
    await s.close();
    s = await session(home);
    globalThis.__driver = s.driver;
    const d = s.driver;
    await mainReady(d, home);
    await personal(d, "Входящие");
    await click(d, "[role=tab]", "Архив · 2");
    await byText(d, ".inboxCard button", "Купить краску");
    const ws = await stored(d);
    assert.ok(ws.boards[ws.current].items.some((t) => t.name === "Купить краску"));
    assert.equal(ws.personal.notes.find((n) => n.title === "Ремонт").text, "План работ\n\nСтены в спальне");
  });
});
