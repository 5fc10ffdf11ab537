// The program left open across a change of day, with the clock of the program, its web processes
// and this test set shortly before it by libfaketime: at the end of a month (31 January), at the
// end of a year (31 December), and on the two days Berlin changes its clocks, with a reminder at
// 02:30, a time that does not exist on the spring day and comes twice on the autumn day.
//
// This file runs itself once per moment under `faketime` (a fixed offset, so the wall clock keeps
// running; the monotonic clock is left alone), each run with its own programs.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { fileURLToPath } from "node:url";
import { after, before, describe, it } from "node:test";
import { addDays, nowMinute } from "../../web/model/dates.js";
import { newHabit } from "../../web/model/habits.js";
import { control, fromMain, makeHome, programTree, session, startDesktop, stored, waitFor } from "./lib.js";
import { seed } from "./focusKit.js";

const HERE = fileURLToPath(import.meta.url);
const RUN = process.env.SORVIK_MIDNIGHT_RUN;
const HOMES = process.env.SORVIK_MIDNIGHT_HOMES;

// The moments, as instants: Moscow keeps UTC+3 all year; Berlin goes from UTC+1 to UTC+2 at 01:00
// UTC on 28 March 2027 and back at 01:00 UTC on 31 October 2027. Two lanes run side by side; the
// moments of a lane one after the other.
const LANES = {
  "the ends of January and of December in Moscow": [
    { run: "month", zone: "Europe/Moscow", at: Date.UTC(2027, 0, 31, 20, 59, 15), homes: 3 },
    { run: "year", zone: "Europe/Moscow", at: Date.UTC(2026, 11, 31, 20, 59, 15), homes: 3 },
  ],
  "the nights Berlin changes its clocks": [
    { run: "spring", zone: "Europe/Berlin", at: Date.UTC(2027, 2, 28, 0, 59, 15), homes: 1 },
    // The same home twice: 02:29 summer time, then 02:29 winter time an hour later.
    { run: "autumn", zone: "Europe/Berlin", at: Date.UTC(2027, 9, 31, 0, 29, 15), homes: 1 },
    { run: "autumn-again", zone: "Europe/Berlin", at: Date.UTC(2027, 9, 31, 1, 29, 15), homes: 0 },
  ],
};

if (!RUN) {
  describe("the program across a change of day", { concurrency: true }, () => {
    let desktop;
    const made = [];
    before(async () => {
      desktop = await startDesktop();
    });
    after(async () => {
      await desktop?.stop();
      for (const home of made) home.remove();
    });
    for (const [lane, moments] of Object.entries(LANES)) {
      it(lane, async () => {
        let homes = [];
        for (const moment of moments) {
          if (moment.homes) {
            homes = Array.from({ length: moment.homes }, () => makeHome());
            made.push(...homes);
          }
          const result = await underFaketime(moment, homes);
          const traces = homes.map((h) => h.trace().slice(-40).join("\n")).join("\n--\n");
          assert.equal(result.code, 0, `${moment.run}:\n${result.out}\nthe programs' last steps:\n${traces}`);
        }
      });
    }
  });
} else {
  const scenario = { month, year, spring, autumn, "autumn-again": autumnAgain }[RUN];
  scenario(HOMES.split(",").map((at) => makeHome({ at })));
}

// Runs this file for one moment; whatever it leaves running is ended here.
function underFaketime(moment, homes) {
  const offset = Math.round((moment.at - Date.now()) / 1000);
  const env = {
    ...process.env,
    TZ: moment.zone,
    FAKETIME_DONT_FAKE_MONOTONIC: "1",
    SORVIK_MIDNIGHT_RUN: moment.run,
    SORVIK_MIDNIGHT_HOMES: homes.map((h) => h.root).join(","),
  };
  // The run is a test file of its own, not a part of this one.
  delete env.NODE_TEST_CONTEXT;
  const args = ["-f", (offset >= 0 ? "+" : "") + offset + "s", process.execPath];
  args.push("--test", "--test-reporter=spec", "--test-timeout=180000", HERE);
  return new Promise((ok) => {
    // A group of its own, so that a run out of time goes with everything it started.
    const child = spawn("faketime", args, { env, stdio: ["ignore", "pipe", "pipe"], detached: true });
    let out = "";
    child.stdout.on("data", (d) => (out += d));
    child.stderr.on("data", (d) => (out += d));
    const timer = setTimeout(() => kill(-child.pid), 200000);
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      kill(-child.pid);
      for (const home of homes) for (const pid of programTree(home)) kill(pid);
      ok({ code: code ?? signal, out });
    });
  });
}

function kill(pid) {
  try {
    process.kill(pid, "SIGKILL");
  } catch {
    // already ended
  }
}

// The local midnight that ends the present day, and a wait for the clock to pass a moment.
const nextMidnight = () => new Date(new Date().setHours(24, 0, 0, 0)).getTime();
// Counted on from now: in the hour that comes twice a local 02:30 would name the first one.
const nextMinute = () => Math.ceil((Date.now() + 1) / 60000) * 60000;
const untilClock = (at, what) => waitFor(what, () => Date.now() >= at, Math.max(0, at - Date.now()) + 5000);
const inTime = (at, what) => assert.ok(Date.now() < at, `${what} took until ${new Date().toString()}`);

const shown = (s, selector) =>
  s.driver.executeScript(
    `return [...document.querySelectorAll(arguments[0])].map((e) => e.textContent.replace(/\\u00a0/g, " ")).join("\\n")`,
    selector,
  );
// Waits until the texts under `selector` pass `test`; a failure names what was last seen.
async function expectText(s, selector, test, timeout = 20000) {
  let last = "";
  try {
    return await waitFor(
      `${selector}`,
      async () => {
        last = await shown(s, selector);
        return test(last) ? last : false;
      },
      timeout,
    );
  } catch {
    assert.fail(`${selector} never passed ${test} in ${timeout} ms; it read: ${JSON.stringify(last)}`);
  }
}
const has =
  (...parts) =>
  (t) =>
    parts.every((p) => t.includes(p));
const lacks =
  (...parts) =>
  (t) =>
    parts.every((p) => !t.includes(p));
const both = (a, b) => (t) => a(t) && b(t);

const press = (s, selector, label) =>
  waitFor(
    `${selector} «${label}»`,
    () =>
      s.driver.executeScript(
        `const b = [...document.querySelectorAll(arguments[0])].find((x) => !x.disabled &&
           (x.getAttribute("aria-label") === arguments[1] || x.title === arguments[1] || x.textContent.trim() === arguments[1]));
         b?.click();
         return !!b;`,
        selector,
        label,
      ),
    20000,
  );

// A sidebar entry by the start of its text (entries may show a count after the name).
const goTo = (s, name) =>
  waitFor(`the sidebar entry ${name}`, () =>
    s.driver.executeScript(
      `const b = [...document.querySelectorAll("aside .navitem")].find((x) => x.textContent.trim().startsWith(arguments[0]));
       b?.click();
       return !!b;`,
      name,
    ),
  );

// Hides the main window to the tray, as its close button does.
async function toTray(s) {
  assert.deepEqual(await fromMain(s.driver, "hide_to_tray", {}), [200, null]);
  await waitFor(
    "the hidden page",
    async () => (await s.driver.executeScript("return document.visibilityState")) === "hidden",
  );
}

// Starts a program in each home on its seeded workspace. Every session begun is in `open`, so that
// the caller ends it however the start went.
async function openAll(homes, seeds, open) {
  return Promise.all(
    homes.map(async (home, i) => {
      seed(home, seeds[i]);
      const s = await session(home);
      open.push(s);
      await waitFor(
        "the main window",
        // A page still busy loading may let a script time out: that is a "not yet".
        () => s.driver.executeScript(`return !!document.querySelector(".shell aside")`).catch(() => false),
        40000,
      );
      return s;
    }),
  );
}

// The system notices whose body names this text, and the ticks a home's program has made.
const notices = async (name) => JSON.parse(await control("Notifications")).filter((n) => n.body.includes(name));
const ticks = (home) => home.trace().filter((l) => l === "event main calendar-tick").length;
// The reminder step follows each tick: after three more, a reminder that was to fire again had.
async function firedOnce(home, name, due) {
  const wait = Math.max(0, due - Date.now()) + 40000;
  await waitFor(`the notice of ${name}`, async () => (await notices(name)).length > 0, wait);
  const seen = ticks(home);
  await waitFor("three more ticks", () => ticks(home) >= seen + 3, 60000);
  assert.equal((await notices(name)).length, 1, `${name} fired once`);
}

const quiet = (ws) => {
  ws.design.alerts = { ...ws.design.alerts, mode: "windows", quiet: false };
};
const firstOpen = (ws) => {
  const board = ws.boards.find((b) => !b.bin);
  const [a, b] = board.items.filter((t) => t.col === 0 && !t.bin);
  return [board, a, b];
};

// My day's workspace: a task planned for today and one for tomorrow, a habit done today, a pinned
// counter five days ahead, a reminder at the coming midnight.
function dayWorkspace(reminder) {
  return (ws) => {
    quiet(ws);
    const [board, a, b] = firstOpen(ws);
    const today = addDays(0);
    const tomorrow = addDays(1);
    ws.personal.start = "today";
    ws.personal.days = { [today]: [{ board: board.id, task: a.id }], [tomorrow]: [{ board: board.id, task: b.id }] };
    const habit = newHabit(addDays(-10), "check", "Зарядка");
    ws.personal.habits = [{ ...habit, log: { [today]: { value: 1, skip: false, note: "" } } }];
    ws.personal.counters = [
      {
        id: "c-midnight",
        name: "Отпуск",
        note: "",
        day: addDays(5),
        time: "",
        mode: "until",
        unit: "days",
        repeat: "once",
        start: addDays(-10),
        pinned: true,
        icon: "plane",
        color: "#9c87ec",
      },
    ];
    ws.reminders = [{ id: "midnight-reminder", name: reminder, at: tomorrow + "T00:00" }];
  };
}
const onPage = (page) => (ws) => {
  quiet(ws);
  ws.personal.start = page;
};

function month(homes) {
  describe("31 January to 1 February, left open", () => {
    const open = [];
    let sessions = [];
    let midnight;
    let names;
    before(async () => {
      midnight = nextMidnight();
      sessions = await openAll(homes, [dayWorkspace("Полночь месяца"), onPage("calendar"), onPage("finance")], open);
    });
    after(async () => {
      for (const s of open) await s.close();
    });

    it("shows the last day of January before midnight", async () => {
      const [day, calendar, finance] = sessions;
      const ws = (await import("../../web/model/demo.js")).demoWorkspace(Date.now());
      const [, a, b] = firstOpen(ws);
      names = [a.name, b.name];
      await expectText(day, ".dayName", (t) => t === "Воскресенье, 31 января");
      await expectText(day, '[data-day-block="plan"]', both(has(a.name), lacks(b.name)));
      await expectText(day, '[data-day-block="habits"]', has("Зарядка", "Выполнено"));
      await expectText(day, '[data-day-block="counters"]', has("До события 5 дней"));
      await expectText(calendar, ".monthTitle", (t) => t === "Январь 2027");
      await expectText(calendar, ".weekdayLine", (t) => t === "Воскресенье · Сегодня");
      await expectText(finance, ".finPeriod", (t) => t === "1 янв. — 31 янв. 2027");
      await toTray(finance);
      inTime(midnight, "the checks before midnight");
    });

    it("moves every open page to 1 February after midnight", async () => {
      const [day, calendar, finance] = sessions;
      await untilClock(midnight + 1000, "midnight");
      const [a, b] = names;
      await expectText(day, ".dayName", (t) => t === "Понедельник, 1 февраля");
      await expectText(day, '[data-day-block="plan"]', both(has(b), lacks(a)));
      await expectText(day, '[data-day-block="habits"]', both(has("Зарядка", "Отметить"), lacks("Выполнено")));
      await expectText(day, '[data-day-block="counters"]', has("До события 4 дня"));
      await expectText(calendar, ".monthTitle", (t) => t === "Февраль 2027");
      await expectText(calendar, ".weekdayLine", (t) => t === "Понедельник · Сегодня");
      await expectText(finance, ".finPeriod", (t) => t === "1 февр. — 28 февр. 2027");
      await firedOnce(homes[0], "Полночь месяца", midnight);
    });
  });
}

// A paused work timer of the first open task with ten minutes banked in a session from 23:20.
function focusWorkspace(ws) {
  quiet(ws);
  const [board, a] = firstOpen(ws);
  const ref = { board: board.id, task: a.id };
  const run = "4a4f1a52-6c1e-4d55-9d0e-0b6f0e1f2a10";
  ws.personal.start = "focus";
  ws.personal.focus = ref;
  ws.personal.timer = { run, mode: "work", limit: 3600, since: 0, elapsed: 600 };
  ws.personal.sessions = [
    { id: "0d6b7c1e-9f7a-4b1e-8f55-3c2a1d0e9b88", run, task: ref, started: nextMidnight() - 40 * 60000, seconds: 600 },
  ];
}
function remindersWorkspace(name) {
  return (ws) => {
    quiet(ws);
    ws.personal.start = "reminders";
    ws.reminders = [{ id: "year-reminder", name, at: addDays(1) + "T00:00" }];
  };
}
const pad = (n) => String(n).padStart(2, "0");
const clockOf = (seconds) => pad(Math.floor(seconds / 60)) + ":" + pad(seconds % 60);

function year(homes) {
  describe("31 December to 1 January, left open", () => {
    const open = [];
    let sessions = [];
    let midnight;
    before(async () => {
      midnight = nextMidnight();
      sessions = await openAll(homes, [focusWorkspace, remindersWorkspace("Новогоднее"), onPage("diary")], open);
    });
    after(async () => {
      for (const s of open) await s.close();
    });

    it("shows the last day of 2026 before midnight", async () => {
      const [focus, reminders, diary] = sessions;
      await press(focus, ".focusPanel button", "Продолжить");
      await expectText(focus, ".focusPanel", has("Сегодня 10 мин"));
      await expectText(
        reminders,
        ".reminderCenter",
        both(has("Предстоящие", "Новогоднее", "1 янв. 2027"), lacks("Требуют внимания")),
      );
      await toTray(reminders);
      await press(diary, "form.gateForm button", "Создать дневник");
      await expectText(diary, ".diaryCalendar .monthHead", (t) => t === "Декабрь 2026");
      await expectText(diary, ".diaryCalendar [aria-current=date]", (t) => t === "31");
      inTime(midnight, "the checks before midnight");
    });

    it("splits the focus session at midnight and moves every page to 2027", async () => {
      const [focus, reminders, diary] = sessions;
      await untilClock(midnight + 2000, "midnight");
      await expectText(diary, ".diaryCalendar .monthHead", (t) => t === "Январь 2027");
      await expectText(diary, ".diaryCalendar [aria-current=date]", (t) => t === "1");
      await expectText(reminders, ".reminderCenter", both(has("Требуют внимания", "Новогоднее"), lacks("Предстоящие")));
      await firedOnce(homes[1], "Новогоднее", midnight);

      // The running segment, banked now, is one session from before midnight to after it; today
      // counts only its part after midnight, the week all of it.
      await press(focus, ".focusPanel button", "Пауза");
      const banked = await waitFor("the banked session", async () => {
        const ws = await stored(focus.driver);
        return ws.personal?.sessions?.length === 2 ? ws.personal.sessions[1] : false;
      });
      assert.ok(banked.started < midnight && banked.started + banked.seconds * 1000 > midnight, JSON.stringify(banked));
      const after = Math.floor((banked.started + banked.seconds * 1000 - midnight) / 1000);
      await press(focus, ".focusPanel button", "Статистика");
      const week = Math.floor((600 + banked.seconds) / 60);
      await expectText(
        focus,
        ".focusReport summary",
        has("Сегодня · 0 мин · сессий 1", `Эта неделя · ${week} мин · сессий 1`),
      );
      await expectText(focus, ".focusReport .reportRow", has("Сессий · 1", clockOf(after)));

      // The pages opened now, in the program started in 2026, read 2027.
      await goTo(focus, "Мой день");
      await expectText(focus, ".dayName", (t) => t === "Пятница, 1 января");
      await expectText(focus, ".weekStrip [aria-current=date]", (t) => t === "Пт1");
      assert.equal(
        await focus.driver.executeScript(
          `return document.querySelector(".weekStrip [aria-current=date]").getAttribute("aria-label")`,
        ),
        "1 января 2027 г.",
      );
      await goTo(focus, "Календарь");
      await expectText(focus, ".monthTitle", (t) => t === "Январь 2027");
    });
  });
}

// A daily reminder at 02:30 on the day Berlin's clocks change, stored before that night.
function nightWorkspace(name) {
  return (ws) => {
    quiet(ws);
    ws.personal.start = "reminders";
    ws.reminders = [
      { id: "night-reminder", name, at: addDays(0) + "T02:30", repeat: { kind: "daily", step: 1, until: null } },
    ];
  };
}

// 01:59 winter time; a minute later it is 03:00 summer time and 02:30 never comes.
function spring([home]) {
  describe("02:30 on the day the clocks go forward", () => {
    const open = [];
    let s;
    before(async () => {
      [s] = await openAll([home], [nightWorkspace("Весенний полив")], open);
    });
    after(async () => {
      for (const x of open) await x.close();
    });

    it("fires the reminder once at 03:00 and moves it to tomorrow's 02:30", async () => {
      assert.ok(nowMinute().slice(11) < "02:00", nowMinute());
      // The reminder reads as it was set, though the clock skips that time tonight.
      await expectText(
        s,
        ".reminderCenter",
        both(has("Предстоящие", "Весенний полив", "28 мар. 2027 г., 02:30"), lacks("Требуют внимания")),
      );
      // Tonight's 02:30 is no moment the editor takes.
      await press(s, ".reminderItem button", "Изменить напоминание · Весенний полив");
      await expectText(s, "dialog.reminderEditor [role=alert]", (t) => t === "Выберите дату и время в будущем.");
      await press(s, "dialog.reminderEditor button", "Отмена");
      await waitFor(
        "the editor closed",
        async () => !(await s.driver.executeScript(`return !!document.querySelector("dialog.reminderEditor[open]")`)),
      );
      await firedOnce(home, "Весенний полив", nextMinute());
      assert.equal(nowMinute().slice(11, 13), "03");
      await expectText(s, ".reminderCenter", has("Требуют внимания", "Весенний полив", "Далее 29 мар. 2027 г., 02:30"));
    });
  });
}

// 02:29 summer time: the reminder fires at 02:30. The same program's home an hour later, at 02:29
// winter time: 02:30 comes again, and nothing fires twice.
function autumn([home]) {
  describe("02:30 the first time on the day the clocks go back", () => {
    const open = [];
    before(async () => {
      await openAll([home], [nightWorkspace("Осенний полив")], open);
    });
    after(async () => {
      for (const x of open) await x.close();
    });

    it("fires the reminder once", async () => {
      assert.ok(nowMinute().slice(11) < "02:30", nowMinute());
      await firedOnce(home, "Осенний полив", nextMinute());
    });
  });
}

function autumnAgain([home]) {
  describe("02:30 the second time on the day the clocks go back", () => {
    const open = [];
    let s;
    before(async () => {
      s = await session(home);
      open.push(s);
      await waitFor(
        "the main window",
        // A page still busy loading may let a script time out: that is a "not yet".
        () => s.driver.executeScript(`return !!document.querySelector(".shell aside")`).catch(() => false),
        40000,
      );
    });
    after(async () => {
      for (const x of open) await x.close();
    });

    it("does not fire it again", async () => {
      assert.ok(nowMinute().slice(11) < "02:30", nowMinute());
      const before = (await notices("Осенний полив")).length;
      assert.equal(before, 1);
      await untilClock(nextMinute(), "02:30 the second time");
      const seen = ticks(home);
      await waitFor("three more ticks", () => ticks(home) >= seen + 3, 60000);
      assert.equal((await notices("Осенний полив")).length, 1);
      await expectText(s, ".reminderCenter", has("Осенний полив", "Далее 1 нояб. 2027 г., 02:30"));
    });
  });
}
