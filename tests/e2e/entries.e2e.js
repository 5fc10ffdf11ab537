// The main window's own parts in the real program: an inbox entry opens in the window's editor
// from a reminder's banner and from the search results, the filter button counts its conditions,
// and a failing reminder step shows as the error notice.
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, it } from "node:test";
import { nowMinute } from "../../web/model/dates.js";
import { control, makeHome, startDesktop, stored, waitFor } from "./lib.js";
import { SET } from "./pagekit.js";
import { click, open, popupClick, popupText, seed, text } from "./focusKit.js";

const ENTRY = "2f0c1d4e-8a57-4b8e-9d0a-6c1e2f3a4b5c";
const THOUGHT = "Купить плёнку для теплицы";

// An inbox entry with a reminder of its own at the present minute.
function withEntry(ws, mode) {
  const at = nowMinute(Date.now());
  ws.personal.inbox = [
    { id: ENTRY, text: THOUGHT, created: Date.now() - 3600000, updated: Date.now() - 3600000, files: [], links: [] },
  ];
  ws.reminders = [{ id: ENTRY, name: THOUGHT, at }];
  ws.personal.start = "board";
  ws.design.alerts = { ...ws.design.alerts, mode, quiet: false };
}

// Sets a field of the main window as typing would.
const fill = (s, selector, value) =>
  s.driver.executeScript(
    `${SET} const el = document.querySelector(arguments[0]); if (!el) return false; set(el, arguments[1]); return true;`,
    selector,
    value,
  );
const editorText = (s) =>
  s.driver.executeScript(`return document.querySelector("dialog.entryEditor[open] textarea")?.value ?? null`);
const heading = (s) => text(s, ".row.top h1");

// Well inside one minute, so a reminder's minute is the present one while it is seeded.
async function earlyInMinute() {
  if (new Date().getSeconds() > 45) await sleep((61 - new Date().getSeconds()) * 1000);
}

describe("an inbox entry opened from outside the inbox page", () => {
  let home;
  let s;
  let desktop;
  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    await earlyInMinute();
    seed(home, (ws) => withEntry(ws, "kest"));
    s = await open(home);
  });
  after(async () => {
    await s?.close();
    await desktop?.stop();
    home?.remove();
  });

  it("opens from the reminder's banner in the popup", async () => {
    await waitFor("the popup's readiness", () => home.trace().includes("dispatch kest-preview preview_ready"), 15000);
    await waitFor("the banner in the popup", async () => (await popupText(s)).includes(THOUGHT), 30000);
    assert.equal(await popupClick(s, "Открыть"), true);
    assert.equal(await waitFor("the entry in the editor", () => editorText(s), 15000), THOUGHT);
    assert.equal(await heading(s), "Входящие");
    await click(s, "Отмена", "dialog.entryEditor");
    await waitFor("the editor closed", async () => (await editorText(s)) === null, 10000);
  });

  it("opens from the search results, and its change is stored", async () => {
    await s.driver.executeScript(`document.querySelector("aside .navitem.searchbox").click();`);
    await waitFor("the find field", () => fill(s, ".row.find input", "плёнку"), 10000);
    await click(s, THOUGHT, ".entryHits");
    assert.equal(await waitFor("the entry in the editor", () => editorText(s), 15000), THOUGHT);
    assert.equal(await heading(s), "Поиск");
    assert.equal(await fill(s, "dialog.entryEditor textarea", THOUGHT + " и колышки"), true);
    await click(s, "Сохранить", "dialog.entryEditor");
    await waitFor(
      "the stored entry",
      async () => {
        const ws = await stored(s.driver);
        return ws?.personal?.inbox?.[0]?.text === THOUGHT + " и колышки";
      },
      15000,
    );
    assert.equal(await editorText(s), null);
  });

  it("counts the active conditions on the filter button", async () => {
    await click(s, "Канбан", ".areaSwitch");
    await click(s, "Фильтр", ".row.top");
    await waitFor(
      "the filter dialog",
      () => s.driver.executeScript(`return !!document.querySelector("dialog.queryDialog[open]")`),
      10000,
    );
    const chosen = await s.driver.executeScript(`${SET}
      const select = (name) => [...document.querySelectorAll("dialog.queryDialog label.field")].find((l) => l.querySelector("span")?.textContent === name)?.querySelector("select");
      set(select("Приоритет"), "3");
      set(select("Статус"), "active");
      return [select("Приоритет").value, select("Статус").value];`);
    assert.deepEqual(chosen, ["3", "active"]);
    await click(s, "Применить", "dialog.queryDialog");
    const label = await waitFor(
      "the counted filter",
      () =>
        s.driver.executeScript(
          `return [...document.querySelectorAll(".row.top .tools button")].map((b) => b.textContent.trim()).find((t) => t.startsWith("Фильтр · ")) ?? null`,
        ),
      10000,
    );
    assert.equal(label, "Фильтр · 2");
  });
});

describe("a reminder step that fails", () => {
  let home;
  let s;
  let desktop;
  before(async () => {
    // No notification service on this run's bus yet: the desktop refuses the reminder's notice.
    home = makeHome();
    await earlyInMinute();
    seed(home, (ws) => withEntry(ws, "windows"));
    s = await open(home);
  });
  after(async () => {
    await s?.close();
    await desktop?.stop();
    home?.remove();
  });

  it("shows the error notice until the notice goes out and the user hides it", async () => {
    const notice = await waitFor(
      "the error notice",
      () =>
        s.driver.executeScript(
          `const n = document.querySelector(".notice.reminderError[role=alert]"); return n ? [n.firstChild.textContent, n.querySelector("button").textContent] : null;`,
        ),
      30000,
    );
    assert.deepEqual(notice, ["Не удалось проверить напоминания. Linux не принял уведомление Sorvik", "Скрыть ошибку"]);
    // Once a notification service is there, the next step delivers the reminder; no new error
    // follows, so the hidden notice stays hidden.
    desktop = await startDesktop();
    await waitFor(
      "the delivered notice",
      async () => JSON.parse(await control("Notifications")).some((n) => n.body.includes(THOUGHT)),
      30000,
    );
    await click(s, "Скрыть ошибку", ".notice.reminderError");
    await waitFor("the notice hidden", async () => (await text(s, ".notice.reminderError")) === "", 5000);
    await sleep(11000);
    assert.equal(await text(s, ".notice.reminderError"), "");
  });
});
