// The daily pages in the real program: my day lists today's tasks and finishes one, its blocks
// reordered and hidden; a habit of every kind created and marked on three days with its streak;
// a counter with its reminders pinned to my day. After a restart all of it is back.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { makeHome, session, stored, waitFor } from "./lib.js";
import { press } from "./pagekit.js";
import { readableFaults } from "./readable.js";

const KINDS = [
  ["check", "Зарядка"],
  ["count", "Вода"],
  ["minutes", "Чтение"],
  ["limit", "Кофе"],
  ["avoid", "Без сладкого"],
  ["steps", "Шаги"],
];
// A value that reaches each kind's default goal (a limit of 1, no goal for steps).
const VALUES = { count: "2", minutes: "25", limit: "0", steps: "8000" };
const COUNTER = "Поездка к морю";

const pressLabel = (driver, label) =>
  waitFor(
    `the button «${label}»`,
    () =>
      driver.executeScript(
        `const el = [...document.querySelectorAll("[aria-label], button[title]")].find((e) => (e.getAttribute("aria-label") ?? e.title) === arguments[0]);
       if (!el || el.disabled) return false;
       el.click();
       return true;`,
        label,
      ),
    20000,
  );
const one = (driver, selector) =>
  waitFor(selector, async () => (await driver.findElements(By.css(selector)))[0] ?? false, 20000);
const gone = (driver, selector) =>
  waitFor(`${selector} to close`, async () => (await driver.findElements(By.css(selector))).length === 0, 20000);
const text = (driver, selector) =>
  driver.executeScript(`return document.querySelector(arguments[0])?.textContent ?? ""`, selector);
const waitText = (driver, selector, wanted) =>
  waitFor(
    `${selector} to read ${wanted}`,
    async () => (await text(driver, selector)).replace(/\u00a0/g, " ") === wanted,
    20000,
  );
// A React-controlled field set as typing would.
const setField = (driver, selector, value) =>
  driver.executeScript(
    `const el = document.querySelector(arguments[0]);
     const proto = el.tagName === "SELECT" ? HTMLSelectElement.prototype : el.tagName === "TEXTAREA" ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
     Object.getOwnPropertyDescriptor(proto, "value").set.call(el, arguments[1]);
     el.dispatchEvent(new Event(el.tagName === "SELECT" ? "change" : "input", { bubbles: true }));`,
    selector,
    value,
  );
// Days and the long date the page writes, in the page's own engine.
const pageDay = (driver, offset) =>
  driver.executeScript(
    `const d = new Date(); d.setHours(12, 0, 0, 0); d.setDate(d.getDate() + arguments[0]);
    const p = (n) => String(n).padStart(2, "0");
    return { day: d.getFullYear() + "-" + p(d.getMonth() + 1) + "-" + p(d.getDate()),
      label: new Intl.DateTimeFormat("ru-RU", { day: "numeric", month: "long", year: "numeric" }).format(d) };`,
    offset,
  );
const workspaceOf = (loaded) => loaded.workspace ?? loaded;
// Whole days from the page's today to a day; a run may pass midnight between two checks.
const daysTo = (driver, day) =>
  driver.executeScript(
    `const [y, m, d] = arguments[0].split("-").map(Number);
    const today = new Date(); today.setHours(12, 0, 0, 0);
    return Math.round((new Date(y, m - 1, d, 12) - today) / 86400000);`,
    day,
  );
// My day on a day (the page opens it on today): through the week's strip, or back a day at a time
// until the day is in the strip.
async function showDay(driver, day) {
  const label = await driver.executeScript(
    `const [y, m, d] = arguments[0].split("-").map(Number);
    return new Intl.DateTimeFormat("ru-RU", { day: "numeric", month: "long", year: "numeric" }).format(new Date(y, m - 1, d, 12));`,
    day,
  );
  await waitFor(`my day on ${label}`, () =>
    driver.executeScript(
      `const strip = [...document.querySelectorAll(".weekStrip button")];
       if (strip.find((b) => b.getAttribute("aria-pressed") === "true")?.getAttribute("aria-label") === arguments[0]) return true;
       (strip.find((b) => b.getAttribute("aria-label") === arguments[0]) ?? document.querySelector('[aria-label="Предыдущий день"]'))?.click();
       return false;`,
      label,
    ),
  );
}
// The counter's line on my day, in days from the page's today to its day.
const counterShown = (driver, day) =>
  waitFor(`the pinned counter on my day, to ${day}`, async () => {
    const left = await daysTo(driver, day);
    return driver.executeScript(
      `return !!document.querySelector(".counterWidget .pinnedCounter")?.textContent.replace(/\u00a0/g, " ").includes(arguments[0])`,
      `До события ${left} дней`,
    );
  });

async function visit(driver, name) {
  await waitFor(
    "the main window",
    async () => driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
    30000,
  );
  await press(driver, ".areaSwitch button", "Личное");
  await waitFor(`the page ${name}`, () =>
    driver.executeScript(
      `const nav = [...document.querySelectorAll(".personalNav .navitem")].find((b) => b.textContent.startsWith(arguments[0]));
       nav?.click();
       return !!nav;`,
      name,
    ),
  );
}

// Opens the day in the chosen habit's calendar and marks it. The calendar shows the month last
// shown, which may lie before or after the day's (yesterday is last month on the 1st, last year on
// 1 January): it goes back or forward by the month's first day in the page's own long date.
async function markOn(driver, kind, { day, label }) {
  await waitFor(`the calendar day ${label}`, () =>
    driver.executeScript(
      `const days = [...document.querySelectorAll(".habitCalendar .calDay")];
       const day = days.find((b) => b.getAttribute("aria-label").startsWith(arguments[0] + " ·"));
       if (day) { day.click(); return true; }
       const long = new Intl.DateTimeFormat("ru-RU", { day: "numeric", month: "long", year: "numeric" });
       const [y, m] = arguments[1].split("-").map(Number);
       const shown = days[0]?.getAttribute("aria-label") ?? "";
       for (let k = 1; k <= 24; k += 1) {
         for (const [step, button] of [[k, "Предыдущий месяц"], [-k, "Следующий месяц"]]) {
           if (!shown.startsWith(long.format(new Date(y, m - 1 + step, 1, 12)) + " ·")) continue;
           document.querySelector('[aria-label="' + button + '"]').click();
           return false;
         }
       }
       return false;`,
      label,
      day,
    ),
  );
  await one(driver, "dialog.habitDialog");
  if (kind === "check") await press(driver, "dialog.habitDialog button", "Выполнено");
  else if (kind === "avoid") await press(driver, "dialog.habitDialog button", "Удалось воздержаться");
  else {
    await setField(driver, "dialog.habitDialog input[type=number]", VALUES[kind]);
    await press(driver, "dialog.habitDialog button", "Сохранить");
  }
  await gone(driver, "dialog.habitDialog");
}

describe("my day, habits and counters in the real program", () => {
  let home;
  let s;
  // The day the plan was made for, as stored.
  let planned;
  before(async () => {
    home = makeHome();
    s = await session(home);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("plans and finishes today's task, rearranges the blocks, tracks a habit of every kind and a counter", async () => {
    const d = s.driver;
    await visit(d, "Мой день");
    // The first run's sample boards have a task due today in a lane before «Готово».
    const task = await waitFor("a task due today", () =>
      d.executeScript(
        `return document.querySelector(".day-ideas .daySuggestion .taskOpen strong")?.textContent ?? false`,
      ),
    );
    await pressLabel(d, "В мой день · " + task);
    await waitText(d, ".dayWelcome h2", "Выполнено 0 из 1");
    await pressLabel(d, "Завершить · " + task);
    await waitText(d, ".dayWelcome h2", "План выполнен 1 из 1");
    planned = await waitFor(
      "the stored plan",
      async () =>
        Object.entries(workspaceOf(await stored(d)).personal?.days ?? {}).find(([, refs]) => refs.length)?.[0] ?? false,
      20000,
    );

    await pressLabel(d, "Настроить блоки");
    await one(d, "dialog.layoutEditor");
    assert.deepEqual(await readableFaults(d, "dialog.layoutEditor"), []);
    await pressLabel(d, "Скрыть · Финансы");
    await d.executeScript(`document.querySelector('[data-move-block="schedule"]').focus()`);
    await (await one(d, '[data-move-block="schedule"]')).sendKeys("\uE012");
    await waitFor("the schedule in the main column", () =>
      d.executeScript(
        `return document.querySelector(".miniColumn .miniList [data-day-block]")?.dataset.dayBlock === "schedule"`,
      ),
    );
    await press(d, "dialog.layoutEditor button", "Применить");
    await gone(d, "dialog.layoutEditor");
    await waitFor("the new arrangement", () =>
      d.executeScript(
        `return document.querySelector(".dayColumn.main .dayBlock")?.classList.contains("day-schedule") && !document.querySelector(".day-finance")`,
      ),
    );

    await visit(d, "Привычки");
    const start = await pageDay(d, -2);
    for (const [kind, name] of KINDS) {
      await press(d, ".habitsPage button", "Новая привычка");
      await one(d, "dialog.habitSettings");
      await setField(d, "dialog.habitSettings [name=name]", name);
      await setField(d, "dialog.habitSettings [name=kind]", kind);
      await setField(d, "dialog.habitSettings [name=start]", start.day);
      await press(d, "dialog.habitSettings button", "Создать");
      await gone(d, "dialog.habitSettings");
      await press(d, ".habitName strong", name);
      await waitText(d, ".habitDetails h3", name);
      // The three days are taken at once, so a midnight between two marks leaves no gap.
      const days = [];
      for (const offset of [-2, -1, 0]) days.push(await pageDay(d, offset));
      for (const day of days) await markOn(d, kind, day);
      await waitText(d, ".habitDetails .streaks strong", "3 дня");
    }
    assert.deepEqual(await readableFaults(d, ".habitsPage"), []);

    await visit(d, "Счётчики");
    await press(d, ".countersPage button", "Новый счётчик");
    await one(d, "dialog.counterDialog");
    await setField(d, "dialog.counterDialog [name=name]", COUNTER);
    const event = (await pageDay(d, 10)).day;
    await setField(d, "dialog.counterDialog [name=day]", event);
    await d.executeScript(`document.querySelector("dialog.counterDialog [name=alertDay]").click();
      document.querySelector("dialog.counterDialog [name=pinned]").click();`);
    await setField(d, "dialog.counterDialog [name=lead]", "3");
    await setField(d, "dialog.counterDialog [name=alertTime]", "08:30");
    assert.deepEqual(await readableFaults(d, "dialog.counterDialog"), []);
    await press(d, "dialog.counterDialog button", "Создать");
    await gone(d, "dialog.counterDialog");
    await waitFor("the counter's days", async () => {
      const left = await daysTo(d, event);
      return (await text(d, ".counterCard .value")).replace(/\u00a0/g, " ") === `${left} дней`;
    });

    await visit(d, "Мой день");
    await counterShown(d, event);
    // Everything above has reached the store.
    await waitFor(
      "the saved workspace",
      async () => {
        const ws = workspaceOf(await stored(d));
        return (
          (ws.personal?.habits?.length === 6 &&
            ws.personal.counters?.length === 1 &&
            ws.reminders?.filter((r) => r.id.startsWith("counter/")).length === 2) ||
          false
        );
      },
      20000,
    );
  });

  it("after a restart the plan, the blocks, the habits with their streaks and the counter are back", async () => {
    await s.close();
    s = await session(home);
    const d = s.driver;
    await visit(d, "Мой день");
    const ws = workspaceOf(await stored(d));
    const counter = ws.personal.counters[0];
    await counterShown(d, counter.day);
    // A midnight since the plan makes it yesterday's.
    await showDay(d, planned);
    await waitText(d, ".dayWelcome h2", "План выполнен 1 из 1");
    assert.equal(
      await d.executeScript(
        `return document.querySelector(".dayColumn.main .dayBlock").classList.contains("day-schedule")`,
      ),
      true,
    );
    assert.equal(await d.executeScript(`return !!document.querySelector(".day-finance")`), false);

    await visit(d, "Привычки");
    for (const [, name] of KINDS) {
      await press(d, ".habitName strong", name);
      await waitText(d, ".habitDetails h3", name);
      await waitText(d, ".habitDetails .streaks strong", "3 дня");
    }
    assert.deepEqual(
      ws.personal.habits.map((h) => h.kind),
      KINDS.map(([kind]) => kind),
    );
    assert.equal(counter.name, COUNTER);
    assert.deepEqual(
      ws.reminders
        .filter((r) => r.id.startsWith("counter/"))
        .map((r) => [r.id, r.at.slice(11)])
        .sort(),
      [
        [`counter/${counter.id}/0`, "08:30"],
        [`counter/${counter.id}/3`, "08:30"],
      ],
    );
    await visit(d, "Счётчики");
    await waitText(d, ".counterCard .counterName", COUNTER);
  });
});
