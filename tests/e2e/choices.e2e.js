// What a new user meets with the mouse: a filter of a search text alone shows itself like any
// other condition, a chosen option of a dialog (a counter's mode, a habit day's mark) looks
// chosen as well as saying so, and a refused save says why in Russian and goes once mended.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { addDays } from "../../web/model/dates.js";
import { newHabit } from "../../web/model/habits.js";
import { makeHome, waitFor } from "./lib.js";
import { open, seed } from "./focusKit.js";
import { byText, one, personal } from "./pagekit.js";

// The look of a button: what a user tells a chosen option by.
const look = (driver, button) =>
  driver.executeScript(
    `const s = getComputedStyle(arguments[0]);
     return { pressed: arguments[0].getAttribute("aria-pressed"), face: [s.backgroundColor, s.color, s.borderColor].join(" ") };`,
    button,
  );

async function chosenLooksChosen(driver, dialog, labels, choose) {
  for (const label of labels) {
    const button = await byText(driver, `${dialog} button`, label);
    if (choose) await button.click();
    const [a, b] = await Promise.all(
      labels.map(async (l) => look(driver, await byText(driver, `${dialog} button`, l))),
    );
    const [mine, other] = label === labels[0] ? [a, b] : [b, a];
    assert.equal(mine.pressed, "true", label);
    assert.equal(other.pressed, "false", label);
    assert.notEqual(mine.face, other.face, `${label} looks like the option not chosen`);
    if (!choose) return;
  }
}

describe("choices a user can see", () => {
  let home;
  let s;
  let word;
  before(async () => {
    home = makeHome();
    seed(home, (ws) => {
      ws.personal.habits = [newHabit(addDays(-7), "check", "Зарядка")];
      word = ws.boards
        .find((b) => !b.bin)
        .items.find((t) => !t.bin)
        .name.split(" ")[0];
    });
    s = await open(home);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("shows a filter of a search text alone: its chip, «Сбросить» and the count in the header", async () => {
    const d = s.driver;
    const filterButton = () =>
      d.executeScript(
        `return [...document.querySelectorAll(".tools button")].find((b) => b.textContent.startsWith("Фильтр")) ?? null`,
      );
    await (await byText(d, "#mk .areaSwitch button", "Канбан")).click();
    await (await one(d, "#mk aside .boardRow:not(.viewRow) button.fill")).click();
    await (await waitFor("the filter button", filterButton)).click();
    const field = await one(d, 'dialog[open] input[placeholder="Слова из карточки, доски или колонки"]');
    await field.sendKeys(word);
    await (await byText(d, "dialog[open] button", "Применить")).click();
    await waitFor("the conditions row", async () => (await d.findElements(By.css(".conditions"))).length > 0);
    const chips = await d.executeScript(
      `return [...document.querySelectorAll(".conditions button")].map((b) => b.textContent.trim())`,
    );
    assert.deepEqual(chips, ["«" + word + "»", "Сбросить"]);
    assert.equal(await (await filterButton()).getText(), "Фильтр · 1");
    await (await byText(d, ".conditions button", "Сбросить")).click();
    await waitFor("the conditions row gone", async () => (await d.findElements(By.css(".conditions"))).length === 0);
    assert.equal(await (await filterButton()).getText(), "Фильтр");
  });

  it("draws the chosen mode of a new counter as chosen", async () => {
    const d = s.driver;
    await personal(d, "Счётчики");
    await (await byText(d, ".pageArea button", "Новый счётчик")).click();
    await one(d, "dialog.counterDialog[open]");
    await chosenLooksChosen(d, "dialog.counterDialog", ["С события", "До события"], true);
    await (await one(d, 'dialog.counterDialog [aria-label="Закрыть"]')).click();
    await (await byText(d, "dialog.confirmation button", "Не сохранять")).click();
    await waitFor(
      "the counter dialog gone",
      async () => (await d.findElements(By.css("dialog.counterDialog"))).length === 0,
    );
  });

  it("draws a habit day's mark as chosen when the dialog opens again", async () => {
    const d = s.driver;
    await personal(d, "Привычки");
    const edit = () => one(d, '[aria-label="Изменить отметку · Зарядка"]');
    await (await edit()).click();
    await one(d, "dialog.habitDialog[open]");
    await (await byText(d, "dialog.habitDialog button", "Выполнено")).click();
    await waitFor(
      "the mark stored and the dialog gone",
      async () => (await d.findElements(By.css("dialog.habitDialog"))).length === 0,
    );
    await (await edit()).click();
    await one(d, "dialog.habitDialog[open]");
    await chosenLooksChosen(d, "dialog.habitDialog", ["Выполнено", "Не выполнено"], false);
  });
});

describe("refusals that say why and go once mended", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    seed(home, () => {});
    s = await open(home);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  const said = (d) =>
    d.executeScript(`return [...document.querySelectorAll(".sorvikProblem")].map((n) => n.textContent)`);
  const footer = (d) =>
    d.executeScript(`return document.querySelector("dialog.editor .editorFoot [role=alert]")?.textContent ?? ""`);
  // Types over what the field holds, as a user does.
  const retype = async (d, field, text) => {
    await d.executeScript("arguments[0].focus(); arguments[0].select();", field);
    await field.sendKeys(text);
  };

  it("in the task editor: a wrong day goes with «Сегодня», an interval of 0 is refused at once", async () => {
    const d = s.driver;
    await (await byText(d, "#mk .areaSwitch button", "Канбан")).click();
    await (await one(d, "#mk aside .boardRow:not(.viewRow) button.fill")).click();
    await (await one(d, '[aria-label^="Добавить задачу в «"]')).click();
    await (await one(d, 'dialog.editor input[placeholder="Название задачи"]')).sendKeys("Срок с ошибкой");
    await retype(d, await one(d, 'dialog.editor input[aria-label="Срок"]'), "31022026");
    await (await byText(d, "dialog.editor button", "Создать")).click();
    assert.equal(await footer(d), "Такой даты не существует. Проверьте число и месяц.");
    await (await byText(d, "dialog.editor button", "Сегодня")).click();
    await waitFor("the footer's refusal gone", async () => (await footer(d)) === "");
    await (await byText(d, "dialog.editor button", "Напоминание и повтор")).click();
    const repeat = await d.executeScript(
      `return [...document.querySelectorAll("dialog.editor label")].find((l) => l.textContent.startsWith("Повторять"))?.querySelector("select")`,
    );
    await repeat.click();
    await (await repeat.findElement(By.css('option[value="day"]'))).click();
    const interval = await one(d, "dialog.editor input[type=number][max='365']");
    await retype(d, interval, "0");
    // The date fields keep an empty line for their own message; only a said refusal counts.
    const refusals = () =>
      d.executeScript(
        `return [...document.querySelectorAll("dialog.editor .fieldProblem")].map((n) => n.textContent).filter(Boolean)`,
      );
    assert.deepEqual(await refusals(), ["Выберите интервал от 1 до 365."]);
    await retype(d, interval, "2");
    await waitFor("the interval's refusal gone", async () => (await refusals()).length === 0);
    await (await byText(d, "dialog.editor button", "Создать")).click();
    await waitFor("the editor closed", async () => (await d.findElements(By.css("dialog.editor"))).length === 0);
  });

  it("a board name of blanks and a rule without a name are refused at the field, in Russian", async () => {
    const d = s.driver;
    await (await byText(d, "aside button", "Новая доска")).click();
    const name = await one(d, "dialog[open] input[name=name]");
    await name.sendKeys("   ");
    await (await byText(d, "dialog[open] button", "Создать")).click();
    assert.deepEqual(await said(d), ["Заполните это поле."]);
    assert.ok(await d.executeScript(`return document.activeElement === arguments[0]`, name));
    await name.sendKeys("Дом");
    assert.deepEqual(await said(d), []);
    await (await byText(d, "dialog[open] button", "Отмена")).click();

    await (await byText(d, "aside button", "Автоматизация")).click();
    await (await byText(d, "dialog[open] button", "Новое правило")).click();
    await waitFor(
      "the rule's dialog",
      async () =>
        (await d.executeScript(`return document.querySelector("dialog[open] h2")?.textContent`)) === "Новое правило",
    );
    await (await byText(d, "dialog[open] button", "Сохранить")).click();
    assert.deepEqual(await said(d), ["Заполните это поле."]);
    assert.equal(
      await d.executeScript(`return document.querySelector("dialog[open] h2")?.textContent`),
      "Новое правило",
    );
  });
});
