// The diary in the real program: a diary with a code, an entry with a unique word, a mood and a
// pasted picture. Neither the word nor the picture's bytes reach the store's files or the stored
// attachments in the clear (the store is left without a password, so only the diary's own
// encryption stands between them and the disk). Minimising locks the diary; after a restart a
// wrong code is refused and the right one brings the entry back.
import assert from "node:assert/strict";
import { readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { spawn } from "node:child_process";
import { makeHome, noisyPng, run, session, stop, waitFor, xwin } from "./lib.js";
import { press } from "./pagekit.js";

const CODE = "лес-и-море-42";
const WORD = "бирюзовыйкит7q";
const NAME = "Тайный дневник";

const files = (folder) =>
  readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? files(path) : [path];
  });

const byText = (driver, selector, text) =>
  waitFor(
    `${selector} «${text}»`,
    async () => {
      const found = await driver.executeScript(
        `return [...document.querySelectorAll(arguments[0])].find((el) => el.textContent.trim() === arguments[1] && !el.disabled) ?? null`,
        selector,
        text,
      );
      return found ?? false;
    },
    20000,
  );
// Found and clicked in one step in the page, so that a re-render between the two cannot leave a
// stale element behind.
const one = (driver, selector, timeout = 20000) =>
  waitFor(selector, async () => (await driver.findElements(By.css(selector)))[0] ?? false, timeout);
const pageText = (driver) => driver.executeScript(`return document.getElementById("mk")?.textContent ?? ""`);
const waitText = (driver, text, timeout = 20000) =>
  waitFor(`the text ${text}`, async () => (await pageText(driver)).includes(text), timeout);

async function openDiary(driver) {
  await waitFor(
    "the main window",
    async () => driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
    30000,
  );
  await press(driver, ".areaSwitch button", "Личное");
  await waitFor("the diary entry", () =>
    driver.executeScript(`
    const nav = [...document.querySelectorAll(".personalNav .navitem")].find((b) => b.textContent.startsWith("Дневник"));
    nav?.click();
    return !!nav;`),
  );
}

async function unlock(driver, code) {
  const field = await one(driver, "form.gateForm input[name=secret]");
  await field.sendKeys(code);
  await press(driver, "form.gateForm button", "Открыть дневник");
}

const request = (driver, req) =>
  driver.executeAsyncScript(
    `
  const done = arguments[arguments.length - 1];
  fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ request: arguments[0] }) })
    .then(async (r) => done({ status: r.status, body: await r.json() }), (e) => done({ status: 0, body: String(e) }));`,
    req,
  );

describe("the diary in the real program", () => {
  let home;
  let s;
  let picturePath;
  let picture;
  before(async () => {
    home = makeHome();
    picture = noisyPng();
    picturePath = join(home.root, "kartinka.png");
    writeFileSync(picturePath, picture);
    s = await session(home);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("seals an entry with a pasted picture, keeps the word and the bytes off the disk, and locks on minimising", async () => {
    const d = s.driver;
    await openDiary(d);
    await waitText(d, "Новый дневник");
    const name = await one(d, "form.gateForm input[name=name]");
    await name.clear();
    await name.sendKeys(NAME);
    await press(d, "form.gateForm label.check", "Защитить дневник PIN-кодом");
    await (await one(d, "form.gateForm input[name=secret]")).sendKeys(CODE);
    await (await one(d, "form.gateForm input[name=again]")).sendKeys(CODE);
    await press(d, "form.gateForm button", "Создать дневник");
    await byText(d, ".diaryBar button", "Новая запись");

    await press(d, ".diaryBar button", "Новая запись");
    const area = await one(d, "dialog.diaryEditor textarea");
    await area.sendKeys("Сегодня видел " + WORD + " у причала");
    // Mood: the slider's keys, from the middle up by 0.1.
    await (await one(d, 'dialog.diaryEditor input[aria-label="Настроение"]')).sendKeys("\uE013");
    await waitText(d, "Настроение · Спокойно");

    // The picture comes from the system clipboard, as a copied file.
    const owner = spawn(xwin, ["clip", picturePath], { env: home.env, stdio: ["ignore", "pipe", "ignore"] });
    let said = "";
    owner.stdout.on("data", (data) => (said += data));
    try {
      await waitFor("the clipboard owner", () => said.includes("ready"));
      await d.executeScript(
        `document.querySelector("dialog.diaryEditor textarea").dispatchEvent(new ClipboardEvent("paste", { bubbles: true, cancelable: true }));`,
      );
      await byText(d, "dialog.diaryEditor .diaryFiles .fileName", "kartinka.png");
    } finally {
      await stop(owner);
    }
    await press(d, "dialog.diaryEditor button", "Сохранить");
    await waitFor(
      "the editor to close",
      async () => (await d.findElements(By.css("dialog.diaryEditor"))).length === 0,
      20000,
    );
    await waitText(d, WORD);

    // Stored: one slot with one sealed blob.
    const slot = await waitFor(
      "the stored diary",
      async () => {
        const loaded = await request(d, { type: "load" });
        const book = loaded.body?.workspace?.personal?.diary?.books?.[0] ?? loaded.body?.personal?.diary?.books?.[0];
        return book?.vault?.files?.length === 1 ? book : false;
      },
      15000,
    );
    assert.equal(slot.name, undefined);
    const stored = [];
    for (const file of slot.vault.files) {
      const blob = await request(d, { type: "attachment", id: file.id });
      assert.equal(blob.status, 200, JSON.stringify(blob.body));
      stored.push([`stored attachment ${file.id}`, Buffer.from(blob.body, "base64")]);
    }
    assert.equal(stored[0][1].length, picture.length + 28);

    const word = Buffer.from(WORD, "utf8");
    const pieces = [0, 1000, 3000, picture.length - 40].map((at) => picture.subarray(at, at + 32));
    const holds = (bytes, what) => bytes.includes(what) || bytes.includes(Buffer.from(what.toString("base64")));
    const folder = join(home.env.XDG_DATA_HOME, "local.sorvik.desktop", "data");
    const all = files(folder).map((path) => [path, readFileSync(path)]);
    const database = all.find(([path]) => path.endsWith("/sorvik.sqlite3"));
    assert.ok(database, all.map(([p]) => p).join("\n"));
    // The store itself is in the clear here, and the sealed diary is readable in its files.
    assert.equal(database[1].subarray(0, 15).toString("latin1"), "SQLite format 3");
    assert.ok(
      all.some(([, bytes]) => bytes.includes(Buffer.from(slot.vault.salt))),
      "the vault's salt is in the store's files",
    );
    for (const [path, bytes] of [...all, ...stored]) {
      assert.equal(holds(bytes, word), false, `${path} holds the word`);
      for (const piece of pieces) assert.equal(holds(bytes, piece), false, `${path} holds the picture`);
    }

    // Minimised as a window manager would: the diary locks.
    const iconified = await run(xwin, ["iconify", "Sorvik"], home.env, 10000);
    assert.equal(iconified.code, 0, iconified.stderr);
    await waitText(d, "Дневник закрыт");
    assert.equal(
      await d.executeScript(`return document.getElementById("mk").textContent.includes(arguments[0])`, WORD),
      false,
    );
  });

  it("after a restart refuses a wrong code and opens with the right one, the entry back", async () => {
    await s.close();
    s = await session(home);
    const d = s.driver;
    await openDiary(d);
    await waitText(d, "Дневник закрыт");
    await unlock(d, "неверный-код");
    await waitText(d, "Не удалось открыть дневник. Проверьте PIN-код или пароль и язык ввода.", 30000);
    await unlock(d, CODE);
    await waitText(d, WORD, 30000);
    await press(d, ".pageCard .cardBody", "Сегодня видел " + WORD + " у причала");
    await byText(d, "dialog.diaryEditor .diaryFiles .fileName", "kartinka.png");
    await waitText(d, "Настроение · Спокойно");
  });
});
