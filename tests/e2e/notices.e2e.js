// Banners in the real program: a reminder coming due rings in the main window and shows in the
// reminder popup with its actions; the end of a focus countdown shows there too, its action
// changes the timer, a sample from the settings plays through the popup, and the report shows
// the finished session.
import assert from "node:assert/strict";
import { setTimeout as sleep } from "node:timers/promises";
import { after, before, describe, it } from "node:test";
import { Key } from "selenium-webdriver";
import { personal } from "./pagekit.js";
import { testSample } from "../../web/model/banner.js";
import { nowMinute } from "../../web/model/dates.js";
import { taskDetails, withTaskDetails } from "../../web/model/records.js";
import { formatClock } from "../../web/model/focus.js";
import { control, fromMain, inWindow, makeHome, run, startDesktop, stored, waitFor, windowInfo, xwin } from "./lib.js";
import {
  NEAR_END_RUN,
  choose,
  click,
  focusNotices,
  open,
  pausedNearEnd,
  popupClick,
  popupText,
  seed,
  text,
} from "./focusKit.js";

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
    const banner = await waitFor(
      "the banner in the popup",
      async () => {
        const t = await popupText(s);
        return t.includes("Полить цветы") ? t : null;
      },
      30000,
    );
    for (const label of ["Открыть", "Через 10 мин", "Через час"]) assert.ok(banner.includes(label), banner);
    assert.match(banner, /Сорвик · Напоминание/);
    // The page may draw the banner a moment before its report reaches the trace.
    await waitFor("the popup's report", () => home.trace().includes("dispatch kest-preview preview_visible"), 10000);
    // No system notice spoke for the popup.
    assert.deepEqual(
      JSON.parse(await control("Notifications")).filter((n) => n.body.includes("Полить цветы")),
      [],
    );
    // Snoozing from the popup moves the reminder; nothing rings any more.
    assert.equal(await popupClick(s, "Через 10 мин"), true);
    await waitFor("the ringing row gone", async () => (await text(s, ".reminderBanner")) === "", 15000);
    assert.equal(await text(s, ".sharedNav .count.ringing"), "");
  });
});

describe("a task's reminder opened from the popup", () => {
  let home;
  let s;
  let desktop;
  let taskName;
  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    if (new Date().getSeconds() > 45) await sleep((61 - new Date().getSeconds()) * 1000);
    seed(home, (ws) => {
      // Due at the next minute, reminded "К сроку": it comes due while the window runs.
      const minute = nowMinute(Date.now() + 60000);
      const board = ws.boards.find((b) => !b.bin);
      const lane = board.cols.findIndex((c) => !c.bin && c.stage !== "done");
      const at = board.items.findIndex((t) => t.col === lane && !t.bin);
      const task = board.items[at];
      const details = { ...taskDetails(task), time: minute.slice(11), reminder: { minutes: 0, at: minute } };
      board.items[at] = { ...withTaskDetails(task, details), name: "Позвонить в сервис", due: minute.slice(0, 10) };
      taskName = board.items[at].name;
      ws.personal.start = "today";
    });
    s = await open(home);
  });
  after(async () => {
    await s?.close();
    await desktop?.stop();
    home?.remove();
  });

  it("opens the task's editor on its board when the mouse presses Открыть", async () => {
    await waitFor(
      "the banner in the popup",
      async () => (await popupText(s)).includes(taskName) && (await windowInfo("Sorvik · Напоминание"))?.viewable,
      100000,
    );
    // A page's own dialog stands open when the answer comes: the answer waits for it.
    await personal(s.driver, "Счётчики");
    await click(s, "Новый счётчик", ".pageArea");
    await waitFor("the counter dialog", () =>
      s.driver.executeScript(`return !!document.querySelector("dialog.counterDialog[open]")`),
    );
    // Where the button lies on screen: the popup's place plus the button's place in its page.
    const box = await inWindow(
      s.driver,
      "kest-preview",
      `const b = [...document.querySelectorAll("button")].find((x) => x.textContent.trim() === "Открыть");
       const r = b.getBoundingClientRect();
       return { x: r.x + r.width / 2, y: r.y + r.height / 2 };`,
    );
    const popup = await windowInfo("Sorvik · Напоминание");
    await run(
      xwin,
      ["click", String(Math.round(popup.x + box.x)), String(Math.round(popup.y + box.y))],
      home.env,
      10000,
    );
    await waitFor("the popup closed", async () => !(await windowInfo("Sorvik · Напоминание"))?.viewable, 10000);
    assert.equal(await s.driver.executeScript(`return !!document.querySelector("dialog.editor")`), false);
    // Well inside a minute, so the window's minute does not change meanwhile and wake the queue.
    if (new Date().getSeconds() > 50) await sleep((61 - new Date().getSeconds()) * 1000);
    await s.driver.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(
      "the task's editor over its board",
      () =>
        s.driver.executeScript(
          `const d = document.querySelector("dialog.editor[open]");
           return !!d && !!document.querySelector(".boardPage") &&
             [...d.querySelectorAll("input, textarea")].some((x) => x.value === arguments[0]);`,
          taskName,
        ),
      5000,
    );
  });
});

// One program for a block of tests, its alerts shown as the mascot's popup on the fake desktop.
function popupProgram() {
  const p = {};
  before(async () => {
    p.desktop = await startDesktop();
    p.home = makeHome();
    seed(p.home, (ws) => {
      ws.design.alerts = { ...ws.design.alerts, mode: "kest", quiet: false };
    });
    p.s = await open(p.home);
  });
  after(async () => {
    await p.s?.close();
    await p.desktop?.stop();
    p.home?.remove();
  });
  return p;
}

describe("a sample pressed right after start", () => {
  const p = popupProgram();

  it("waits for the popup's page and shows the banner instead of the loading text", async (t) => {
    // The first thing after start, before the popup's page can be ready: the call waits for it.
    const sample = testSample({
      look: null,
      options: { mode: "kest", animation: false, showPet: true },
      theme: "dark",
      row: null,
      boardName: "Сразу после запуска",
    });
    const [status, answer] = await fromMain(p.s.driver, "preview_send", { sample, tray: false });
    assert.deepEqual([status, answer], [200, null]);
    const first = p.home.trace();
    assert.ok(
      first.indexOf("dispatch main preview_send") < first.indexOf("dispatch kest-preview preview_ready"),
      "the call came before the popup was ready",
    );
    await waitFor(
      "the first sample in the popup",
      async () => (await popupText(p.s)).includes("Сразу после запуска"),
      20000,
    );
    await inWindow(
      p.s.driver,
      "kest-preview",
      `document.querySelector("button[aria-label=Закрыть]").click(); return true;`,
    );
    // And the settings' button, pressed as soon as the window shows.
    await click(p.s, "Настройки", "aside");
    await click(p.s, "Кестёнок", "dialog");
    await click(p.s, "Показать сейчас", "dialog");
    const shown = await waitFor(
      "the sample in the popup",
      async () => {
        const t = await popupText(p.s);
        return t.includes("Через 10 с") ? t : null;
      },
      20000,
    );
    assert.ok(shown.includes("Проверка"), shown);
    const trace = p.home.trace();
    const early = trace.indexOf("dispatch main preview_send") < trace.indexOf("dispatch kest-preview preview_ready");
    t.diagnostic(early ? "pressed before the popup's page was ready" : "the popup's page was ready before the press");
    assert.ok(!(await text(p.s)).includes("Окно напоминания ещё загружается"));
  });
});

describe("the end of a focus countdown in the popup", () => {
  let home;
  let s;
  let desktop;
  let taskName;
  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    seed(home, (ws) => {
      taskName = pausedNearEnd(ws, 12);
      ws.personal.start = "focus";
      ws.design.alerts = { ...ws.design.alerts, mode: "kest", quiet: false, sound: true };
    });
    s = await open(home);
  });
  after(async () => {
    await s?.close();
    await desktop?.stop();
    home?.remove();
  });

  it("plays a sample from the settings, shows the banner at the deadline, and its action starts the break", async () => {
    // The popup's page loads after the main one; a sample sent before it is ready is refused.
    await waitFor("the popup's readiness", () => home.trace().includes("dispatch kest-preview preview_ready"), 15000);
    await click(s, "Настройки", "aside");
    await click(s, "Уведомления", "dialog");
    await waitFor("the sound settings", () => choose(s, "Основной звук", "bell"), 10000);
    await click(s, "Кестёнок", "dialog");
    const shownBefore = home.trace().filter((l) => l === "dispatch kest-preview preview_visible").length;
    await click(s, "Показать сейчас", "dialog");
    const sample = await waitFor(
      "the sample in the popup",
      async () => {
        const t = await popupText(s);
        return t.includes("Проверка") ? t : null;
      },
      15000,
    );
    assert.ok(sample.includes("Через 10 с") && !sample.includes("Через час"), sample);
    // The popup reports the shown sample with its sound; the native side plays it.
    await waitFor(
      "the sample reported shown",
      () => home.trace().filter((l) => l === "dispatch kest-preview preview_visible").length > shownBefore,
      10000,
    );
    // Sending the sample applied the settings and closed the dialog.
    await waitFor(
      "the settings closed",
      async () => !(await s.driver.executeScript(`return !!document.querySelector("dialog[open]")`)),
      10000,
    );
    await inWindow(
      s.driver,
      "kest-preview",
      `document.querySelector("button[aria-label=Закрыть]").click(); return true;`,
    );

    await click(s, "Продолжить", ".focusPanel");
    const banner = await waitFor(
      "the focus banner",
      async () => {
        const t = await popupText(s);
        return t.includes("Фокус завершён · 25:00") ? t : null;
      },
      40000,
    );
    assert.ok(banner.includes(taskName) && banner.includes("Перерыв") && banner.includes("Ещё 5 минут"), banner);
    assert.match(banner, /Сорвик · Фокус/);
    assert.deepEqual(await focusNotices(), [], "the popup spoke instead of a system notice");
    assert.equal(await popupClick(s, "Перерыв"), true);
    await waitFor("the break", async () => (await text(s, ".focusPanel")).includes("Время для себя"), 15000);
    await click(s, "Статистика", ".focusPanel");
    // The whole countdown is banked in the run's sessions; the report's today holds the part of
    // them inside the page's today (all of it, but in a day's first minutes only what came after
    // midnight).
    const sessions = await waitFor(
      "the whole countdown stored",
      async () => {
        const run = (await stored(s.driver)).personal.sessions.filter((x) => x.run === NEAR_END_RUN);
        return run.reduce((sum, x) => sum + x.seconds, 0) === 1500 && run;
      },
      10000,
    );
    let last = "";
    await waitFor(
      "today's part of the session in the report",
      async () => {
        const [report, start, end] = await s.driver.executeScript(
          `const start = new Date(); start.setHours(0, 0, 0, 0);
           const end = new Date(start); end.setDate(end.getDate() + 1);
           return [document.querySelector(".focusReport")?.innerText ?? "", start.getTime(), end.getTime()];`,
        );
        const ms = sessions.reduce(
          (sum, x) => sum + Math.max(0, Math.min(end, x.started + x.seconds * 1000) - Math.max(start, x.started)),
          0,
        );
        const wanted =
          ms >= 1000
            ? [taskName, "Сессий · 1", formatClock(Math.floor(ms / 1000))]
            : ["Пока нет времени работы за этот период."];
        last = `${report} (wanted ${wanted.join(", ")})`;
        return wanted.every((w) => report.includes(w));
      },
      10000,
    ).catch((e) => assert.fail(`${e.message}: ${last}`));
  });
});

describe("the popup on a screen without a compositor", () => {
  const p = popupProgram();

  const hex = (css) =>
    css
      .match(/\d+/g)
      .slice(0, 3)
      .map((n) => Number(n).toString(16).padStart(2, "0"))
      .join("");
  const light = (rrggbb) => [0, 2, 4].every((i) => parseInt(rrggbb.slice(i, i + 2), 16) > 200);

  for (const theme of ["dark", "light"])
    it(`shows the ${theme} theme's card and nothing black in its corners or behind the mascot`, async () => {
      const sample = testSample({
        look: null,
        options: { mode: "kest", animation: false, showPet: true },
        theme,
        row: null,
        boardName: `Тема ${theme}`,
      });
      assert.deepEqual(await fromMain(p.s.driver, "preview_send", { sample, tray: false }), [200, null]);
      await waitFor(
        "the banner on screen",
        async () =>
          (await popupText(p.s)).includes(`Тема ${theme}`) && (await windowInfo("Sorvik · Напоминание"))?.viewable,
        20000,
      );
      const card = await inWindow(
        p.s.driver,
        "kest-preview",
        `const c = document.querySelector(".kestToast");
         const r = c.getBoundingClientRect();
         return { top: r.top, background: getComputedStyle(c).backgroundColor };`,
      );
      const at = await windowInfo("Sorvik · Напоминание");
      const top = at.y + Math.round(card.top);
      // Inside the card, its four corners and the mascot's box where the mascot leaves it clear.
      const points = [
        [at.x + 20, top + 60],
        [at.x + 1, top + 1],
        [at.x + at.w - 2, top + 1],
        [at.x + 1, at.y + at.h - 2],
        [at.x + at.w - 2, at.y + at.h - 2],
        [at.x + at.w - 137, at.y + 1],
        [at.x + at.w - 2, at.y + 1],
      ];
      const pixels = async () => {
        const r = await run(xwin, ["pixels", ...points.map(([x, y]) => `${x},${y}`)], process.env, 10000);
        assert.equal(r.code, 0, r.stderr);
        return r.stdout.trim().split("\n");
      };
      // Shown before its page has painted it: the card's inside first, then all of it.
      await waitFor("the card painted", async () => (await pixels())[0] === hex(card.background), 10000);
      const seen = await pixels();
      assert.equal(light(seen[0]), theme === "light", `the card's ground ${seen[0]}`);
      assert.deepEqual(
        seen,
        points.map(() => hex(card.background)),
      );
      await inWindow(
        p.s.driver,
        "kest-preview",
        `document.querySelector("button[aria-label=Закрыть]").click(); return true;`,
      );
      await waitFor("the popup gone", async () => !(await windowInfo("Sorvik · Напоминание"))?.viewable, 10000);
    });
});
