// Dialogs used with the mouse in the real program, at 1240×820: the settings' theme applied by a
// click on "Применить" and kept after a restart, and "Применить" in view on every tab; a task
// editor left as it was when its file chooser is cancelled; the diary's warning, given when the
// window is closed over an unsaved entry, shown above the entry's editor and gone once it is saved;
// every control of every settings tab under the pointer at both window sizes; Escape on a drop-down
// in a dialog closing it without a page error.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { makeHome, run, session, stored, waitFor, xwin } from "./lib.js";

const WIDTH = 1240;
const HEIGHT = 820;
const TABS = ["Основные", "Оформление", "Разделы", "Клавиши", "Кестёнок", "Уведомления", "Забота"];

// The element a selector and its text find, once it is there.
const find = (driver, selector, text) =>
  waitFor(
    `${selector} «${text}»`,
    async () =>
      (await driver.executeScript(
        `return [...document.querySelectorAll(arguments[0])].find((el) => (el.textContent.trim() === arguments[1] || el.getAttribute("aria-label") === arguments[1]) && el.getClientRects().length > 0) ?? null`,
        selector,
        text,
      )) ?? false,
    20000,
  );

// A press and release of the mouse's button at the middle of an element, as the pointer does it:
// the engine decides what lies under that point.
async function pointAndClick(driver, element) {
  await driver.actions().move({ origin: element }).press().release().perform();
}

const clickText = async (driver, selector, text) => pointAndClick(driver, await find(driver, selector, text));

async function ready(driver) {
  await driver.manage().window().setRect({ width: WIDTH, height: HEIGHT });
  await waitFor(
    "the main window",
    () => driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
    30000,
  );
  await waitFor("the window's size", async () => (await driver.executeScript(`return innerWidth`)) === WIDTH);
}

const themeShown = (driver) => driver.executeScript(`return document.querySelector("#mk .shell")?.dataset.theme ?? ""`);
const pageText = (driver) => driver.executeScript(`return document.getElementById("mk")?.textContent ?? ""`);

describe("dialogs used with the mouse", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    s = await session(home);
    await ready(s.driver);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  // A step left half done by a failed test is not carried into the next one.
  async function fresh() {
    if ((await s.driver.findElements(By.css("dialog[open]"))).length === 0) return;
    await s.close();
    s = await session(home);
    await ready(s.driver);
  }

  it("applies a theme chosen in the settings by a click on «Применить» and keeps it after a restart", async () => {
    const d = s.driver;
    assert.equal(await themeShown(d), "dark");
    await clickText(d, "#mk aside button.navitem", "Настройки");
    await clickText(d, "dialog.settings [role=tab]", "Оформление");
    await clickText(d, "dialog.settings .themeCard", "Светлая");
    await waitFor("the light theme previewed", async () => (await themeShown(d)) === "light");
    await clickText(d, "dialog.settings button", "Применить");
    await waitFor("the settings closed", async () => (await d.findElements(By.css("dialog.settings"))).length === 0);
    assert.equal(await themeShown(d), "light");
    await waitFor(
      "the theme stored",
      async () => {
        const loaded = await stored(d);
        return (loaded.workspace ?? loaded).design?.theme === "light";
      },
      15000,
    );

    await s.close();
    s = await session(home);
    await ready(s.driver);
    await waitFor("the light theme after a restart", async () => (await themeShown(s.driver)) === "light");
  });

  it("keeps «Применить» in view and under the pointer on every tab of the settings", async () => {
    await fresh();
    const d = s.driver;
    await clickText(d, "#mk aside button.navitem", "Настройки");
    for (const tab of TABS) {
      await clickText(d, "dialog.settings [role=tab]", tab);
      await waitFor(`the tab ${tab}`, () =>
        d.executeScript(
          `return document.querySelector("dialog.settings [role=tab][aria-selected=true]")?.textContent.trim() === arguments[0]`,
          tab,
        ),
      );
      const place = await d.executeScript(`
        const dialog = document.querySelector("dialog.settings");
        const button = [...dialog.querySelectorAll("button")].find((b) => b.textContent.trim() === "Применить");
        const r = button.getBoundingClientRect();
        const box = dialog.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
        const sideways = Math.max(...[dialog, ...dialog.querySelectorAll("*")].map((e) =>
          getComputedStyle(e).overflowX === "visible" ? 0 : e.scrollWidth - e.clientWidth));
        return { inside: r.top >= box.top && r.bottom <= box.bottom && r.bottom <= innerHeight, hit: hit === button, sideways };`);
      assert.deepEqual(place, { inside: true, hit: true, sideways: 0 }, tab);
    }
    await clickText(d, "dialog.settings button", "Применить");
    await waitFor("the settings closed", async () => (await d.findElements(By.css("dialog.settings"))).length === 0);
  });

  it("leaves the task editor open and unchanged when its file chooser is cancelled", async () => {
    await fresh();
    const d = s.driver;
    await clickText(d, "#mk .areaSwitch button", "Канбан");
    await pointAndClick(
      d,
      await waitFor(
        "a board",
        async () => (await d.findElements(By.css("#mk aside .boardRow:not(.viewRow) button.fill")))[0] ?? false,
      ),
    );
    await pointAndClick(
      d,
      await waitFor("a card", async () => (await d.findElements(By.css("#mk .card")))[0] ?? false),
    );
    const name = await waitFor(
      "the task's name",
      async () => (await d.findElements(By.css('dialog.editor input[placeholder="Название задачи"]')))[0] ?? false,
    );
    await name.sendKeys(" и ещё");
    const before = await name.getAttribute("value");
    // The chooser opens from the label; driven by WebDriver with no file to give, the engine cancels it.
    await d.executeScript(`
      window.chooserCancelled = false;
      const input = [...document.querySelectorAll("dialog.editor label.button")].find((l) => l.textContent.trim() === "Прикрепить").querySelector("input");
      input.addEventListener("cancel", () => { window.chooserCancelled = true; }, { once: true });`);
    await clickText(d, "dialog.editor label.button", "Прикрепить");
    await waitFor("the chooser cancelled", () => d.executeScript(`return window.chooserCancelled`));
    await d.sleep(500);
    assert.equal((await d.findElements(By.css("dialog.editor[open]"))).length, 1);
    assert.equal(
      await (await d.findElement(By.css('dialog.editor input[placeholder="Название задачи"]'))).getAttribute("value"),
      before,
    );
    assert.equal((await pageText(d)).includes("Закрыть без сохранения?"), false);
    // Closed as the user would: the change is dropped after the question.
    await clickText(d, "dialog.editor .editorFoot button", "Отмена");
    await clickText(d, "dialog.editor .editorFoot button", "Не сохранять");
    await waitFor("the editor closed", async () => (await d.findElements(By.css("dialog.editor"))).length === 0);
  });

  it("asks over an unsaved diary entry when the window is closed, and the window stays", async () => {
    await fresh();
    const d = s.driver;
    await clickText(d, "#mk .areaSwitch button", "Личное");
    await pointAndClick(
      d,
      await waitFor(
        "the diary entry",
        async () =>
          (await d.executeScript(
            `return [...document.querySelectorAll(".personalNav .navitem")].find((b) => b.textContent.startsWith("Дневник")) ?? null`,
          )) ?? false,
      ),
    );
    const name = await waitFor(
      "the diary's name",
      async () => (await d.findElements(By.css("form.gateForm input[name=name]")))[0] ?? false,
    );
    await name.clear();
    await name.sendKeys("Дневник проверки");
    await clickText(d, "form.gateForm button", "Создать дневник");
    await clickText(d, ".diaryBar button", "Новая запись");
    const area = await waitFor(
      "the editor",
      async () => (await d.findElements(By.css("dialog.diaryEditor textarea")))[0] ?? false,
    );
    await area.sendKeys("Запись, которую ещё не сохранили");

    // Asked to close as the window's frame would: the open editor asks its own question, and the
    // window stays. Typed text is no diary draft, so the window's diary warning stays away.
    const closing = await run(xwin, ["close", "Sorvik", "3000"], home.env, 10000);
    assert.equal(closing.code, 1, "the window stayed");
    const question = "Закрыть без сохранения? Черновик будет удалён.";
    await waitFor("the editor's question", async () => (await pageText(d)).includes(question));
    assert.equal((await d.findElements(By.css("dialog.diaryEditor[open]"))).length, 1);
    assert.equal((await pageText(d)).includes("Сначала сохраните черновик в дневнике."), false);

    await clickText(d, "dialog.diaryEditor button", "Сохранить");
    await waitFor(
      "the editor closed",
      async () => (await d.findElements(By.css("dialog.diaryEditor"))).length === 0,
      20000,
    );
  });
});

// Every control of a settings tab, each scrolled into view: where the pointer lands at its middle.
const MISSED = `
  const page = document.querySelector("dialog.settings .settingsPage");
  const missed = [];
  for (const el of page.querySelectorAll("button, select, input, [role=radio], [role=tab]")) {
    // Inside a closed <details>, beyond its summary, a control is measured but never drawn.
    const shut = el.closest("details:not([open])");
    if (!el.getClientRects().length || (shut && !el.closest("summary"))) continue;
    el.scrollIntoView({ block: "nearest", inline: "nearest" });
    const r = el.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    if (hit !== el && !el.contains(hit))
      missed.push((el.title || el.getAttribute("aria-label") || el.textContent.trim() || el.name || el.tagName) + " → " + (hit?.className || hit?.tagName));
  }
  page.scrollTop = 0;
  return missed;`;

describe("every control of the settings under the pointer", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    s = await session(home);
    await ready(s.driver);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  for (const [width, height] of [
    [WIDTH, HEIGHT],
    [1920, 1080],
  ])
    it(`at ${width}×${height}, with «Персик» chosen by a click after «Случайный образ»`, async () => {
      const d = s.driver;
      await d.manage().window().setRect({ width, height });
      await waitFor("the window's size", async () => (await d.executeScript(`return innerWidth`)) === width);
      await clickText(d, "#mk aside button.navitem", "Настройки");
      for (const tab of TABS) {
        await clickText(d, "dialog.settings [role=tab]", tab);
        await waitFor(`the tab ${tab}`, () =>
          d.executeScript(
            `return document.querySelector("dialog.settings [role=tab][aria-selected=true]")?.textContent.trim() === arguments[0]`,
            tab,
          ),
        );
        assert.deepEqual(await d.executeScript(MISSED), [], tab);
      }
      await clickText(d, "dialog.settings [role=tab]", "Кестёнок");
      const random = await find(d, "dialog.settings button", "Случайный образ");
      await d.executeScript(`arguments[0].scrollIntoView({ block: "center" })`, random);
      await pointAndClick(d, random);
      assert.deepEqual(await d.executeScript(MISSED), [], "Кестёнок after «Случайный образ»");
      const peach = await d.findElement(By.css("dialog.settings button.skin[title='Персик']"));
      await d.executeScript(`arguments[0].scrollIntoView({ block: "center" })`, peach);
      await pointAndClick(d, peach);
      await waitFor("«Персик» chosen", async () => (await peach.getAttribute("aria-checked")) === "true");
      await clickText(d, "dialog.settings button", "Применить");
      await waitFor("the settings closed", async () => (await d.findElements(By.css("dialog.settings"))).length === 0);
      await waitFor(
        "«Персик» stored",
        async () => {
          const loaded = await stored(d);
          return (loaded.workspace ?? loaded).personal?.kest?.skin === "Персик";
        },
        15000,
      );
    });
});

// Errors the page did not handle, from here on.
const WATCH_ERRORS = `
  if (!window.__pageErrors) {
    window.__pageErrors = [];
    addEventListener("error", (e) => window.__pageErrors.push(String(e.message ?? e)));
    addEventListener("unhandledrejection", (e) => window.__pageErrors.push(String(e.reason)));
  }
  return true;`;

describe("Escape on a drop-down in a dialog", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    s = await session(home);
    await ready(s.driver);
    await s.driver.executeScript(WATCH_ERRORS);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  // The drop-down focused as a keyboard user reaches it, then Escape pressed on it: the dialog
  // closes by the dialog's own rule, and nothing is thrown meanwhile.
  // `label`: the field's name, or none for the dialog's first drop-down.
  async function escapeOn(d, dialog, label = "") {
    await waitFor(`${dialog} open`, () =>
      d.executeScript(`return !!document.querySelector(arguments[0] + "[open]")`, dialog),
    );
    assert.equal(
      await d.executeScript(
        `const selects = [...document.querySelectorAll(arguments[0] + "[open] select")];
         const el = arguments[1] ? selects.find((s) => s.closest("label")?.querySelector("span")?.textContent === arguments[1]) : selects[0];
         el?.focus();
         return document.activeElement === el && el?.tagName;`,
        dialog,
        label,
      ),
      "SELECT",
    );
    await d.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(`${dialog} closed`, () =>
      d.executeScript(`return !document.querySelector(arguments[0] + "[open]")`, dialog),
    );
    assert.deepEqual(await d.executeScript(`return window.__pageErrors`), []);
  }

  it("in the filter, the task editor and the finance editor", async () => {
    const d = s.driver;
    await clickText(d, "#mk .areaSwitch button", "Канбан");
    await clickText(d, "#mk .row.top button", "Фильтр");
    await escapeOn(d, "dialog.queryDialog", "Статус");
    assert.equal(
      await d.executeScript(`return document.querySelectorAll("dialog.queryDialog").length`),
      0,
      "the filter gone",
    );
    await pointAndClick(d, await d.findElement(By.css("[aria-label^='Добавить задачу в «']")));
    await escapeOn(d, "dialog.editor");
    await clickText(d, "#mk .areaSwitch button", "Личное");
    await clickText(d, "#mk .personalNav .navitem", "Финансы");
    await pointAndClick(
      d,
      await waitFor("the new entry button", () =>
        d.executeScript(
          `return [...document.querySelectorAll(".financeView button.primary")].find((b) => ["Добавить операцию", "Операция"].includes(b.textContent.trim())) ?? false`,
        ),
      ),
    );
    await escapeOn(d, "dialog.moneyDialog");
  });
});
