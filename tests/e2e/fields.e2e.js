// A due day and time typed into the task editor as a user types them, digits in one go, reach the
// store as the day and the time; an empty due field shows nothing but its hint.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { makeHome, session, waitFor } from "./lib.js";

const one = (driver, selector) => waitFor(selector, async () => (await driver.findElements(By.css(selector)))[0] ?? false);
const byText = (driver, selector, text) =>
  waitFor(`${selector} «${text}»`, async () =>
    (await driver.executeScript(
      `return [...document.querySelectorAll(arguments[0])].find((el) => el.textContent.trim() === arguments[1]) ?? null`,
      selector,
      text,
    )) ?? false);

const stored = (driver) =>
  driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ request: { type: "load" } }) }).then((r) => r.json()).then(done, (e) => done({ thrown: String(e) }));`);

describe("typed dates and times", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    s = await session(home);
    await waitFor("the main window", () => s.driver.executeScript(`return !!document.querySelector("#mk .shell aside")`), 30000);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("stores 31122026 and 0829 as the due day and time", async () => {
    const d = s.driver;
    await (await byText(d, "#mk .areaSwitch button", "Канбан")).click();
    await (await one(d, "#mk aside .boardRow:not(.viewRow) button.fill")).click();
    await (await one(d, '[aria-label^="Добавить задачу в «"]')).click();
    const name = await one(d, 'dialog.editor input[placeholder="Название задачи"]');
    await name.sendKeys("Срок набран цифрами");
    const due = await one(d, 'dialog.editor input[aria-label="Срок"]');
    assert.equal(await due.getAttribute("value"), "");
    assert.equal(await due.getAttribute("placeholder"), "ДД.ММ.ГГГГ");
    await due.clear();
    await due.sendKeys("31122026");
    const time = await one(d, 'dialog.editor input[aria-label="Время"]');
    await time.sendKeys("0829");
    await (await byText(d, "dialog.editor button", "Создать")).click();
    await waitFor("the editor to close", async () => (await d.findElements(By.css("dialog.editor"))).length === 0);
    const task = await waitFor("the stored task", async () => {
      const ws = await stored(d);
      return ws?.boards?.flatMap((b) => b.items).find((t) => t.name === "Срок набран цифрами") ?? false;
    }, 15000);
    assert.equal(task.due, "2026-12-31");
    assert.equal(task.details?.time, "08:29");
  });
});
