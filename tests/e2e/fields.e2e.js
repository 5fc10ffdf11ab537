// A due day and time typed into the task editor as a user types them, digits in one go, reach the
// store as the day and the time; an empty due field shows nothing but its hint. A day that does not
// exist is refused at its field in the task editor, the finance editor and the counter dialog, and
// nothing is saved until it is mended.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { makeHome, session, stored, waitFor } from "./lib.js";

const one = (driver, selector) =>
  waitFor(selector, async () => (await driver.findElements(By.css(selector)))[0] ?? false);
const byText = (driver, selector, text) =>
  waitFor(
    `${selector} «${text}»`,
    async () =>
      (await driver.executeScript(
        `return [...document.querySelectorAll(arguments[0])].find((el) => el.textContent.trim() === arguments[1]) ?? null`,
        selector,
        text,
      )) ?? false,
  );
const NO_DAY = "Такой даты не существует. Проверьте число и месяц.";

// Types over whatever the field holds, as a user does: the text selected, then the keys.
async function retype(field, text) {
  await field.getDriver().executeScript("arguments[0].focus(); arguments[0].select();", field);
  await field.sendKeys(text);
}

// The reason shown beside a date field, or "".
const told = (driver, field) =>
  driver.executeScript(
    `const next = arguments[0].closest(".dateField").nextElementSibling;
   return next?.classList.contains("fieldProblem") ? next.textContent : "";`,
    field,
  );

// Saving with the refused day keeps the dialog open with the field focused and its reason shown.
async function refused(driver, dialog, field, save) {
  await retype(field, "31.02.2026");
  assert.equal(await told(driver, field), NO_DAY);
  assert.equal(await field.getAttribute("aria-invalid"), "true");
  await (await byText(driver, `${dialog} button`, save)).click();
  assert.ok(await driver.executeScript(`return !!document.querySelector(arguments[0] + "[open]")`, dialog));
  assert.ok(await driver.executeScript(`return document.activeElement === arguments[0]`, field));
  assert.equal(await field.getAttribute("value"), "31.02.2026");
  assert.equal(await told(driver, field), NO_DAY);
}

async function personal(driver, name) {
  await (await byText(driver, ".areaSwitch button", "Личное")).click();
  await (
    await waitFor(
      `the section ${name}`,
      async () =>
        (await driver.executeScript(
          `return [...document.querySelectorAll(".personalNav .navitem")].find((el) => el.textContent.trim().startsWith(arguments[0])) ?? null`,
          name,
        )) ?? false,
    )
  ).click();
}

const closed = (driver, dialog) =>
  waitFor(`${dialog} to close`, async () => (await driver.findElements(By.css(`${dialog}[open]`))).length === 0, 15000);

describe("typed dates and times", () => {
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
    const task = await waitFor(
      "the stored task",
      async () => {
        const ws = await stored(d);
        return ws?.boards?.flatMap((b) => b.items).find((t) => t.name === "Срок набран цифрами") ?? false;
      },
      15000,
    );
    assert.equal(task.due, "2026-12-31");
    assert.equal(task.details?.time, "08:29");
  });

  it("refuses 31.02.2026 as a task's due day and saves the task once it is mended", async () => {
    const d = s.driver;
    await (await one(d, '[aria-label^="Добавить задачу в «"]')).click();
    await (await one(d, 'dialog.editor input[placeholder="Название задачи"]')).sendKeys("Срок без такого дня");
    const due = await one(d, 'dialog.editor input[aria-label="Срок"]');
    await refused(d, "dialog.editor", due, "Создать");
    assert.equal(
      await d.executeScript(`return document.querySelector("dialog.editor .editorFoot [role=alert]").textContent`),
      NO_DAY,
    );
    await retype(due, "28022026");
    assert.equal(await told(d, due), "");
    await (await byText(d, "dialog.editor button", "Создать")).click();
    await closed(d, "dialog.editor");
    const tasks = await waitFor(
      "the stored task",
      async () => {
        const found =
          (await stored(d))?.boards?.flatMap((b) => b.items).filter((t) => t.name === "Срок без такого дня") ?? [];
        return found.length ? found : false;
      },
      15000,
    );
    assert.deepEqual(
      tasks.map((t) => t.due),
      ["2026-02-28"],
    );
  });

  it("refuses 31.02.2026 as a finance entry's day and saves the entry once it is mended", async () => {
    const d = s.driver;
    await personal(d, "Финансы");
    await (await byText(d, ".financeView button", "Добавить операцию")).click();
    await (await one(d, 'dialog.moneyDialog input[name="amount"]')).sendKeys("120");
    const day = await one(d, 'dialog.moneyDialog input[aria-label="Дата"]');
    await refused(d, "dialog.moneyDialog", day, "Сохранить");
    assert.deepEqual((await stored(d)).personal.finance?.entries ?? [], []);
    await retype(day, "28.02.2026");
    await (await byText(d, "dialog.moneyDialog button", "Сохранить")).click();
    await closed(d, "dialog.moneyDialog");
    const entries = await waitFor(
      "the stored entry",
      async () =>
        (await stored(d)).personal.finance?.entries?.length ? (await stored(d)).personal.finance.entries : false,
      15000,
    );
    assert.deepEqual(
      entries.map((e) => [e.day, e.amount]),
      [["2026-02-28", 12000]],
    );
  });

  it("refuses 31022026 as a counter's day and saves the counter once it is mended", async () => {
    const d = s.driver;
    await personal(d, "Счётчики");
    await (await byText(d, ".countersPage button", "Новый счётчик")).click();
    await (await one(d, "dialog.counterDialog [name=name]")).sendKeys("Без такого дня");
    const day = await one(d, "dialog.counterDialog input[name=day]");
    await refused(d, "dialog.counterDialog", day, "Создать");
    // An empty time field shows its hint, not a value.
    const time = await one(d, "dialog.counterDialog input[name=time]");
    assert.deepEqual([await time.getAttribute("value"), await time.getAttribute("placeholder")], ["", "ЧЧ:ММ"]);
    assert.deepEqual((await stored(d)).personal.counters ?? [], []);
    await retype(day, "28022027");
    await (await byText(d, "dialog.counterDialog button", "Создать")).click();
    await closed(d, "dialog.counterDialog");
    const counters = await waitFor(
      "the stored counter",
      async () => ((await stored(d)).personal.counters?.length ? (await stored(d)).personal.counters : false),
      15000,
    );
    assert.deepEqual(
      counters.map((c) => [c.name, c.day]),
      [["Без такого дня", "2027-02-28"]],
    );
  });
});
