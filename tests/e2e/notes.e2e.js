// Notes in the real program: a note with a checklist, a pasted picture and a link, edited in its
// blocks and rendered, moved between folders and found by search; after a restart it is back. A
// pasted text of 5,000 lines is shown in its field and can be scrolled to its end. A picture pasted
// over a selection replaces it with the caret after it; a find jump centres its match in wrapped
// text, inside the field and, with pictures between blocks, in the note's scrolled area.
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
    // One scroller, the field's: the title and the modes stay in view at the text's end, even
    // after the wheel goes on past it.
    const head = () =>
      d.executeScript(`
      const a = document.querySelector(".noteArea");
      const box = a.getBoundingClientRect();
      const seen = (el) => {
        const r = el?.getBoundingClientRect();
        return !!r && r.height > 0 && r.top >= box.top - 1 && r.bottom <= box.bottom + 1;
      };
      const mode = (name) => [...document.querySelectorAll(".noteModes button")].find((b) => b.textContent.trim() === name);
      return { title: seen(document.querySelector(".noteTitle")), text: seen(mode("Текст")), view: seen(mode("Просмотр")),
        areaScrolls: a.scrollHeight > a.clientHeight + 1 };`);
    const reachable = { title: true, text: true, view: true, areaScrolls: false };
    assert.deepEqual(await head(), reachable);
    await d
      .actions()
      .scroll(0, 0, 0, 2000, await one(d, "textarea[aria-label='Текст заметки']"))
      .perform();
    assert.deepEqual(await head(), reachable);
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
    // Shown as a page, the long note scrolls the area under a head that stays.
    await click(d, ".noteModes button", "Просмотр");
    const page = await one(d, ".noteRendered");
    for (let i = 0; i < 3; i += 1) await d.actions().scroll(0, 0, 0, 20000, page).perform();
    await waitFor("the page scrolled", () =>
      d.executeScript(`return document.querySelector(".noteArea").scrollTop > 20000`),
    );
    const shown = await head();
    assert.deepEqual({ ...shown, areaScrolls: undefined }, { ...reachable, areaScrolls: undefined });
    await click(d, ".noteModes button", "Текст");
  });

  it("pastes a picture over the selection with the caret after it, and centres find matches", async () => {
    const d = s.driver;
    await d.manage().window().setRect({ width: 1240, height: 820 });
    await d.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(
      "nothing open",
      async () => (await d.findElements(By.css("dialog[open], .contextMenu"))).length === 0,
    );
    await personal(d, "Заметки");
    await click(d, ".notesNav button", "Новая заметка");
    await one(d, "textarea[aria-label='Текст заметки']");
    await d.executeScript(`${SET}
      const t = document.querySelector("textarea[aria-label='Текст заметки']");
      set(t, "Начало ЗАМЕНА конец");
      t.focus(); t.setSelectionRange(7, 13);`);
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
    const caret = await waitFor("the caret after the picture", async () => {
      const c = await d.executeScript(`const a = document.activeElement;
        return a instanceof HTMLTextAreaElement ? [a.getAttribute("aria-label"), a.selectionStart, a.selectionEnd] : null;`);
      return c && c[0] === "Продолжение заметки 2" ? c : false;
    });
    assert.deepEqual(caret, ["Продолжение заметки 2", 1, 1]);
    const blocks = await d.executeScript(
      `return [...document.querySelectorAll(".noteEditor textarea")].map((t) => t.value)`,
    );
    assert.deepEqual(blocks, ["Начало \n", "\n конец"]);

    // Long wrapped lines on both sides of the picture; the match sits deep in the second block.
    const long = (n, mark) =>
      Array.from(
        { length: n },
        (_, i) =>
          `${i === mark ? "цель " : ""}Абзац ${i + 1}: ` +
          "слова, которые переносятся на новые строки поля. ".repeat(5),
      ).join("\n");
    await d.executeScript(
      `${SET}
      const [a, b] = document.querySelectorAll(".noteEditor textarea");
      set(b, arguments[1]);
      set(document.querySelectorAll(".noteEditor textarea")[0], arguments[0]);`,
      long(30, -1) + "\n",
      "\n" + long(80, 40),
    );
    await waitFor(
      "both blocks long",
      async () =>
        (
          await d.executeScript(
            `return [...document.querySelectorAll(".noteEditor textarea")].map((t) => t.value.split("\\n").length)`,
          )
        ).join() === "31,81",
    );
    const area = await centred(d, "цель");
    assert.ok(area.wrapped, "the lines wrap in the field: " + JSON.stringify(area));
    assert.ok(Math.abs(area.caret - area.areaMiddle) <= area.line, "centred in the note: " + JSON.stringify(area));
    assert.ok(area.caret > area.fieldTop && area.caret < area.fieldBottom, "inside the field: " + JSON.stringify(area));

    // Without pictures the field scrolls by itself to its wrapped line.
    await d.actions().sendKeys(Key.ESCAPE).perform();
    await click(d, ".notesNav button", "Новая заметка");
    await d.executeScript(
      `${SET} set(document.querySelector("textarea[aria-label='Текст заметки']"), arguments[0]);`,
      long(120, 100),
    );
    const plain = await centred(d, "цель");
    assert.ok(plain.wrapped, JSON.stringify(plain));
    assert.ok(
      Math.abs(plain.caret - plain.fieldMiddle) <= plain.line,
      "centred in the field: " + JSON.stringify(plain),
    );
  });
});

// Opens the find bar, jumps to the first match of `word` and tells where the match's line is drawn:
// measured on a copy of the field's text before it with every style of the field, on screen.
async function centred(d, word) {
  await click(d, ".noteTop button[aria-label='Найти в заметке']");
  const input = await one(d, "input[aria-label='Найти в тексте…']");
  await input.sendKeys(word);
  await waitFor("the match counted", async () =>
    (await d.executeScript(`return document.querySelector(".noteFind").textContent`)).includes("Найдено · 1"),
  );
  // Keys to the focused field: an element's own sendKeys would scroll it into view first.
  await d.actions().sendKeys(Key.ENTER).perform();
  await waitFor("the counter at the match", async () =>
    (await d.executeScript(`return document.querySelector(".noteFind").textContent`)).includes("1 / 1"),
  );
  return d.executeScript(
    `
    const field = [...document.querySelectorAll(".noteEditor textarea")].find((t) => t.value.includes(arguments[0]));
    const at = field.value.indexOf(arguments[0]);
    const style = getComputedStyle(field);
    const copy = document.createElement("div");
    for (const name of style) copy.style.setProperty(name, style.getPropertyValue(name));
    const pad = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    Object.assign(copy.style, { position: "absolute", visibility: "hidden", top: "0", left: "0", height: "auto",
      minHeight: "0", maxHeight: "none", overflow: "hidden", whiteSpace: "pre-wrap", boxSizing: "content-box",
      border: "0", width: field.clientWidth - pad + "px" });
    copy.textContent = field.value.slice(0, at);
    const mark = document.createElement("span");
    mark.textContent = "x";
    copy.append(mark);
    document.body.append(copy);
    const top = mark.offsetTop;
    const line = mark.offsetHeight;
    copy.textContent = field.value.split("\\n").find((l) => l.includes(arguments[0]));
    const wrapped = copy.offsetHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom) > 1.5 * line;
    copy.remove();
    const f = field.getBoundingClientRect();
    const caret = f.top + field.clientTop + top + line / 2 - field.scrollTop;
    const a = document.querySelector(".noteArea").getBoundingClientRect();
    return { caret, line, wrapped, fieldTop: f.top, fieldBottom: f.bottom, fieldMiddle: f.top + field.clientTop + field.clientHeight / 2,
      areaMiddle: a.top + document.querySelector(".noteArea").clientTop + document.querySelector(".noteArea").clientHeight / 2,
      selection: [field.selectionStart, field.selectionEnd, at],
 };`,
    word,
  );
}
