// Notes in the real program: a note with a checklist, a pasted picture and a link, edited in its
// blocks and rendered, moved between folders and found by search; after a restart it is back. A
// pasted text of 5,000 lines is shown in its field and can be scrolled to its end.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { makeHome, session, start, stop, waitFor, xwin } from "./lib.js";
import { SET, click, firstLine, mainReady, one, personal, png, stored } from "./pagekit.js";
import { screenshot } from "./pixels.js";

// Pixels of the field's visible part unlike its background: the drawn glyphs.
async function inkOf(driver) {
  const box = await driver.executeScript(`
    const t = document.querySelector("textarea[aria-label='Текст заметки']");
    const r = t.getBoundingClientRect();
    return { left: r.left + 8, top: Math.max(0, r.top) + 8, right: r.right - 24, bottom: Math.min(innerHeight, r.bottom) - 8, ratio: devicePixelRatio };`);
  const shot = await screenshot(driver);
  const at = (x, y) => shot.pixel(Math.round(x * box.ratio), Math.round(y * box.ratio));
  const ground = at(box.right + 4, box.top);
  let ink = 0;
  for (let y = box.top; y < box.bottom; y += 2)
    for (let x = box.left; x < box.right; x += 2) if (at(x, y).some((v, i) => Math.abs(v - ground[i]) > 60)) ink += 1;
  return ink;
}

describe("notes in the real program", () => {
  let home;
  let s;
  let picture;
  before(async () => {
    home = makeHome();
    picture = join(home.root, "снимок.png");
    writeFileSync(picture, png(24, 16));
    s = await session(home);
    await mainReady(s.driver, home);
  });
  after(async () => {
    await s?.close();
    home?.remove();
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
    const clip = start(xwin, ["image", picture, "image/png"], process.env);
    try {
      assert.equal(await firstLine(clip), "ready");
      await d.executeScript(
        `document.querySelector("textarea[aria-label='Текст заметки']").dispatchEvent(new Event("paste", { bubbles: true }));`,
      );
      await waitFor(
        "the picture between blocks",
        async () => (await d.findElements(By.css(".noteEditor .notePicture img"))).length === 1,
        15000,
      );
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
      await d.executeScript(
        `[...document.querySelectorAll(".noteMove label")].find((l) => l.textContent.endsWith(arguments[0])).querySelector("input").click();`,
        folder,
      );
      await waitFor(
        "the move dialog closed",
        async () => (await d.findElements(By.css("dialog.noteMove"))).length === 0,
      );
    }
    // Found by a search without the ё.
    await click(d, "[aria-label='К списку заметок']");
    await click(d, ".row.tools [aria-label='Поиск в разделе']");
    await (await one(d, ".row.find input")).sendKeys("ГРУНТОВКА");
    await waitFor(
      "one hit",
      async () =>
        (
          await d.executeScript(`return [...document.querySelectorAll(".noteItem strong")].map((e) => e.textContent)`)
        ).join() === "Покупки",
    );
    const ws = await waitFor(
      "the note saved",
      async () => {
        const w = await stored(d);
        const n = w.personal.notes.find((x) => x.title === "Покупки");
        return n && n.folder && n.files.length === 1 && n.text.includes("- [x] грунтовка") ? w : null;
      },
      15000,
    );
    const note = ws.personal.notes.find((x) => x.title === "Покупки");
    assert.equal(ws.personal.folders.find((f) => f.id === note.folder).name, "Дача");
    assert.match(note.text, /!\[image\.png\]\(attachment:[A-Za-z0-9-]+\)/);
    assert.match(note.text, /\[магазин\]\(https:\/\/example\.com\/kraska\)/);
  });

  it("has the note back after a restart", async () => {
    await s.close();
    s = await session(home);
    const d = s.driver;
    await mainReady(d, home);
    await personal(d, "Заметки");
    await click(d, ".noteItem strong", "Покупки");
    await click(d, ".noteModes button", "Просмотр");
    assert.equal(await (await one(d, ".noteRendered input[data-line='1']")).isSelected(), true);
    assert.equal((await d.findElements(By.css(".noteRendered .inlinePicture img"))).length, 1);
    await click(d, ".noteTop button", "Дача");
  });

  it("shows a pasted text of 5,000 lines and scrolls to its end", async () => {
    const d = s.driver;
    await d.manage().window().setRect({ width: 1240, height: 820 });
    const file = join(home.root, "строки.txt");
    const lines = Array.from(
      { length: 5000 },
      (_, i) => `Строка ${i + 1}: текст достаточно длинный, чтобы на узком экране перенестись на вторую строку поля`,
    );
    writeFileSync(file, lines.join("\n"));
    // Whatever the last step left open is closed first.
    await d.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(
      "nothing open",
      async () => (await d.findElements(By.css("dialog[open], .contextMenu"))).length === 0,
    );
    await personal(d, "Заметки");
    await click(d, ".notesNav button", "Новая заметка");
    await (await one(d, "textarea[aria-label='Текст заметки']")).click();
    const clip = start(xwin, ["image", file, "UTF8_STRING"], process.env);
    try {
      assert.equal(await firstLine(clip), "ready");
      await d.actions().keyDown(Key.CONTROL).sendKeys("v").keyUp(Key.CONTROL).perform();
      await waitFor(
        "the pasted lines",
        async () =>
          (await d.executeScript(
            `return document.querySelector("textarea[aria-label='Текст заметки']").value.split("\\n").length`,
          )) === 5000,
        15000,
      );
    } finally {
      await stop(clip);
    }
    const field = () =>
      d.executeScript(`
      const t = document.querySelector("textarea[aria-label='Текст заметки']");
      const r = t.getBoundingClientRect();
      return { top: r.top, bottom: r.bottom, height: t.clientHeight, content: t.scrollHeight, scrolled: t.scrollTop, window: innerHeight };`);
    // The field fits the window and its text is drawn, right after the paste and at either end.
    let f = await field();
    assert.ok(f.bottom - f.top <= f.window, JSON.stringify(f));
    assert.ok((await inkOf(d)) > 300, "text in the field after the paste");
    await d.actions().keyDown(Key.CONTROL).sendKeys(Key.HOME).keyUp(Key.CONTROL).perform();
    await waitFor("the start", async () => (await field()).scrolled < 20);
    assert.ok((await inkOf(d)) > 300, "text at the start");
    await d.actions().keyDown(Key.CONTROL).sendKeys(Key.END).keyUp(Key.CONTROL).perform();
    f = await waitFor("the end", async () => {
      const now = await field();
      return now.scrolled + now.height >= now.content - 20 ? now : false;
    });
    assert.ok(f.top >= 0 && f.bottom <= f.window, JSON.stringify(f));
    assert.ok((await inkOf(d)) > 300, "text at the end");
    // The wheel over the field scrolls the field's own text.
    await d
      .actions()
      .scroll(0, 0, 0, -600, await one(d, "textarea[aria-label='Текст заметки']"))
      .perform();
    await waitFor("the wheel's scroll", async () => (await field()).scrolled < f.scrolled - 300);
    const saved = await waitFor(
      "the long note stored",
      async () =>
        ((await stored(d)).personal?.notes ?? []).find((n) => (n.text ?? "").split("\n").length === 5000) ?? false,
      15000,
    );
    assert.equal(saved.text.split("\n").at(-1), lines.at(-1));
  });
});
