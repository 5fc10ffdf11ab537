// Notices in the real program: a reminder coming due rings in the main window and shows as a
// banner in the reminder popup; a focus session from a task through the mini window, its
// deadline notice and banner, a sound sample from the settings, the exit dialog across a
// restart and the focus report.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, it } from "node:test";
import { demoWorkspace } from "../../web/model/demo.js";
import { nowMinute } from "../../web/model/dates.js";
import { build, control, inWindow, makeHome, run, session, startDesktop, waitFor, xwin } from "./lib.js";

const invoke = join(build, "tools", "sorvik-invoke", "sorvik-invoke");

// A demo workspace without any task reminders (so only what the test adds rings), stored
// before the program starts.
function seed(home, change) {
  const ws = demoWorkspace(Date.now());
  for (const board of ws.boards) {
    board.items = board.items.map((task) => {
      if (!task.details?.reminder) return task;
      const { reminder: _, ...details } = task.details;
      return { ...task, details };
    });
  }
  ws.reminders = [];
  change(ws);
  const request = (r) => JSON.stringify({ cmd: "storage", args: { request: r } });
  const done = spawnSync(invoke, [], {
    input: [request({ type: "load" }), request({ type: "initialize", workspace: ws })].join("\n") + "\n",
    env: home.env, encoding: "utf8", timeout: 30000,
  });
  assert.match(done.stdout.trim().split("\n").at(-1), /^\{"ok":null\}$/, done.stdout + done.stderr);
  return ws;
}

async function open(home) {
  const s = await session(home);
  await waitFor("the main window's shell", () => s.driver.executeScript(`return !!document.querySelector(".shell aside")`), 20000);
  return s;
}

// Clicks the first button (in the main window) whose label, title or text is this.
const click = (s, label, scope = "") =>
  waitFor(`the button ${label}`, () => s.driver.executeScript(
    `const want = arguments[0];
     const b = [...document.querySelectorAll(arguments[1] + " button")].find((x) => !x.disabled &&
       (x.getAttribute("aria-label") === want || x.title === want || x.textContent.trim() === want));
     if (!b) return false;
     b.click();
     return true;`,
    label, scope,
  ), 15000);

const text = (s, selector = "body") => s.driver.executeScript(`return document.querySelector(arguments[0])?.innerText ?? ""`, selector);

// The popup page's text and a click on one of its buttons.
const popupText = async (s) => (await inWindow(s.driver, "kest-preview", "return document.body.innerText;"));
const popupClick = (s, label) =>
  inWindow(s.driver, "kest-preview", `
    const b = [...document.querySelectorAll("button")].find((x) => x.textContent.trim() === ${JSON.stringify(label)});
    if (!b) return false;
    b.click();
    return true;`);

const miniText = (s) => inWindow(s.driver, "focus-mini", "return document.body.innerText;");

// Presses the main window's close button; the window stays while the exit dialog asks.
const pressClose = (home) => run(xwin, ["close", "Sorvik", "2000"], home.env, 10000);

async function programEnded(home) {
  const pid = Number(/^start (\d+)$/.exec(home.trace().filter((l) => l.startsWith("start ")).at(-1))[1]);
  await waitFor("the end of the program", () => {
    try {
      process.kill(pid, 0);
      return false;
    } catch {
      return true;
    }
  }, 20000);
}

describe("a reminder coming due", () => {
  let home;
  let s;
  let desktop;
  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    // Well inside one minute, so the reminder's minute is the present one throughout.
    if (new Date().getSeconds() > 45) await sleep((61 - new Date().getSeconds()) * 1000);
    seed(home, (ws) => {
      ws.reminders = [{ id: "e2e-reminder", name: "Полить цветы", at: nowMinute(Date.now()) }];
      ws.personal.start = "today";
    });
    s = await open(home);
  });
  after(async () => {
    await s?.close();
    await desktop?.stop();
    home?.remove();
  });

  it("rings in the main window and shows its banner with actions in the popup", async () => {
    // The row outside the reminders page and the number in the sidebar.
    const row = await waitFor("the ringing row", () => text(s, ".reminderBanner"), 15000);
    assert.match(row, /Напоминание · Полить цветы/);
    assert.equal(await text(s, ".sharedNav .count.ringing"), "1");
    // The mascot mode of a new workspace: the popup says it listens, and the tick brings the
    // banner.
    await waitFor("the popup's readiness", () => home.trace().includes("dispatch kest-preview preview_ready"), 15000);
    const banner = await waitFor("the banner in the popup", async () => {
      const t = await popupText(s);
      return t.includes("Полить цветы") ? t : null;
    }, 30000);
    for (const label of ["Открыть", "Через 10 мин", "Через час"]) assert.ok(banner.includes(label), banner);
    assert.match(banner, /Сорвик · Напоминание/);
    assert.ok(home.trace().includes("dispatch kest-preview preview_visible"));
    // No system notice spoke for the popup.
    assert.deepEqual(JSON.parse(await control("Notifications")).filter((n) => n.body.includes("Полить цветы")), []);
    // Snoozing from the popup moves the reminder; nothing rings any more.
    assert.equal(await popupClick(s, "Через 10 мин"), true);
    await waitFor("the ringing row gone", async () => (await text(s, ".reminderBanner")) === "", 15000);
    assert.equal(await text(s, ".sharedNav .count.ringing"), "");
  });
});

// Sets a select of the main window's page by its label, as a user's choice.
const choose = (s, label, value) =>
  s.driver.executeScript(
    `const select = [...document.querySelectorAll("label")].find((l) => l.querySelector("span")?.textContent === arguments[0])?.querySelector("select");
     if (!select) return false;
     Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[1]);
     select.dispatchEvent(new Event("change", { bubbles: true }));
     return true;`,
    label, value,
  );

const focusNotices = async () => JSON.parse(await control("Notifications")).filter((n) => n.summary === "Sorvik · Фокус");

describe("a focus session", () => {
  let home;
  let s;
  let desktop;
  let taskName;
  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    const ws = seed(home, (w) => {
      // One-minute work and breaks keep the deadlines near; system notices first.
      w.personal.intervals = { mode: "work", work: 1, short: 1, long: 1, every: 4 };
      w.personal.start = "focus";
      w.personal.focus = null;
      w.personal.sessions = [];
      delete w.personal.timer;
      w.design.alerts = { ...w.design.alerts, mode: "windows", quiet: false, sound: true };
    });
    taskName = ws.boards.find((b) => !b.bin).items.find((t) => t.col === 0 && !t.bin).name;
    s = await open(home);
  });
  after(async () => {
    await s?.close();
    await desktop?.stop();
    home?.remove();
  });

  it("starts from a task, follows in the mini window and notifies at the deadline", async () => {
    await click(s, "Запустить фокус · " + taskName);
    await waitFor("the running timer", async () => (await text(s, ".focusPanel")).includes("Пауза"), 15000);
    await click(s, "Мини-таймер");
    await waitFor("the mini window's snapshot", async () => {
      const t = await miniText(s);
      return t.includes("Фокус · " + taskName) && t.includes("Пауза");
    }, 15000);
    // The deadline: the system notice, and the panel offers the break.
    const notice = await waitFor("the deadline notice", async () => (await focusNotices())[0], 90000);
    assert.equal(notice.body, "Фокус завершён · 01:00. " + taskName);
    await waitFor("the ready panel", async () => (await text(s, ".focusPanel")).includes("Перерыв · 1 мин"), 15000);
    await waitFor("the mini window's ready state", async () => (await miniText(s)).includes("Фокус завершён"), 15000);
  });

  it("plays a sample from the settings through the popup and ends a break with the banner's action", async () => {
    await click(s, "Настройки", "aside");
    await click(s, "Уведомления", "dialog");
    await waitFor("the mode select", () => choose(s, "Показывать уведомления", "kest"), 10000);
    await click(s, "Кестёнок", "dialog");
    const before = home.trace().filter((l) => l === "dispatch kest-preview preview_visible").length;
    await click(s, "Показать сейчас", "dialog");
    const sample = await waitFor("the sample in the popup", async () => {
      const t = await popupText(s);
      return t.includes("Проверка") ? t : null;
    }, 15000);
    assert.ok(sample.includes("Через 10 с") && !sample.includes("Через час"), sample);
    await waitFor("the sample reported shown", () =>
      home.trace().filter((l) => l === "dispatch kest-preview preview_visible").length > before, 10000);
    // Sending the sample applied the settings and closed the dialog.
    await waitFor("the settings closed", async () => !(await s.driver.executeScript(`return !!document.querySelector("dialog[open]")`)), 10000);
    await inWindow(s.driver, "kest-preview", `document.querySelector("button[aria-label=Закрыть]").click(); return true;`);

    await click(s, "Перерыв · 1 мин");
    await waitFor("the running break", async () => (await text(s, ".focusPanel")).includes("Время для себя"), 15000);
    const banner = await waitFor("the focus banner", async () => {
      const t = await popupText(s);
      return t.includes("Возвращаемся?") ? t : null;
    }, 90000);
    assert.ok(banner.includes("Начать") && banner.includes("Позже") && banner.includes("Перерыв окончен · 01:00"), banner);
    assert.equal((await focusNotices()).length, 1, "the popup spoke instead of a system notice");
    assert.equal(await popupClick(s, "Позже"), true);
    await waitFor("the timer gone", async () => (await text(s, ".focusPanel")).includes("Время работы"), 15000);
  });

  it("keeps a running timer paused across a restart and reports the finished session", async () => {
    await click(s, "Начать", ".focusPanel");
    await waitFor("the running timer", async () => (await text(s, ".focusPanel")).includes("Пауза"), 15000);
    await pressClose(home);
    const question = await waitFor("the exit dialog", () => text(s, "dialog[open]"), 15000);
    assert.match(question, /Выйти из Sorvik\?/);
    await click(s, "Оставить на паузе", "dialog");
    await programEnded(home);
    await s.close();
    s = await open(home);
    await waitFor("the paused timer", async () => (await text(s, ".focusPanel")).includes("На паузе"), 20000);
    assert.ok((await text(s, ".focusPanel")).includes("Продолжить"));
    await click(s, "Статистика", ".focusPanel");
    const report = await waitFor("the report", () => text(s, ".focusReport"), 10000);
    assert.ok(report.includes(taskName), report);
    assert.match(report, /Сессий · 2/);
    assert.match(report, /Сегодня · 1 мин · сессий 2/);
  });
});
