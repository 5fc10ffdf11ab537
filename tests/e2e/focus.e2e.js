// A focus session in the real program: started from a task on the focus page, followed by the
// mini window, kept paused across a restart by the exit dialog, and announced at its deadline by
// a system notice that the test notification service captures.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { makeHome, programEnded, startDesktop, waitFor } from "./lib.js";
import { click, focusNotices, miniText, open, pausedNearEnd, pressClose, seed, text } from "./focusKit.js";

describe("a focus session from a task", () => {
  let home;
  let s;
  let desktop;
  let taskName;
  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    seed(home, (ws) => {
      ws.personal.start = "focus";
      ws.personal.focus = null;
      ws.personal.sessions = [];
      delete ws.personal.timer;
      const board = ws.boards.find((b) => !b.bin);
      taskName = board.items.find((t) => t.col === 0 && !t.bin).name;
    });
    s = await open(home);
  });
  after(async () => {
    await s?.close();
    await desktop?.stop();
    home?.remove();
  });

  it("follows in the mini window and stays paused across a restart", async () => {
    await click(s, "Запустить фокус · " + taskName);
    await waitFor("the running timer", async () => (await text(s, ".focusPanel")).includes("Пауза"), 15000);
    await click(s, "Мини-таймер");
    await waitFor(
      "the mini window's snapshot",
      async () => {
        const t = await miniText(s);
        return t.includes("Фокус · " + taskName) && t.includes("Пауза");
      },
      15000,
    );
    await pressClose(home);
    const question = await waitFor("the exit dialog", () => text(s, "dialog[open]"), 15000);
    assert.match(question, /Выйти из Sorvik\?/);
    await click(s, "Оставить на паузе", "dialog");
    await programEnded(home);
    await s.close();
    s = await open(home);
    await waitFor("the paused timer", async () => (await text(s, ".focusPanel")).includes("На паузе"), 20000);
    assert.ok((await text(s, ".focusPanel")).includes("Продолжить"));
    assert.match(await miniText(s), new RegExp("На паузе · " + taskName));
  });
});

describe("the deadline of a focus countdown", () => {
  let home;
  let s;
  let desktop;
  let taskName;
  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    seed(home, (ws) => {
      taskName = pausedNearEnd(ws, 8);
      ws.personal.start = "focus";
      ws.design.alerts = { ...ws.design.alerts, mode: "windows", quiet: false, sound: true };
    });
    s = await open(home);
  });
  after(async () => {
    await s?.close();
    await desktop?.stop();
    home?.remove();
  });

  it("is announced by a system notice and offers the break", async () => {
    await click(s, "Продолжить", ".focusPanel");
    const notice = await waitFor("the deadline notice", async () => (await focusNotices())[0], 30000);
    assert.equal(notice.body, "Фокус завершён · 25:00. " + taskName);
    await waitFor("the ready panel", async () => (await text(s, ".focusPanel")).includes("Перерыв · 5 мин"), 15000);
    await waitFor("the mini window's ready state", async () => (await miniText(s)).includes("Фокус завершён"), 15000);
    // Later ends the session; one notice for one ending.
    await click(s, "Позже", ".focusPanel");
    await waitFor("the timer gone", async () => (await text(s, ".focusPanel")).includes("Время работы"), 15000);
    assert.equal((await focusNotices()).length, 1);
  });
});
