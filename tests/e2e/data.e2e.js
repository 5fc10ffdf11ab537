// The data panel in the real program with the real store: protecting with a password, unlocking
// after a restart, changing the password with the copies, a manual copy inspected and restored,
// and the switch to the portable storage and back. Every step leaves a store that opens.
import assert from "node:assert/strict";
import { copyFileSync, existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { makeHome, program, session, waitFor } from "./lib.js";

const FIRST = "first-password-1";
const SECOND = "second-password-2";

// Runs in the page: the button (or summary) of the last open dialog, or of the page, whose text is
// exactly `text`.
const FIND = `
  const find = (text, inDialog) => {
    const dialogs = document.querySelectorAll("dialog[open]");
    const scope = inDialog && dialogs.length ? dialogs[dialogs.length - 1] : document;
    return [...scope.querySelectorAll("button, summary")].find((b) => b.textContent.trim() === text && !b.disabled) ?? null;
  };`;

async function press(driver, text, inDialog = true) {
  await waitFor(`the button ${text}`, () =>
    driver.executeScript(`${FIND} return !!find(arguments[0], arguments[1]);`, text, inDialog),
  );
  await driver.executeScript(`${FIND} find(arguments[0], arguments[1]).click();`, text, inDialog);
}

const panelText = (driver) =>
  driver.executeScript(`const d = document.querySelector("dialog.data[open]"); return d ? d.textContent : "";`);
const pageText = (driver) => driver.executeScript(`return document.getElementById("mk")?.textContent ?? "";`);

async function waitText(driver, what, text, read = panelText, timeout = 20000) {
  await waitFor(`${what}: ${text}`, async () => (await read(driver)).includes(text), timeout);
}

async function type(driver, selector, value) {
  const field = await waitFor(`the field ${selector}`, async () => {
    const found = await driver.findElements(By.css(selector));
    return found[0] ?? null;
  });
  await field.clear();
  await field.sendKeys(value);
}

const mainReady = (driver) =>
  waitFor(
    "the main window",
    () => driver.executeScript(`return !!document.querySelector(".shell nav, .shell .navitem");`),
    20000,
  );

async function openPanel(driver) {
  await press(driver, "Настройки", false);
  await press(driver, "Данные и резервные копии");
  await waitFor(
    "the storage summary",
    () => driver.executeScript(`return !!document.querySelector("dialog.data[open] .storageBox");`),
    20000,
  );
}

async function unlock(driver, password) {
  await waitText(driver, "the lock screen", "Защищённое хранилище", pageText);
  await type(driver, "form.vaultForm input[name=password]", password);
  await press(driver, "Открыть Sorvik", false);
  await mainReady(driver);
}

describe("data and backups in the real program", () => {
  let home;
  let folder;
  let binary;
  let s;
  const begin = async () => {
    s = await session(home, [], binary);
  };
  const restart = async () => {
    await s.close();
    s = null;
    await begin();
  };

  before(async () => {
    home = makeHome();
    // A copy of the program in a folder of its own: the portable storage lives next to it.
    folder = mkdtempSync(join(tmpdir(), "sorvik-data-e2e-"));
    binary = join(folder, "sorvik");
    copyFileSync(program, binary);
    await begin();
    await mainReady(s.driver);
  });
  after(async () => {
    await s?.close();
    home?.remove();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it("protects the storage with a password, then a restart asks for it and opens", async () => {
    const d = s.driver;
    await openPanel(d);
    assert.match(await panelText(d), /На компьютере.*SQLite/s);
    await press(d, "Защитить паролем");
    await type(d, "dialog.data details.protect input[name=password]", FIRST);
    await type(d, "dialog.data details.protect input[name=again]", FIRST);
    await press(d, "Зашифровать базу и создать копию");
    await waitText(d, "protection", "База зашифрована. Проверена новая защищённая копия.");
    assert.match(await panelText(d), /Шифрование включено/);
    await restart();
    await unlock(s.driver, FIRST);
  });

  it("makes a manual copy and changes the password with every copy, showing the progress", async () => {
    const d = s.driver;
    await openPanel(d);
    await press(d, "Создать копию");
    await waitText(d, "the manual copy", "Копия создана и проверена.");
    const copies = await d.executeScript(`return document.querySelectorAll("dialog.data .copyList li").length;`);
    assert.ok(copies >= 2, `copies: ${copies}`);
    // Every progress text the panel shows is noted from here on.
    await d.executeScript(`
      window.__progress = [];
      new MutationObserver(() => {
        const box = document.querySelector("dialog.data .copyRotation[role=status]");
        if (box && window.__progress.at(-1) !== box.textContent) window.__progress.push(box.textContent);
      }).observe(document.body, { subtree: true, childList: true, characterData: true });`);
    await press(d, "Сменить пароль");
    await type(d, "dialog.data input[name=current]", FIRST);
    await type(d, "dialog.data input[name=password]", SECOND);
    await type(d, "dialog.data input[name=again]", SECOND);
    await d.executeScript(`document.querySelector("dialog.data input[name=rotate]").click();`);
    await press(d, "Сменить пароль");
    await waitText(d, "the change", "Пароль изменён. Перешифровано копий — ", panelText, 60000);
    const progress = await d.executeScript(`return window.__progress;`);
    assert.ok(
      progress.some((t) => /Проверено копий — \d+ из \d+|Завершаем смену пароля…/.test(t)),
      JSON.stringify(progress),
    );
    const fields = await d.executeScript(
      `return [...document.querySelectorAll("dialog.data input[type=password]")].map((i) => i.value);`,
    );
    assert.ok(fields.every((v) => v === ""));
    await restart();
    await unlock(s.driver, SECOND);
  });

  it("inspects a copy and restores it", async () => {
    const d = s.driver;
    await openPanel(d);
    await d.executeScript(`
      const rows = [...document.querySelectorAll("dialog.data .copyList li")];
      const manual = rows.find((row) => row.textContent.includes("Вручную")) ?? rows[0];
      manual.querySelector("button").click();`);
    await waitText(d, "the confirmation", "Восстановить данные из копии?");
    const text = await panelText(d);
    assert.match(text, /Доски \d+/);
    assert.match(text, /Включая архив и корзину/);
    assert.match(text, /Текущий пароль базы сохранится\./);
    await d.executeScript(`document.querySelector("dialog.data .restoreConfirm button.primary").click();`);
    await waitText(d, "the restore", "Данные и настройки восстановлены.", pageText, 30000);
    assert.equal(await panelText(d), "");
  });

  it("switches to the portable storage and back", async () => {
    const d = s.driver;
    await openPanel(d);
    await press(d, "Сменить режим");
    await waitText(d, "the switch screen", "Перейти в Portable?");
    assert.ok((await panelText(d)).includes(join(folder, "SorvikData")));
    await press(d, "Скопировать и перейти");
    await waitText(d, "portable", "Включён режим Portable.", pageText, 30000);
    assert.ok(existsSync(join(folder, "Sorvik.portable")));
    await openPanel(d);
    assert.match(await panelText(d), /Portable.*Защищено/s);
    await press(d, "Сменить режим");
    await waitText(d, "the switch screen", "Перейти в обычный режим?");
    await type(d, "dialog.data input[name=password]", SECOND);
    await press(d, "Открыть имеющиеся");
    await waitText(d, "back", "Включён обычный режим.", pageText, 30000);
    await restart();
    await unlock(s.driver, SECOND);
    await openPanel(s.driver);
    assert.match(await panelText(s.driver), /На компьютере.*Защищено/s);
  });

  it("shows the licence texts of the components", async () => {
    const d = s.driver;
    await press(d, "Лицензии компонентов");
    const text = await waitFor(
      "the licence texts",
      () => d.executeScript(`return document.querySelector("dialog.data details.licences pre")?.textContent ?? "";`),
      20000,
    );
    for (const name of [
      "SQLCipher",
      "WebKitGTK",
      "GTK",
      "OpenSSL",
      "libcurl",
      "Brotli",
      "libsecret",
      "ICU",
      "react",
      "markdown-it",
      "ical.js",
      "fflate",
      "saxes",
      "xmlchars",
    ]) {
      assert.ok(text.startsWith(name + "\n") || text.includes("\n\n" + name + "\n"), name);
    }
  });
});
