// Finance in the real program: an account and a budget made in the editors, entries added, a
// statement imported through the worker (a second import skips every row), CSV and XLSX exports
// saved through the save dialog, the XLSX read back, and everything found again after a restart.
import assert from "node:assert/strict";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { fromMain, inWindow, makeHome, run, session, waitFor, windowInfo, xwin } from "./lib.js";
import { exportRows } from "../../web/model/financeTable.js";
import { worksheet } from "../../web/model/xlsx.js";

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

async function fill(driver, label, value) {
  await driver.executeScript(
    `
    const label = [...document.querySelectorAll("dialog[open] label.finField")].find((l) => l.querySelector("span")?.textContent === arguments[0]);
    const el = label.querySelector("input, select");
    const proto = el.tagName === "SELECT" ? HTMLSelectElement.prototype : HTMLInputElement.prototype;
    const value = el.tagName === "SELECT" ? [...el.options].find((o) => o.textContent === arguments[1]).value : arguments[1];
    Object.getOwnPropertyDescriptor(proto, "value").set.call(el, value);
    el.dispatchEvent(new Event(el.tagName === "SELECT" ? "change" : "input", { bubbles: true }));`,
    label,
    value,
  );
}

const stored = async (driver) => {
  const ws = await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ request: { type: "load" } }) })
      .then((r) => r.json()).then(done, (e) => done({ thrown: String(e) }));`);
  assert.ok(!ws.thrown, ws.thrown);
  return ws.personal.finance;
};

const dialogGone = (driver) =>
  waitFor(
    "the dialog to close",
    async () => !(await driver.executeScript(`return !!document.querySelector("dialog.moneyDialog[open]")`)),
    15000,
  );

async function saveEditor(driver) {
  await (await byText(driver, "dialog.moneyDialog button", "Сохранить")).click();
  await dialogGone(driver);
}

async function openFinance(driver) {
  await waitFor(
    "the main window",
    async () => driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
    30000,
  );
  await (await byText(driver, ".areaSwitch button", "Личное")).click();
  const item = await waitFor("the finance entry", async () =>
    driver.executeScript(
      `return [...document.querySelectorAll(".personalNav .navitem")].find((b) => b.textContent.trim().startsWith("Финансы")) ?? false`,
    ),
  );
  await item.click();
  await one(driver, ".financeView");
}

const dialogText = (driver) =>
  driver.executeScript(`return document.querySelector("dialog.finTransfer")?.textContent ?? ""`);

async function importFile(driver, path, expected) {
  const input = await one(driver, 'dialog.finTransfer input[type="file"]');
  await input.sendKeys(path);
  await waitFor(`the preview «${expected}»`, async () => (await dialogText(driver)).includes(expected), 20000);
}

describe("finance in the real program", () => {
  let home;
  let s;
  let statement;
  let xlsxPath;

  // Clicks an export and answers the save dialog with its proposal; gives back the saved path.
  async function download(button, name) {
    const start = home.trace().length;
    await (await byText(s.driver, "dialog.finTransfer button", button)).click();
    const asked = await waitFor(
      "the save dialog",
      () =>
        home
          .trace()
          .slice(start)
          .find((l) => l.startsWith("download asks ")),
      20000,
    );
    assert.match(asked, new RegExp(name.replace(".", "\\.") + "$"));
    const pressed = await run(xwin, ["key", "Сохранить файл", "Return", "15000"], home.env, 20000);
    assert.equal(pressed.code, 0, pressed.stderr);
    const done = await waitFor(
      "the finished download",
      () =>
        home
          .trace()
          .slice(start)
          .find((l) => l.startsWith("download finished ") || l.startsWith("download failed ")),
      20000,
    );
    assert.match(done, /^download finished file:/);
    return fileURLToPath(done.slice("download finished ".length));
  }

  before(async () => {
    home = makeHome();
    home.env.HOME = home.root;
    statement = join(home.root, "выписка.csv");
    // A bank statement with a quoted note over two lines and a blank line at its end.
    writeFileSync(
      statement,
      "Дата;Сумма;Комментарий;Категория\r\n01.05.2024;-1 200,50;Продукты на неделю;Продукты\r\n" +
        '2024-05-02;+50000;"Зарплата\nза апрель";Зарплата\r\n2024-05-03;\u2212300;Такси;Транспорт / Такси\r\n\r\n',
    );
    s = await session(home);
    await openFinance(s.driver);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("asks before deleting the last account, then refuses", async () => {
    const d = s.driver;
    await (await one(d, '.financeView [aria-label="Изменить счёт · Наличные"]')).click();
    await (await byText(d, "dialog.moneyDialog button", "Удалить")).click();
    await byText(d, "dialog.confirmation[open] h2", "Удалить счёт?");
    assert.equal(
      await d.executeScript(`return !!document.querySelector("dialog.moneyDialog .finError")?.textContent`),
      false,
      "no refusal before the answer",
    );
    await (await byText(d, "dialog.confirmation[open] button", "Удалить")).click();
    await byText(d, "dialog.moneyDialog .finError", "Нужен хотя бы один счёт.");
    await (await one(d, 'dialog.moneyDialog [aria-label="Закрыть"]')).click();
    await dialogGone(d);
    await byText(d, ".financeView .finRowName strong", "Наличные");
  });

  it("makes an account and a budget in the editors and adds entries", async () => {
    const d = s.driver;
    assert.ok(await byText(d, ".financeView button", "Добавить операцию"));
    await (await byText(d, ".financeView .finAction", "Счёт")).click();
    await fill(d, "Название", "Карта мир");
    await fill(d, "Тип", "Карта");
    await fill(d, "Начальный баланс", "10000");
    await saveEditor(d);
    await byText(d, ".financeView .finRowName strong", "Карта мир");

    await (await byText(d, ".financeView button strong", "Задать лимит")).click();
    await fill(d, "Лимит", "15000");
    await saveEditor(d);

    for (const [amount, note, category] of [
      ["250", "обед", "Кафе"],
      ["1499,90", "кроссовки", "Другое"],
    ]) {
      await (await byText(d, ".finToolbar button", "Операция")).click();
      await fill(d, "Сумма · RUB", amount);
      await fill(d, "Категория", category);
      await fill(d, "Комментарий", note);
      await saveEditor(d);
    }
    const f = await stored(d);
    assert.deepEqual(
      f.accounts.map((a) => [a.name, a.opening]),
      [
        ["Карта мир", 1000000],
        ["Наличные", 0],
      ],
    );
    assert.deepEqual(
      f.budgets.map((b) => [b.amount, b.category, b.period]),
      [[1500000, "", ""]],
    );
    assert.deepEqual(
      f.entries.map((e) => [e.note, e.amount, e.kind]),
      [
        ["кроссовки", 149990, "expense"],
        ["обед", 25000, "expense"],
      ],
    );
  });

  it("imports a statement through the dialog, and a second import skips every row", async () => {
    const d = s.driver;
    await (await one(d, '.finToolbar [aria-label="Импорт и экспорт"]')).click();
    await importFile(d, statement, "Новых операций · 3 · Повторов пропущено · 0");
    assert.ok((await dialogText(d)).includes("Новых счетов · 0 · Категорий · 1 · Планов · 0."));
    await (await byText(d, "dialog.finTransfer button", "Подтвердить импорт")).click();
    await waitFor("the import to be stored", async () => (await stored(d)).entries.length === 5, 15000);
    const f = await stored(d);
    const imported = f.entries.slice(0, 3).map((e) => [e.day, e.kind, e.amount, e.note]);
    assert.deepEqual(imported, [
      ["2024-05-01", "expense", 120050, "Продукты на неделю"],
      ["2024-05-02", "income", 5000000, "Зарплата\nза апрель"],
      ["2024-05-03", "expense", 30000, "Такси"],
    ]);
    assert.ok(f.categories.some((c) => c.name === "Такси" && c.parent === "cat2"));

    await (await one(d, '.finToolbar [aria-label="Импорт и экспорт"]')).click();
    await importFile(d, statement, "Новых операций · 0 · Повторов пропущено · 3");
    assert.equal(await (await byText(d, "dialog.finTransfer button", "Подтвердить импорт")).isEnabled(), false);
  });

  it("exports CSV and XLSX through the save dialog, and the XLSX reads back as the same entries", async () => {
    const d = s.driver;
    const f = await stored(d);
    const csv = readFileSync(await download("CSV", "Sorvik-Финансы.csv"), "utf8");
    const lines = csv.split("\r\n");
    assert.ok(lines[0].startsWith('\ufeff"Дата";"Тип";"Сумма"'));
    assert.equal(lines.length, 1 + 5, "the two-line note stays in one quoted cell");
    xlsxPath = await download("Excel · XLSX", "Sorvik-Финансы.xlsx");
    const rows = worksheet(new Uint8Array(readFileSync(xlsxPath)));
    assert.deepEqual(
      rows.map((r) => [...r]),
      exportRows(f),
    );

    await importFile(d, xlsxPath, "Новых операций · 0 · Повторов пропущено · 5");
    await (await one(d, 'dialog.finTransfer [aria-label="Закрыть"]')).click();
    await waitFor(
      "the dialog to close",
      async () => !(await d.executeScript(`return !!document.querySelector("dialog.finTransfer")`)),
    );
  });

  it("finds the accounts, budget and entries again after a restart", async () => {
    const before = await stored(s.driver);
    await s.close();
    s = await session(home);
    const d = s.driver;
    await openFinance(d);
    assert.deepEqual(await stored(d), before);
    await byText(d, ".financeView .finRowName strong", "Карта мир");
    await (await byText(d, ".finTabs button", "Операции")).click();
    await d.executeScript(`
      const el = document.querySelector('[aria-label="Период операций"]');
      Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(el, "any");
      el.dispatchEvent(new Event("change", { bubbles: true }));`);
    await byText(d, ".financeView .finBoxHead h3", "Операции · 5");
    await byText(d, ".financeView .finLine strong", "Такси");
  });
});

describe("the finance editor's refusals, as a user meets them", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    home.env.HOME = home.root;
    // The locale of the machine that showed the engine's English.
    home.env.LANG = "C.UTF-8";
    home.env.LC_ALL = "C.UTF-8";
    s = await session(home);
    await openFinance(s.driver);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  const said = (driver) =>
    driver.executeScript(`return [...document.querySelectorAll(".sorvikProblem")].map((n) => n.textContent)`);
  const finError = (driver) =>
    driver.executeScript(`return document.querySelector("dialog.moneyDialog .finError")?.textContent ?? ""`);
  const saveBox = async (driver) => {
    const r = await (await byText(driver, "dialog.moneyDialog button", "Сохранить")).getRect();
    return [r.x, r.y];
  };

  it("says in Russian what is wrong, drops it once mended, and never moves «Сохранить»", async () => {
    const d = s.driver;
    await (await byText(d, ".financeView button", "Добавить операцию")).click();
    const amount = await one(d, 'dialog.moneyDialog input[name="amount"]');
    const before = await saveBox(d);
    // Empty: our own words at the field, not the engine's bubble.
    await (await byText(d, "dialog.moneyDialog button", "Сохранить")).click();
    assert.deepEqual(await said(d), ["Заполните это поле."]);
    await amount.sendKeys("-100");
    assert.deepEqual(await said(d), [], "typing took the reason away");
    await (await byText(d, "dialog.moneyDialog button", "Сохранить")).click();
    await waitFor("the amount's refusal", async () => (await finError(d)).startsWith("Проверьте сумму"));
    assert.deepEqual(await saveBox(d), before, "the message moved the buttons");
    await d.executeScript("arguments[0].focus(); arguments[0].select();", amount);
    await amount.sendKeys("50000");
    assert.equal(await finError(d), "");
    assert.deepEqual(await saveBox(d), before);
  });

  it("takes a double click on «Сохранить» once, and its second click reaches nothing beneath", async () => {
    const d = s.driver;
    const count = async () => (await stored(d))?.entries?.length ?? 0;
    const entries = await count();
    await d
      .actions()
      .doubleClick(await byText(d, "dialog.moneyDialog button", "Сохранить"))
      .perform();
    await dialogGone(d);
    await waitFor("the entry stored", async () => (await count()) === entries + 1, 15000);
    // Nothing opened under the pointer, nothing of the page selected.
    assert.equal(await d.executeScript(`return document.querySelectorAll("dialog[open]").length`), 0);
    assert.equal(await d.executeScript(`return String(window.getSelection())`), "");
    assert.equal(await count(), entries + 1);
  });

  it("opens our own Russian chooser for a page's file field, whatever the system's locale", async () => {
    const d = s.driver;
    // A window of ours that no WebDriver session answers for: its file field asks the shell,
    // as every window's does for a user.
    const [status] = await fromMain(d, "__shell/open", {
      label: "chooser",
      script: `document.body.insertAdjacentHTML("beforeend", '<input type="file" id="pick" style="position:fixed;left:0;top:0;width:400px;height:200px;z-index:2147483647">');`,
    });
    assert.equal(status, 200);
    const win = await waitFor(
      "the window",
      async () => {
        const info = await windowInfo("Sorvik chooser");
        return info?.viewable && (await inWindow(d, "chooser", `return !!document.getElementById("pick")`))
          ? info
          : null;
      },
      20000,
    );
    const start = home.trace().length;
    await run(xwin, ["click", String(win.x + 100), String(win.y + 50)], home.env, 10000);
    await waitFor("the chooser asked", () => home.trace().slice(start).includes("file chooser asks one"), 15000);
    await waitFor("the chooser on screen", async () => (await windowInfo("Открыть файл"))?.viewable, 15000);
    // Closed as by its frame's close button: the page's field hears it was cancelled.
    const pressed = await run(xwin, ["close", "Открыть файл", "15000"], home.env, 20000);
    assert.equal(pressed.code, 0, pressed.stderr);
    await waitFor("the chooser cancelled", () => home.trace().slice(start).includes("file chooser cancelled"), 15000);
  });
});
