// Notes in the real program: a note with a checklist, a pasted picture and a link, edited in its
// blocks and rendered, moved between folders and found by search; after a restart it is back.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { makeHome, session, start, stop, waitFor, xwin } from "./lib.js";
import { SET, click, firstLine, mainReady, one, personal, png, stored } from "./pagekit.js";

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
});
