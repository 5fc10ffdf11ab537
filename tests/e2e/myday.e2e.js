// My day in the real program: a meeting of a feed from the local TLS server that stands in for the
// calendar services is on the day's schedule and opens the meeting dialog; blocks are dragged by
// their title rows on the page itself, into an emptied column and above another block, and the
// arrangement is back after a restart.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { makeHome, run, session, startFeedServer, stop, stored, waitFor, windowInfo, xwin } from "./lib.js";
import { SET, click, one, personal } from "./pagekit.js";
import { readableFaults } from "./readable.js";

const FEED = "https://calendar.google.com/calendar/ical/today/basic.ics";
const SIDE = ["schedule", "timer", "habits", "counters", "quick", "finance", "review"];

const columnOf = (driver, side) =>
  driver.executeScript(
    `return [...document.querySelectorAll(".dayColumn." + arguments[0] + " .dayBlock")].map((b) => b.dataset.dayBlock)`,
    side,
  );
const gone = (driver, selector) =>
  waitFor(
    `${selector} to close`,
    async () => !(await driver.executeScript(`return !!document.querySelector(arguments[0])`, selector)),
    20000,
  );

// Drags a block by its title row as the engine would: the drag starts on the title row, passes
// over the column at the pointer's height (the top of the block `above`, else below the column's
// last block) and drops there. The script returns what the page showed while dragging.
const dragBlock = (driver, block, side, above) =>
  driver.executeAsyncScript(
    `const [block, side, above, done] = arguments;
     const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
     // A busy engine may take several frames to render what an event changed.
     const until = async (test) => {
       for (let i = 0; i < 300 && !test(); i += 1) await frame();
       return test();
     };
     const data = new DataTransfer();
     const fire = (el, type, y) => el.dispatchEvent(new DragEvent(type, { bubbles: true, cancelable: true, clientY: y, dataTransfer: data }));
     (async () => {
       const head = document.querySelector('.dayBlock[data-day-block="' + block + '"] .blockHead');
       fire(head, "dragstart", 0);
       await until(() => document.querySelector(".dayColumn." + side));
       const column = document.querySelector(".dayColumn." + side);
       const target = above ? column.querySelector('[data-day-block="' + above + '"]') : null;
       const rect = (target ?? column).getBoundingClientRect();
       const y = target ? rect.top + 1 : rect.bottom - 1;
       fire(column, "dragover", y);
       await until(() => column.classList.contains("activeColumn"));
       await frame();
       const seen = { empty: column.querySelector(".emptyColumn")?.textContent ?? "", active: column.classList.contains("activeColumn"),
         single: document.querySelector(".dayGrid").classList.contains("singleDay") };
       fire(column, "drop", y);
       fire(head, "dragend", y);
       await frame();
       return seen;
     })().then(done, (e) => done({ error: String(e) }));`,
    block,
    side,
    above ?? "",
  );

describe("my day's schedule and blocks in the real program", () => {
  let home;
  let server;
  let s;
  before(async () => {
    home = makeHome();
    server = await startFeedServer(home.root);
    Object.assign(home.env, { SORVIK_TEST_CONNECT_TO: "::127.0.0.1:" + server.port, SORVIK_TEST_CA_FILE: server.ca });
    s = await session(home);
    await waitFor(
      "the main window",
      () => s.driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
      30000,
    );
  });
  after(async () => {
    await s?.close();
    if (server) await stop(server.child);
    home?.remove();
  });

  it("a feed's meeting is on the day's schedule and opens the meeting dialog", async () => {
    const d = s.driver;
    await click(d, "aside .navitem", "Календарь");
    await click(d, ".calendarTools .feedButton");
    await click(d, "dialog.feedsDialog button", "Подключить календарь");
    await d.executeScript(
      `${SET}
       set(document.querySelector("dialog.feedsDialog .feedSecret"), arguments[0]);
       set(document.querySelector("dialog.feedsDialog input[placeholder='Например, Рабочие встречи']"), "Семья");`,
      FEED,
    );
    await click(d, "dialog.feedsDialog button", "Подключить");
    await waitFor(
      "the feed row",
      () =>
        d.executeScript(`return document.querySelector("dialog.feedsDialog .feedRow")?.textContent.includes("Семья")`),
      20000,
    );
    await click(d, "dialog.feedsDialog button[aria-label='Закрыть']");
    await gone(d, "dialog.feedsDialog");

    await personal(d, "Мой день");
    const items = await waitFor(
      "the meetings on the schedule",
      async () => {
        const rows = await d.executeScript(
          `return [...document.querySelectorAll(".day-schedule .scheduleItem")].map((b) => [...b.children].map((c) => c.textContent))`,
        );
        return rows.some((r) => r[1] === "Созвон с командой") ? rows : false;
      },
      30000,
    );
    const meetings = items.filter((r) => r[2] === "Семья");
    assert.deepEqual(meetings, [
      ["Весь день", "Выпуск 1", "Семья"],
      ["Весь день", "Планёрка дня", "Семья"],
      ["00:00", "Созвон с командой", "Семья"],
    ]);
    await d.executeScript(
      `[...document.querySelectorAll(".day-schedule .scheduleItem")].find((b) => b.textContent.includes("Созвон с командой")).click()`,
    );
    const dialog = await one(d, "dialog.dayDialog");
    const texts = await d.executeScript(
      `return [...arguments[0].querySelectorAll("h2, h3, p")].map((p) => p.textContent)`,
      dialog,
    );
    assert.equal(texts[0], "Встреча");
    assert.equal(texts[1], "Созвон с командой");
    assert.match(texts[2], / · 00:00 – 00:30$/);
    assert.ok(texts.includes("https://teams.microsoft.com/l/meetup-join/19%3ameeting_test"), texts.join(" | "));
    assert.ok(texts.includes("Повестка: итоги недели"), texts.join(" | "));
    assert.equal(texts.at(-1), "Семья · Только чтение");
    assert.deepEqual(await readableFaults(d, "dialog.dayDialog"), []);
    await click(d, "dialog.dayDialog button[aria-label='Закрыть']");
    await gone(d, "dialog.dayDialog");
  });

  it("blocks are dragged by their title rows on the page and kept", async () => {
    const d = s.driver;
    await personal(d, "Мой день");
    await one(d, ".dayColumn.main");
    // The main column emptied in the layout editor: it is gone until a block is dragged.
    await click(d, "[aria-label='Настроить блоки']");
    for (const name of ["План дня", "Главное", "Предложения"])
      await click(d, `dialog.layoutEditor [aria-label='Скрыть · ${name}']`);
    await click(d, "dialog.layoutEditor button", "Применить");
    await gone(d, "dialog.layoutEditor");
    await waitFor("one column", () =>
      d.executeScript(
        `return !document.querySelector(".dayColumn.main") && !!document.querySelector(".dayGrid.singleDay")`,
      ),
    );

    const first = await dragBlock(d, "review", "main");
    assert.deepEqual(first, { empty: "Перетащите блок сюда", active: true, single: false });
    await waitFor("the review in the main column", async () => (await columnOf(d, "main")).join() === "review");
    const second = await dragBlock(d, "schedule", "main", "review");
    assert.deepEqual(second, { empty: "", active: true, single: false });
    await waitFor(
      "the schedule above the review",
      async () => (await columnOf(d, "main")).join() === "schedule,review",
    );
    assert.deepEqual(await columnOf(d, "side"), SIDE.slice(1, -1));
    await waitFor(
      "no drag marks left",
      async () =>
        !(await d.executeScript(`return !!document.querySelector(".emptyColumn, .movingDayBlock, .activeColumn")`)),
      10000,
    );
    await waitFor(
      "the saved layout",
      async () => {
        const loaded = await stored(d);
        const layout = (loaded.workspace ?? loaded).personal?.layout;
        return layout?.left.join() === "schedule,review" || false;
      },
      20000,
    );

    await s.close();
    s = await session(home);
    const again = s.driver;
    await waitFor(
      "the main window",
      () => again.executeScript(`return !!document.querySelector("#mk .shell aside")`),
      30000,
    );
    await personal(again, "Мой день");
    await one(again, ".dayColumn.main .dayBlock");
    assert.deepEqual(await columnOf(again, "main"), ["schedule", "review"]);
    assert.deepEqual(await columnOf(again, "side"), SIDE.slice(1, -1));
  });
});

describe("my day's task picker and blocks with the real mouse", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    s = await session(home);
    await waitFor(
      "the main window",
      () => s.driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
      30000,
    );
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  const rows = (d) =>
    d.executeScript(
      `return [...document.querySelectorAll("dialog.taskPicker[open] .pickerRow strong")].map((r) => r.textContent)`,
    );
  const planned = async (d) => Object.values((await stored(d)).personal.days ?? {}).flat().length;

  for (const [width, height] of [
    [1240, 820],
    [1920, 1080],
  ])
    it(`a found task is clicked with the mouse at ${width}×${height}`, async () => {
      const d = s.driver;
      await d.manage().window().setRect({ width, height });
      await personal(d, "Мой день");
      const before = await planned(d);
      await d.executeScript(
        `[...document.querySelectorAll(".day-plan button.link")].find((b) => /^(Выбрать первую задачу|Добавить из досок)$/.test(b.textContent.trim())).click()`,
      );
      await one(d, "dialog.taskPicker[open] .pickerRow");
      const name = (await rows(d))[0];
      const search = await d.findElement(By.css("dialog.taskPicker[open] input[type=search]"));
      // Nothing found first, then part of the name: the list grows back from no rows.
      await search.sendKeys("щщщщ");
      await waitFor("no rows", async () => (await rows(d)).length === 0);
      await search.clear();
      await search.sendKeys(name.slice(0, Math.min(6, name.length)));
      await waitFor("the found task", async () => (await rows(d)).includes(name));
      assert.deepEqual(await readableFaults(d, "dialog.taskPicker"), []);
      const row = await d.findElement(
        By.xpath(`//dialog[@open]//button[contains(@class,"pickerRow")][.//strong[text()=${JSON.stringify(name)}]]`),
      );
      await d.actions().move({ origin: row }).click().perform();
      await waitFor("the task taken out of the picker", async () => !(await rows(d)).includes(name));
      await waitFor("the task in the day's plan", async () => (await planned(d)) === before + 1, 15000);
      await click(d, "dialog.taskPicker button", "Готово");
      await gone(d, "dialog.taskPicker");
      assert.ok((await d.executeScript(`return document.querySelector(".day-plan").textContent`)).includes(name));
    });
  it("lands in the middle of the other column and leaves no text selected", async () => {
    const d = s.driver;
    await personal(d, "Мой день");
    await one(d, ".dayColumn.side .dayBlock");
    const main = await columnOf(d, "main");
    const side = await columnOf(d, "side");
    // From the first block's title to the middle of the other column's second block: ten moves in
    // half a second, pressed and let go through the X server as a mouse does.
    const [hx, hy, tx, ty] = await d.executeScript(
      `const h = document.querySelector(".dayColumn.main .dayBlock .blockHead h3").getBoundingClientRect();
       const t = document.querySelector(".dayColumn.side .dayBlock:nth-child(2)").getBoundingClientRect();
       return [h.x + 10, h.y + h.height / 2, t.x + t.width / 2, t.y + t.height / 2];`,
    );
    const win = await windowInfo("Sorvik");
    const at = (x, y) => [String(Math.round(win.x + x)), String(Math.round(win.y + y))];
    const moved = await run(xwin, ["drag", ...at(hx, hy), ...at(tx, ty), "10", "500"], home.env, 10000);
    assert.equal(moved.code, 0, moved.stderr);
    await waitFor("the block in the other column", async () => (await columnOf(d, "side")).includes(main[0]), 10000);
    assert.deepEqual(await columnOf(d, "main"), main.slice(1));
    assert.deepEqual(
      (await columnOf(d, "side")).filter((id) => id !== main[0]),
      side,
    );
    assert.equal(await d.executeScript(`return String(getSelection())`), "");
    await waitFor(
      "no drag marks left",
      async () =>
        !(await d.executeScript(`return !!document.querySelector(".emptyColumn, .movingDayBlock, .activeColumn")`)),
      10000,
    );
  });
});
