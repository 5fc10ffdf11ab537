// Every page of the main window, the menus and dialogs it opens without data it lacks, and every
// helper window's page, in a dark and a light theme at two window sizes: no text under the AA
// contrast ratio, no control without a name, no control whose content spills out of it, that
// overlaps another control or whose middle another element covers.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { By } from "selenium-webdriver";
import { inWindow, makeHome, session, stored, waitFor } from "./lib.js";
import { press } from "./pagekit.js";
import { AXE, CHECK, describeFaults, movedByMessage, readableFaults } from "./readable.js";
import { LONG, withLongNames } from "./longNames.js";

const SIZES = [
  [1240, 820],
  [1920, 1080],
];
const THEMES = ["dark", "light"];
const HELPERS = ["quick", "focus-mini", "kest-preview"];

async function useTheme(driver, theme) {
  const loaded = await stored(driver);
  const workspace = loaded.workspace ?? loaded;
  workspace.design = { ...workspace.design, theme, intro: "new" };
  const answer = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" },
       body: JSON.stringify({ request: { type: "save", workspace: arguments[0] } }) }).then((r) => r.status).then(done, (e) => done(String(e)));`,
    workspace,
  );
  assert.equal(answer, 200);
  await driver.navigate().refresh();
  await shellReady(driver);
}

async function shellReady(driver) {
  await waitFor(
    "the main window",
    () => driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
    30000,
  );
}

// The fixture's long names, saved over the first run's workspace.
async function useLongNames(driver) {
  const loaded = await stored(driver);
  const now = await driver.executeScript("return Date.now()");
  const answer = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" },
       body: JSON.stringify({ request: { type: "save", workspace: arguments[0] } }) }).then((r) => r.status).then(done, (e) => done(String(e)));`,
    withLongNames(loaded.workspace ?? loaded, now),
  );
  assert.equal(answer, 200);
  await driver.navigate().refresh();
  await shellReady(driver);
}

// The diary page open on a diary without a code holding one entry with a long name (made on the
// first visit, opened again after each reload).
async function openDiary(driver) {
  await click(driver, "#mk .areaSwitch button", "Личное");
  await waitFor("the diary page", () =>
    driver.executeScript(
      `const nav = [...document.querySelectorAll("#mk aside button.navitem")].find((b) => b.textContent.trim().startsWith("Дневник"));
       nav?.click();
       return !!nav;`,
    ),
  );
  const state = await waitFor(
    "the diary or its gate",
    () =>
      driver.executeScript(
        `if (document.querySelector("#mk .diaryBar")) return "open";
         const submit = document.querySelector("#mk form.gateForm button[type=submit]");
         return submit && !submit.disabled ? submit.textContent.trim() : "";`,
      ),
    15000,
  );
  if (state !== "open") await press(driver, "#mk form.gateForm button", state);
  await waitFor(
    "the open diary",
    () => driver.executeScript(`return !!document.querySelector("#mk .diaryBar")`),
    15000,
  );
  if (!(await driver.executeScript(`return !!document.querySelector("#mk .pageCard .cardBody")`))) {
    await press(driver, "#mk .diaryBar button", "Новая запись");
    await waitFor("the diary editor", () =>
      driver.executeScript(`return !!document.querySelector("dialog.diaryEditor[open] textarea")`),
    );
    await (
      await driver.findElement(By.css('dialog.diaryEditor input[aria-label="Заголовок"]'))
    ).sendKeys(LONG.slice(0, 120));
    await (await driver.findElement(By.css("dialog.diaryEditor textarea"))).sendKeys(LONG);
    await press(driver, "dialog.diaryEditor button", "Сохранить");
    await waitFor(
      "the saved entry",
      () =>
        driver.executeScript(
          `return !document.querySelector("dialog.diaryEditor") && !!document.querySelector("#mk .pageCard .cardBody")`,
        ),
      15000,
    );
  }
  await settle(driver);
}

// Lets the page settle: lazy views commit, fonts load, transitions end.
async function settle(driver) {
  await driver.executeAsyncScript(`
    const done = arguments[arguments.length - 1];
    document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => done(true), 250))));`);
  await waitFor(
    "no loading frame",
    async () => !(await driver.executeScript(`return !!document.querySelector("#mk p.loading")`)),
    10000,
  ).catch(() => {});
}

// A right click as the page sees it, in the middle of the first element the selector finds.
const rightClick = (driver, selector) =>
  driver.executeScript(
    `const el = document.querySelector(arguments[0]);
     if (!el) return false;
     const r = el.getBoundingClientRect();
     el.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: r.left + r.width / 2, clientY: r.top + r.height / 2, button: 2 }));
     return true;`,
    selector,
  );

const click = (driver, selector, text) =>
  driver.executeScript(
    `const el = [...document.querySelectorAll(arguments[0])].find((e) => !arguments[1] || e.textContent.trim() === arguments[1]);
     if (!el) return false;
     el.click();
     return true;`,
    selector,
    text ?? "",
  );

async function closeDialogs(driver) {
  await driver.executeScript(
    `for (const d of document.querySelectorAll("dialog[open]")) d.dispatchEvent(new Event("cancel", { cancelable: true }));`,
  );
  await driver.executeScript(`document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));`);
  await settle(driver);
}

// The places to look at, each opened from the page as it is now.
async function places(driver) {
  const out = [];
  const areas = await driver.executeScript(
    `return [...document.querySelectorAll("#mk .areaSwitch button")].map((b) => b.textContent.trim())`,
  );
  for (const area of areas) {
    await click(driver, "#mk .areaSwitch button", area);
    await settle(driver);
    const entries = await driver.executeScript(
      `return [...document.querySelectorAll("#mk aside button.navitem")].map((b) => b.textContent.trim()).filter((t) => t && t !== "Новая доска" && t !== "Настройки")`,
    );
    for (const entry of entries) out.push({ area, entry });
  }
  return out;
}

async function openPlace(driver, { area, entry }) {
  await click(driver, "#mk .areaSwitch button", area);
  await settle(driver);
  await click(driver, "#mk aside button.navitem", entry);
  await settle(driver);
}

describe("every page stays readable", () => {
  let home;
  let s;
  const faults = [];
  const seen = new Set();
  const note = (where, list) => {
    seen.add(where.split(" ").slice(2).join(" "));
    const text = describeFaults(where, list);
    if (text) faults.push(text);
  };
  before(async () => {
    home = makeHome();
    s = await session(home);
    await shellReady(s.driver);
    await useLongNames(s.driver);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("tells each kind of fault when one is planted", async () => {
    const d = s.driver;
    await d.executeScript(`
      const box = document.createElement("div");
      box.id = "planted";
      box.style.cssText = "position:fixed;left:300px;top:200px;z-index:99999;background:#fff;padding:20px;display:grid;gap:12px;justify-items:start";
      box.innerHTML = '<button type="button" style="color:#ff858b;background:#ff858b;border:0">В корзину</button>' +
        '<button type="button" style="width:30px;overflow:visible;white-space:nowrap;color:#000;background:#fff">Длинная подпись</button>' +
        '<div style="display:flex"><button type="button" style="color:#000;background:#fff">Первая кнопка</button>' +
        '<button type="button" style="margin-left:-30px;color:#000;background:#fff">Соседняя</button></div>' +
        '<button type="button" style="color:#000;background:#fff"></button>' +
        '<div style="position:relative"><button type="button" style="color:#000;background:#fff">Под крышкой</button>' +
        '<span style="position:absolute;inset:0"></span></div>' +
        '<select aria-label="Валюта" style="appearance:auto"><option>RUB</option></select>' +
        // A page that scrolls sideways, a card its title runs out of, a name set a word a line.
        '<div style="width:200px;height:60px;overflow:auto"><div style="width:400px;height:10px"></div></div>' +
        '<div style="width:120px;border:1px solid #000"><b style="white-space:nowrap">Длинное название карточки</b></div>' +
        '<p style="width:60px;margin:0">Один очень длинный заголовок без места</p>' +
        // White text over a picture, with no backing of its own.
        '<div style="position:relative;width:300px;height:100px"><svg width="300" height="100" style="position:absolute;inset:0"><rect width="300" height="100" fill="#f0f0f0"/></svg>' +
        '<span style="position:relative;color:#fff">Мой кестёнок</span></div>' +
        // An icon on the baseline, touching its label.
        '<button type="button" style="color:#000;background:#fff;font-size:14px"><svg class="icon" width="12" height="12"></svg>Записать</button>';
      document.body.append(box);`);
    try {
      const kinds = new Set((await readableFaults(d, "#planted")).map((f) => f.kind));
      for (const kind of [
        "text-contrast",
        "overflow",
        "overlap",
        "button-name",
        "covered",
        "undressed",
        "sideways",
        "spill",
        "squeezed",
        "over-picture",
        "icon-gap",
      ])
        assert.ok(kinds.has(kind), kind);
    } finally {
      await d.executeScript(`document.getElementById("planted")?.remove()`);
    }
    assert.deepEqual(
      (await readableFaults(d)).filter((f) => f.kind === "undressed"),
      [],
    );
  });

  it("tells a scrolling list that holds rows in no height", async () => {
    const d = s.driver;
    await d.executeScript(`
      const box = document.createElement("div");
      box.id = "plantedList";
      box.style.cssText = "position:fixed;left:300px;top:200px;z-index:99999;width:200px;background:#fff";
      box.innerHTML = '<div class="rows" style="height:0;overflow:auto"><button type="button">Найденная задача</button></div>';
      document.body.append(box);`);
    try {
      const found = (await readableFaults(d, "#plantedList")).filter((f) => f.kind === "collapsed");
      assert.deepEqual(
        found.map((f) => f.what),
        ["div.rows «Найденная задача»"],
      );
      await d.executeScript(`document.querySelector("#plantedList .rows").style.height = "auto"`);
      assert.deepEqual(
        (await readableFaults(d, "#plantedList")).filter((f) => f.kind === "collapsed"),
        [],
      );
    } finally {
      await d.executeScript(`document.getElementById("plantedList")?.remove()`);
    }
  });

  it("tells a tooltip left behind by its closed dialog, and the page's own leave with theirs", async () => {
    const d = s.driver;
    const tooltips = async () => (await readableFaults(d)).filter((f) => f.kind === "tooltip");
    const plant = (leftover) =>
      d.executeScript(
        `
        const dialog = document.createElement("dialog");
        dialog.id = "plantedDialog";
        dialog.innerHTML = '<button type="button" title="Закрыть" aria-describedby="plantedTip" style="margin:40px">✕</button>';
        document.querySelector("#mk").append(dialog);
        dialog.showModal();
        if (arguments[0]) {
          const tip = document.createElement("div");
          tip.id = "plantedTip";
          tip.setAttribute("role", "tooltip");
          tip.textContent = "Закрыть";
          tip.style.cssText = "position:fixed;left:10px;top:10px;background:#000;color:#fff;padding:4px";
          document.body.append(tip);
        }`,
        leftover,
      );
    // Left behind: the dialog closes, its tooltip stays.
    await plant(true);
    await d.executeScript(`const g = document.getElementById("plantedDialog"); g.close(); g.remove();`);
    try {
      assert.deepEqual(
        (await tooltips()).map((f) => f.what),
        ["«Закрыть»"],
      );
    } finally {
      await d.executeScript(`document.getElementById("plantedTip")?.remove()`);
    }
    assert.deepEqual(await tooltips(), []);
    // The page's own tooltip, shown by a real pointer resting on the button; Escape closes the
    // dialog under the pointer, which does not move.
    await plant(false);
    try {
      await d
        .actions()
        .move({ origin: await d.findElement(By.css("#plantedDialog button")) })
        .perform();
      await waitFor(
        "the page's tooltip",
        () => d.executeScript(`return document.querySelector(".sorvikTip:not([hidden])")?.textContent === "Закрыть"`),
        5000,
      );
      assert.deepEqual(await tooltips(), []);
      await d.actions().sendKeys("\uE00C").perform();
      await waitFor(
        "the dialog closed",
        async () => !(await d.executeScript(`return document.getElementById("plantedDialog").open`)),
        5000,
      );
      await settle(d);
      assert.equal(await d.executeScript(`return document.querySelector(".sorvikTip:not([hidden])")`), null);
      assert.deepEqual(await tooltips(), []);
    } finally {
      await d.executeScript(`document.getElementById("plantedDialog")?.remove()`);
      await d.actions().move({ x: 1, y: 1 }).perform();
    }
  });

  it("tells a control that a dialog's message moves, and not one beside a message kept in place", async () => {
    const d = s.driver;
    for (const [line, moved] of [
      ["", ["button «Сохранить»", "input «Сумма»"]],
      ["min-height:1.5em", []],
    ]) {
      await d.executeScript(
        `const dialog = document.createElement("dialog");
         dialog.id = "plantedMessage";
         dialog.innerHTML = '<input aria-label="Сумма"><p id="plantedSay" role="alert" style="margin:0;' + arguments[0] + '"></p><button type="button">Сохранить</button>';
         document.body.append(dialog);
         dialog.showModal();`,
        line,
      );
      try {
        const found = await movedByMessage(d, "#plantedMessage", async () => {
          await d.executeScript(`document.getElementById("plantedSay").textContent = "Проверьте сумму."`);
          return "Проверьте сумму.";
        });
        assert.deepEqual(
          found.map((f) => f.what).sort(),
          moved,
          describeFaults(line || "a message that takes room", found),
        );
      } finally {
        await d.executeScript(`document.getElementById("plantedMessage")?.remove()`);
      }
    }
  });

  it("keeps the controls of the finance and task editors in place while their messages show", async () => {
    const d = s.driver;
    await d.manage().window().setRect({ width: SIZES[0][0], height: SIZES[0][1] });
    const where = (what) => `dark ${SIZES[0][0]}×${SIZES[0][1]} ${what}`;
    const text = (selector) =>
      d.executeScript(
        `return [...document.querySelectorAll(arguments[0])].map((n) => n.textContent.trim()).filter(Boolean).join(" ")`,
        selector,
      );
    const element = (selector, name) =>
      waitFor(
        `${selector} «${name ?? ""}»`,
        async () =>
          (await d.executeScript(
            `return [...document.querySelectorAll(arguments[0])].find((e) => !arguments[1] || e.textContent.trim() === arguments[1]) ?? null`,
            selector,
            name ?? "",
          )) ?? false,
        15000,
      );
    const found = [];
    const check = async (what, scope, provoke) => {
      const list = await movedByMessage(d, scope, provoke);
      note(where(what), list);
      found.push(describeFaults(what, list));
    };
    const retype = async (field, value) => {
      await d.executeScript("arguments[0].focus(); arguments[0].select();", field);
      await field.sendKeys(value);
    };
    await click(d, "#mk .areaSwitch button", "Личное");
    await waitFor("the finance page", () =>
      d.executeScript(
        `const nav = [...document.querySelectorAll("#mk aside button.navitem")].find((b) => b.textContent.trim().startsWith("Финансы"));
         nav?.click();
         return !!nav && !!document.querySelector(".financeView");`,
      ),
    );
    await (await element(".financeView button", "Добавить операцию")).click();
    const money = "dialog.moneyDialog";
    const amount = await element(`${money} input[name="amount"]`);
    const saveMoney = () => element(`${money} button`, "Сохранить").then((b) => b.click());
    await check("finance message", money, async () => {
      await saveMoney();
      return waitFor("the empty amount's reason", () => text(".sorvikProblem"));
    });
    await amount.sendKeys("-100");
    await check("finance message", money, async () => {
      await saveMoney();
      return waitFor("the amount's refusal", () => text(`${money} .finError`));
    });
    await closeDialogs(d);
    await closeDialogs(d);
    await click(d, "#mk .areaSwitch button", "Канбан");
    assert.ok(await click(d, "#mk aside .boardRow:not(.viewRow) button.fill"), "a board in the sidebar");
    await (await element('[aria-label^="Добавить задачу в «"]')).click();
    const due = await element('dialog.editor input[aria-label="Срок"]');
    await check("task editor message", "dialog.editor", async () => {
      await retype(due, "31.02.2026");
      return waitFor("the day's refusal", () => text("dialog.editor .fieldProblem"));
    });
    await closeDialogs(d);
    await closeDialogs(d);
    assert.equal(found.filter(Boolean).join("\n"), "");
  });

  for (const [width, height] of SIZES)
    for (const theme of THEMES)
      it(`${theme} at ${width}×${height}`, { timeout: 400000 }, async () => {
        const d = s.driver;
        await d.manage().window().setRect({ width, height });
        await useTheme(d, theme);
        const where = (what) => `${theme} ${width}×${height} ${what}`;
        await waitFor(
          "the welcome",
          () => d.executeScript(`return !!document.querySelector("dialog.petWelcome[open]")`),
          15000,
        );
        await settle(d);
        note(where("welcome"), await readableFaults(d));
        await press(d, "dialog.petWelcome button", "Настроить позже");
        await waitFor(
          "the welcome closed",
          async () => !(await d.executeScript(`return !!document.querySelector("dialog.petWelcome[open]")`)),
        );
        await openDiary(d);
        note(where("diary"), await readableFaults(d));
        await click(d, "#mk .pageCard .cardBody");
        await waitFor(
          "the entry's editor",
          () => d.executeScript(`return !!document.querySelector("dialog.diaryEditor[open]")`),
          15000,
        );
        await settle(d);
        note(where("diary entry"), await readableFaults(d));
        await closeDialogs(d);
        for (const place of await places(d)) {
          await openPlace(d, place);
          note(where(`${place.area} › ${place.entry}`), await readableFaults(d));
          await closeDialogs(d);
        }
        // The board, its card and lane menus and the dialogs its header opens.
        await click(d, "#mk .areaSwitch button", "Канбан");
        await settle(d);
        assert.ok(await click(d, "#mk aside .boardRow:not(.viewRow) button.fill"), "a board in the sidebar");
        await waitFor("the board's cards", async () => (await d.findElements(By.css("#mk .card"))).length > 0, 15000);
        await settle(d);
        note(where("board"), await readableFaults(d));
        // The long-named task in its editor.
        await click(d, "#mk .card");
        await waitFor(
          "the task editor",
          () => d.executeScript(`return !!document.querySelector("dialog[open]")`),
          15000,
        );
        await settle(d);
        note(where("task editor"), await readableFaults(d));
        await closeDialogs(d);
        // The dialogs of the board menu.
        for (const item of ["Настройки доски", "Сохранить как шаблон", "Правила автоматизации"]) {
          assert.ok(await rightClick(d, "#mk aside .boardRow:not(.viewRow)"), "a board row");
          await settle(d);
          assert.ok(await click(d, "#mk .contextMenu button", item), item);
          await waitFor(item, () => d.executeScript(`return !!document.querySelector("dialog[open]")`), 15000);
          await settle(d);
          note(where(item), await readableFaults(d));
          if (item === "Правила автоматизации" && (await click(d, "dialog[open] button", "Новое правило"))) {
            await settle(d);
            note(where("new rule"), await readableFaults(d));
          }
          await closeDialogs(d);
          await closeDialogs(d);
        }
        assert.ok(await rightClick(d, "#mk aside .boardRow:not(.viewRow)"), "a board row");
        await settle(d);
        note(where("board menu"), await readableFaults(d, "#mk .contextMenu"));
        await closeDialogs(d);
        for (const [label, selector] of [
          ["card menu", "#mk .card"],
          ["lane menu", "#mk section.lane .laneHead"],
        ]) {
          assert.ok(await rightClick(d, selector), selector);
          await settle(d);
          note(where(label), await readableFaults(d, "#mk .contextMenu"));
          await closeDialogs(d);
        }
        for (const [label, selector] of [["new board", "#mk aside button.navitem"]]) {
          const opened = label === "new board" ? await click(d, selector, "Новая доска") : await click(d, selector);
          if (!opened) continue;
          await settle(d);
          if (await d.executeScript(`return !!document.querySelector("dialog[open]")`))
            note(where(label), await readableFaults(d));
          await closeDialogs(d);
        }
        // The settings, tab by tab.
        assert.ok(await click(d, "#mk aside button.navitem", "Настройки"), "the settings");
        await waitFor(
          "the settings",
          () => d.executeScript(`return !!document.querySelector("dialog.settings[open]")`),
          10000,
        );
        for (const tab of await d.executeScript(
          `return [...document.querySelectorAll("dialog.settings [role=tab]")].map((t) => t.textContent.trim())`,
        )) {
          await click(d, "dialog.settings [role=tab]", tab);
          await settle(d);
          note(where(`settings › ${tab}`), await readableFaults(d));
        }
        await closeDialogs(d);
        for (const label of HELPERS) {
          const list = await inWindow(d, label, `${AXE}; ${CHECK}; return await readableCheck(null);`).catch((e) => [
            { kind: "error", what: label, detail: String(e) },
          ]);
          note(where(`window ${label}`), list);
        }
      });

  it("found nothing", () => {
    for (const place of [
      "board",
      "board menu",
      "card menu",
      "lane menu",
      "new board",
      "welcome",
      "diary",
      "diary entry",
      "task editor",
      "Правила автоматизации",
      "new rule",
      "finance message",
      "task editor message",
      "settings › Оформление",
      "settings › Кестёнок",
      "settings › Забота",
      ...HELPERS.map((h) => `window ${h}`),
    ])
      assert.ok(seen.has(place), place);
    assert.equal(faults.join("\n"), "");
  });
});
