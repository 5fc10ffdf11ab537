// Calendars, reminders and care in the real program: a feed added from the local TLS server
// that stands in for the calendar services shows its events in the month calendar, is
// refreshed and removed; the reminder centre lists due reminders and acts on them; a care
// prompt comes after counted attentive time, with the idle time the test build lets us set.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { makeHome, run, session, startFeedServer, stop, waitFor, xwin } from "./lib.js";
import { press } from "./pagekit.js";
import { describeFaults, readableFaults } from "./readable.js";

const FEED = "https://calendar.google.com/calendar/ical/today/basic.ics";

const clickCss = (driver, selector) =>
  waitFor(
    selector,
    () =>
      driver.executeScript(
        `const el = document.querySelector(arguments[0]);
   if (!el || el.disabled) return false;
   el.click();
   return true;`,
        selector,
      ),
    20000,
  );
const textOf = (driver, selector) =>
  driver.executeScript(
    `return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.trim())`,
    selector,
  );
const waitText = (driver, selector, text, timeout = 20000) =>
  waitFor(
    `${selector} with ${text}`,
    async () => (await textOf(driver, selector)).some((t) => t.includes(text)),
    timeout,
  );
async function typeInto(driver, selector, text) {
  const input = await waitFor(selector, async () => (await driver.findElements(By.css(selector)))[0] ?? false);
  await input.clear();
  await input.sendKeys(text);
}

const storage = (driver, request) =>
  driver.executeAsyncScript(
    `
  const done = arguments[arguments.length - 1];
  fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ request: arguments[0] }) })
    .then(async (r) => done({ ok: r.ok, body: await r.json() }), (e) => done({ ok: false, body: String(e) }));`,
    request,
  );

const minuteText = (ms) => {
  const d = new Date(ms);
  const p = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}`;
};

describe("calendars, reminders and care in the real program", () => {
  let home;
  let server;
  let s;
  before(async () => {
    home = makeHome();
    server = await startFeedServer(home.root);
    Object.assign(home.env, {
      SORVIK_TEST_CONNECT_TO: "::127.0.0.1:" + server.port,
      SORVIK_TEST_CA_FILE: server.ca,
      SORVIK_TEST_IDLE_MS: "1000",
    });
    s = await session(home);
    const d = s.driver;
    await waitFor(
      "the main window",
      async () => d.executeScript(`return !!document.querySelector("#mk .shell aside")`),
      30000,
    );
    // Two reminders, care on with prompts inside the window, then the page again on that data.
    const loaded = await storage(d, { type: "load" });
    assert.ok(loaded.ok, JSON.stringify(loaded.body));
    const workspace = loaded.body;
    const now = Date.now();
    workspace.reminders = [
      { id: "3b1f0f0e-9a54-4c2b-9a52-0d3a3d1c0001", name: "Полить цветы", at: minuteText(now - 3600000) },
      { id: "3b1f0f0e-9a54-4c2b-9a52-0d3a3d1c0002", name: "Купить хлеб", at: minuteText(now + 86400000) },
    ];
    workspace.design.care = { enabled: true, water: true, walk: true, interval: 15, limit: 4 };
    workspace.design.alerts = { ...workspace.design.alerts, mode: "inside", quiet: false };
    const saved = await storage(d, { type: "save", workspace });
    assert.ok(saved.ok, JSON.stringify(saved.body));
    await d.navigate().refresh();
    await waitFor(
      "the main window again",
      async () => d.executeScript(`return !!document.querySelector("#mk .shell aside")`),
      30000,
    );
  });
  after(async () => {
    await s?.close();
    if (server) await stop(server.child);
    home?.remove();
  });

  it("adds a feed, shows its events in the month, opens one, refreshes and removes it", async () => {
    const d = s.driver;
    await press(d, "aside .navitem", "Календарь");
    await clickCss(d, ".calendarTools .feedButton");
    await press(d, "dialog.feedsDialog button", "Подключить календарь");
    await typeInto(d, "dialog.feedsDialog .feedSecret", FEED);
    await typeInto(d, "dialog.feedsDialog input[placeholder='Например, Рабочие встречи']", "Семья");
    await press(d, "dialog.feedsDialog button", "Подключить");
    await waitText(d, "dialog.feedsDialog .feedRow", "Семья");
    assert.equal(describeFaults("the feeds dialog", await readableFaults(d, "dialog.feedsDialog")), "");
    await clickCss(d, "dialog.feedsDialog button[aria-label='Закрыть']");

    // Today's cell: the feed's three events after the day's tasks; the agenda has all of them.
    await waitText(d, ".monthGrid .day.today .externalChip", "Выпуск 1");
    const label = await d.executeScript(
      `return document.querySelector(".monthGrid .day.today .dayNumber").getAttribute("aria-label")`,
    );
    assert.match(label, / · Событий 3$/);
    await clickCss(d, ".monthGrid .day.today .externalChip");
    await waitText(d, ".agenda .agendaEvent", "Созвон с командой");
    const call = await d.executeScript(`
      const event = [...document.querySelectorAll(".agenda .agendaEvent")].find((e) => e.textContent.includes("Созвон с командой"));
      event.querySelector("summary").click();
      return { text: event.textContent, join: [...event.querySelectorAll("button")].map((b) => b.textContent), open: event.querySelector("details").open };`);
    assert.match(call.text, /00:00 – 00:30/);
    assert.match(call.text, /Повестка: итоги недели/);
    assert.deepEqual(call.join, ["Подключиться"]);
    assert.equal(call.open, true);
    await waitText(d, ".agenda .agendaEvent", "Выпуск 1");

    // A refresh downloads the feed again: the next issue replaces the first.
    await clickCss(d, ".calendarTools .feedButton");
    await clickCss(d, "dialog.feedsDialog button[aria-label='Обновить Семья']");
    await waitText(d, "dialog.feedsDialog .feedRow", "Обновлён");
    await clickCss(d, "dialog.feedsDialog button[aria-label='Закрыть']");
    await waitText(d, ".agenda .agendaEvent", "Выпуск 2");

    await clickCss(d, ".calendarTools .feedButton");
    await clickCss(d, "dialog.feedsDialog button[aria-label='Отключить Семья']");
    await press(d, "dialog.feedsDialog .feedAsk button", "Отключить");
    await waitText(d, "dialog.feedsDialog", "Добавьте по одной ссылке iCal на каждый календарь.");
    await clickCss(d, "dialog.feedsDialog button[aria-label='Закрыть']");
    await waitFor("no events left", async () => (await textOf(d, ".monthGrid .externalChip")).length === 0);
  });

  it("the reminder centre lists due reminders, snoozes one and removes another", async () => {
    const d = s.driver;
    // The entry carries the number of ringing reminders after its name.
    await waitFor("the reminders entry", () =>
      d.executeScript(`
      const entry = [...document.querySelectorAll("aside .navitem")].find((b) => b.textContent.startsWith("Напоминания"));
      entry?.click();
      return !!entry;`),
    );
    await waitText(d, ".reminderGroup h3", "Требуют внимания 1");
    await waitText(d, ".reminderGroup h3", "Предстоящие 1");
    await d.executeScript(`
      const item = [...document.querySelectorAll(".reminderItem.ringing")].find((e) => e.textContent.includes("Полить цветы"));
      [...item.querySelectorAll("button")].find((b) => b.textContent === "+10 мин").click();`);
    await waitText(d, ".reminderGroup h3", "Предстоящие 2");
    await d.executeScript(`
      const item = [...document.querySelectorAll(".reminderItem")].find((e) => e.textContent.includes("Купить хлеб"));
      [...item.querySelectorAll("button")].find((b) => b.textContent === "Удалить напоминание").click();`);
    await waitText(d, ".reminderGroup h3", "Предстоящие 1");
    const stored = await waitFor("the saved reminders", async () => {
      const r = await storage(d, { type: "load" });
      return r.body.reminders.length === 1 ? r.body.reminders : false;
    });
    assert.equal(stored[0].name, "Полить цветы");
    assert.ok(stored[0].at > minuteText(Date.now()), stored[0].at);
  });

  it("a care prompt shows in the window after fifteen counted minutes and pauses the day", async () => {
    const d = s.driver;
    const active = await run(xwin, ["active", "Sorvik"], home.env, 10000);
    assert.equal(active.code, 0, active.stderr);
    // The page's clock runs 20 s ahead for every tick the test delivers, as the native side would.
    const shown = await d.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const real = Date.now.bind(Date);
      let ahead = 0;
      Date.now = () => real() + ahead;
      (async () => {
        for (let i = 0; i < 150; i += 1) {
          ahead += 20000;
          window.__SORVIK__.deliver("calendar-tick", "null");
          await new Promise((r) => setTimeout(r, 120));
          const notice = document.querySelector(".careInside");
          if (notice) return { text: notice.textContent, ticks: i + 1 };
        }
        return null;
      })().then(done, (e) => done({ error: String(e) }));`);
    assert.ok(shown && !shown.error, JSON.stringify(shown));
    assert.match(shown.text, /Хочется пить\?/);
    assert.ok(shown.ticks >= 45, String(shown.ticks));
    const counter = await d.executeScript(`return JSON.parse(localStorage.getItem("sorvik-care-v1-profile"))`);
    assert.deepEqual([counter.shown, counter.paused, counter.last], [1, false, "water"]);
    await press(d, ".careInside button", "До завтра");
    await waitFor(
      "the paused day",
      async () =>
        (await d.executeScript(`return JSON.parse(localStorage.getItem("sorvik-care-v1-profile")).paused`)) === true,
    );
    assert.equal(await d.executeScript(`return !!document.querySelector(".careInside")`), false);
  });
});
