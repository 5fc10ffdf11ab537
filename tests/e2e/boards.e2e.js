// A board made by hand in the real program: lanes, tasks, a task with a checklist, a comment,
// an attachment and a reminder, a drag to another lane, a filter saved as a view; after a
// restart everything is found as it was. Then a picture pasted into a task from the system
// clipboard is stored with its bytes.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { spawn } from "node:child_process";
import { makeHome, noisyPng, session, stop, stored, waitFor, xwin } from "./lib.js";

const BOARD = "Доска проверки";

async function shellReady(driver) {
  await waitFor(
    "the main window",
    async () => driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
    30000,
  );
  // The boards live in the Kanban area of the sidebar.
  await (await byText(driver, ".areaSwitch button", "Канбан")).click();
}

const byText = (driver, selector, text) =>
  waitFor(`${selector} «${text}»`, async () => {
    const found = await driver.executeScript(
      `return [...document.querySelectorAll(arguments[0])].find((el) => el.textContent.trim() === arguments[1]) ?? null`,
      selector,
      text,
    );
    return found ?? false;
  });

const one = (driver, selector) =>
  waitFor(selector, async () => (await driver.findElements(By.css(selector)))[0] ?? false);

async function typeInto(driver, selector, text) {
  const input = await one(driver, selector);
  await input.clear();
  await input.sendKeys(text);
}

async function pick(driver, fieldLabel, optionText, scope = "dialog[open]") {
  await driver.executeScript(
    `
    const label = [...document.querySelectorAll(arguments[2] + " label.field")].find((l) => l.querySelector("span")?.textContent === arguments[0]);
    const select = label.querySelector("select");
    const option = [...select.options].find((o) => o.textContent === arguments[1]);
    Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, option.value);
    select.dispatchEvent(new Event("change", { bubbles: true }));`,
    fieldLabel,
    optionText,
    scope,
  );
}

describe("boards in the real program", () => {
  let home;
  let s;
  let file;
  before(async () => {
    home = makeHome();
    file = join(home.root, "заметка.txt");
    writeFileSync(file, "вложение для проверки\n");
    s = await session(home);
    await shellReady(s.driver);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("makes a board with lanes and tasks, edits, drags, filters and saves a view", async () => {
    const d = s.driver;
    await (await byText(d, "aside .navitem", "Новая доска")).click();
    await typeInto(d, "dialog.panel-newBoard input[name=name]", BOARD);
    await (await byText(d, "dialog.panel-newBoard button", "Создать")).click();
    await waitFor(
      "the new board",
      async () => (await d.executeScript(`return document.querySelector(".row.top h1")?.textContent`)) === BOARD,
    );

    await (await one(d, '.row.top button[title="Новая колонка в конце доски"]')).click();
    await typeInto(d, "dialog.panel-column input[name=name]", "Проверка");
    await (await byText(d, "dialog.panel-column button", "Создать")).click();
    await waitFor("four lanes", async () => (await d.findElements(By.css("section.lane"))).length === 4);

    // The first task, with everything its editor offers here.
    await (await one(d, '[aria-label="Добавить задачу в «К выполнению»"]')).click();
    await typeInto(d, 'dialog.editor input[placeholder="Название задачи"]', "Первая");
    await typeInto(d, 'dialog.editor [aria-label="Новый пункт"]', "Шаг один");
    await (await one(d, 'dialog.editor [aria-label="Новый пункт"]')).sendKeys(Key.ENTER);
    await byText(d, "dialog.editor .checklists .dim", "0/1");
    await (await byText(d, "dialog.editor button", "Завтра")).click();
    const toggle = await byText(d, "dialog.editor button", "Напоминание и повтор");
    if ((await toggle.getAttribute("aria-expanded")) !== "true") await toggle.click();
    await pick(d, "Напомнить", "За 15 минут", "dialog.editor");
    await (await byText(d, "dialog.editor [role=tab]", "Комментарии 0")).click();
    await typeInto(d, 'dialog.editor textarea[aria-label="Комментарий"]', "Проверить к пятнице");
    await (await byText(d, "dialog.editor button", "Добавить комментарий")).click();
    await (await byText(d, "dialog.editor [role=tab]", "Вложения 0")).click();
    await (await one(d, "dialog.editor .dropZone input[type=file]")).sendKeys(file);
    await byText(d, "dialog.editor .fileRow .fill", "заметка.txt");
    await (await byText(d, "dialog.editor button", "Создать")).click();
    await waitFor("the editor to close", async () => (await d.findElements(By.css("dialog.editor"))).length === 0);

    await (await one(d, '[aria-label="Добавить задачу в «К выполнению»"]')).click();
    await typeInto(d, 'dialog.editor input[placeholder="Название задачи"]', "Вторая");
    await (await byText(d, "dialog.editor button", "Создать")).click();
    await waitFor("two cards", async () => (await d.findElements(By.css('[data-col="0"] [data-task]'))).length === 2);

    // Drag the first card into «В работе».
    const moved = await d.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const card = [...document.querySelectorAll('[data-col="0"] [data-task]')].find((c) => c.querySelector(".cardName").textContent === "Первая");
      const lane = document.querySelector('[data-col="1"]').getBoundingClientRect();
      const r = card.getBoundingClientRect();
      const fire = (type, x, y) => card.dispatchEvent(new PointerEvent(type, { bubbles: true, clientX: x, clientY: y, button: 0, isPrimary: true, pointerId: 1, pointerType: "mouse" }));
      fire("pointerdown", r.left + 20, r.top + 10);
      fire("pointermove", r.left + 40, r.top + 30);
      requestAnimationFrame(() => {
        fire("pointermove", lane.left + 60, lane.top + 80);
        fire("pointerup", lane.left + 60, lane.top + 80);
        requestAnimationFrame(() => done([...document.querySelectorAll('[data-col="1"] .cardName')].map((n) => n.textContent)));
      });`);
    assert.deepEqual(moved, ["Первая"]);

    // Filter by checklists and save the view.
    await (await byText(d, ".row.top button", "Фильтр")).click();
    await one(d, "dialog.queryDialog");
    await pick(d, "Чек-лист", "Есть пункты");
    await (await byText(d, "dialog.queryDialog button", "Применить")).click();
    await byText(d, ".conditions button", "Чек-лист · Есть пункты");
    await (await byText(d, ".row.top button", "Вид")).click();
    await (await byText(d, ".contextMenu button", "Сохранить представление")).click();
    await typeInto(d, "dialog.queryDialog input", "С пунктами");
    await (await byText(d, "dialog.queryDialog button", "Сохранить")).click();
    await byText(d, ".conditions .viewName", "С пунктами");

    // Written to the store before the restart.
    assert.equal(await d.executeScript(`return document.querySelector(".notice.saveError")?.textContent ?? ""`), "");
    await waitFor(
      "the saved workspace",
      async () => {
        const ws = await stored(d);
        const b = ws?.boards?.find((x) => x.name === BOARD);
        return (
          b &&
          b.items.length === 2 &&
          ws.design.views?.some((v) => v.name === "С пунктами") &&
          b.items.find((t) => t.name === "Первая")?.col === 1
        );
      },
      15000,
    );
  });

  it("finds everything again after a restart", async () => {
    await s.close();
    s = await session(home);
    const d = s.driver;
    await shellReady(d);
    await (await byText(d, "aside .boardRow .clip", BOARD)).click();
    await waitFor(
      "the board",
      async () => (await d.executeScript(`return document.querySelector(".row.top h1")?.textContent`)) === BOARD,
    );
    const lanes = await d.executeScript(
      `return [...document.querySelectorAll("section.lane")].map((l) => [l.querySelector(".laneName").textContent, [...l.querySelectorAll(".cardName")].map((n) => n.textContent)])`,
    );
    assert.deepEqual(lanes, [
      ["К выполнению", ["Вторая"]],
      ["В работе", ["Первая"]],
      ["Готово", []],
      ["Проверка", []],
    ]);

    const card = await byText(d, '[data-col="1"] .cardName', "Первая");
    await d.executeScript(
      `arguments[0].closest("button").dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 0 }))`,
      card,
    );
    await one(d, "dialog.editor");
    const steps = await d.executeScript(
      `return [...document.querySelectorAll('dialog.editor [aria-label^="Пункт "]')].map((i) => i.value)`,
    );
    assert.deepEqual(steps, ["Шаг один"]);
    const reminder = await d.executeScript(
      `return [...document.querySelectorAll("dialog.editor label.field")].find((l) => l.querySelector("span").textContent === "Напомнить")?.querySelector("select").value`,
    );
    assert.equal(reminder, "15");
    await (await byText(d, "dialog.editor [role=tab]", "Комментарии 1")).click();
    await byText(d, "dialog.editor .comment p", "Проверить к пятнице");
    await (await byText(d, "dialog.editor [role=tab]", "Вложения 1")).click();
    await byText(d, "dialog.editor .fileRow .fill", "заметка.txt");
    await (await byText(d, "dialog.editor button", "Отмена")).click();

    await (await byText(d, "aside .viewRow .clip", "С пунктами")).click();
    await byText(d, ".conditions button", "Чек-лист · Есть пункты");
    const shown = await d.executeScript(`return [...document.querySelectorAll(".cardName")].map((n) => n.textContent)`);
    assert.deepEqual(shown, ["Первая"]);
  });

  it("stores a picture pasted into a task from the clipboard", async () => {
    const d = s.driver;
    const picture = noisyPng();
    const path = join(home.root, "снимок.png");
    writeFileSync(path, picture);
    await (await byText(d, ".conditions .clearFilters", "Сбросить")).click();
    const card = await byText(d, '[data-col="0"] .cardName', "Вторая");
    await d.executeScript(
      `arguments[0].closest("button").dispatchEvent(new MouseEvent("click", { bubbles: true, detail: 0 }))`,
      card,
    );
    await one(d, "dialog.editor");
    await (await byText(d, "dialog.editor [role=tab]", "Вложения 0")).click();
    // The paste event of the web view carries no files: the page asks the native clipboard.
    const owner = spawn(xwin, ["clip", path], { env: home.env, stdio: ["ignore", "pipe", "ignore"] });
    let said = "";
    owner.stdout.on("data", (data) => (said += data));
    try {
      await waitFor("the clipboard owner", () => said.includes("ready"));
      await d.executeScript(
        `document.querySelector("dialog.editor").dispatchEvent(new ClipboardEvent("paste", { bubbles: true, cancelable: true }));`,
      );
      await byText(d, "dialog.editor .fileRow .fill", "снимок.png");
    } finally {
      await stop(owner);
    }
    await (await byText(d, "dialog.editor button", "Сохранить")).click();
    await waitFor("the editor to close", async () => (await d.findElements(By.css("dialog.editor"))).length === 0);
    const file = await waitFor(
      "the stored picture",
      async () => {
        const ws = await stored(d);
        const task = ws?.boards?.find((x) => x.name === BOARD)?.items.find((t) => t.name === "Вторая");
        return task?.details?.files?.find((f) => f.name === "снимок.png") ?? false;
      },
      15000,
    );
    assert.equal(file.size, picture.length);
    assert.equal(file.mime, "image/png");
    const content = await d.executeAsyncScript(
      `
      const done = arguments[arguments.length - 1];
      fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ request: { type: "attachment", id: arguments[0] } }) })
        .then((r) => r.json()).then(done, (e) => done({ thrown: String(e) }));`,
      file.id,
    );
    assert.ok(Buffer.from(content, "base64").equals(picture), "the stored bytes are the picture's");
  });
});
