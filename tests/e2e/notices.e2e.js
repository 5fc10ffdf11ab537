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

async function closeAndEnd(home, s) {
  const closed = await run(xwin, ["close", "Sorvik", "15000"], home.env, 20000);
  assert.equal(closed.code, 0, closed.stderr);
}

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
