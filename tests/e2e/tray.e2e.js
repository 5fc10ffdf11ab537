// The program's tray icon, its menu and its notices, read through the fake desktop services.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { control, makeHome, run, session, startDesktop, waitFor, xwin } from "./lib.js";

function entries(layout) {
  const out = [];
  const walk = (node) => {
    for (const c of node.children ?? []) {
      out.push(c.type === "separator" ? { id: c.id, label: "-" } : { id: c.id, label: c.label });
      walk(c);
    }
  };
  walk(layout);
  return out;
}

// Runs in the page: listens to one event and waits for it.
const LISTEN = `
  const call = (path, body) => fetch("ipc://localhost/" + path, { method: "POST", body: JSON.stringify(body) })
    .then(async (r) => ({ status: r.status, text: await r.text() }));`;

describe("the tray", () => {
  let desktop;
  let home;
  let s;
  let item;
  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    s = await session(home);
    item = await waitFor("the tray item", async () => (await control("Items")).split("\n").find(Boolean), 15000);
  });
  after(async () => {
    await s?.close();
    home?.remove();
    await desktop?.stop();
  });

  it("offers the menu of the idle focus timer, opening Sorvik first", async () => {
    const menu = await waitFor("the menu", async () => {
      const e = entries(JSON.parse(await control("Menu", item)));
      return e.length ? e : null;
    });
    assert.deepEqual(
      menu.map((e) => e.label),
      [
        "Открыть Sorvik",
        "Быстрый ввод",
        "Снимок экрана",
        "-",
        "Открыть фокус",
        "Начать фокус",
        "Мини-таймер поверх окон",
        "-",
        "Выйти",
      ],
    );
  });

  it("sends the focus words of its entries to the main window", async () => {
    const menu = entries(JSON.parse(await control("Menu", item)));
    const id = (label) => menu.find((e) => e.label === label).id;
    await s.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      ${LISTEN}
      window.__words = [];
      window.__SORVIK__.on("focus-command", (e) => window.__words.push(e.payload));
      call("__shell/listen", { event: "focus-command" }).then(done, (e) => done(String(e)));`);
    await control("Click", item, id("Начать фокус"));
    await control("Click", item, id("Мини-таймер поверх окон"));
    const words = await waitFor("both words", async () => {
      const w = await s.driver.executeScript("return window.__words");
      return w.length >= 2 ? w : null;
    });
    assert.deepEqual(words, ["start", "mini"]);
    // The started timer rebuilds the menu with new ids: the next cases read it once it has.
    await waitFor("the menu of the running timer", async () =>
      entries(JSON.parse(await control("Menu", item))).some((e) => e.label === "Пауза"),
    );
  });

  it("asks the main window for a screenshot", async () => {
    const menu = entries(JSON.parse(await control("Menu", item)));
    await s.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      ${LISTEN}
      window.__intents = 0;
      window.__SORVIK__.on("shot-intent", () => { window.__intents += 1; });
      call("__shell/listen", { event: "shot-intent" }).then(done, (e) => done(String(e)));`);
    await control("Click", item, menu.find((e) => e.label === "Снимок экрана").id);
    await waitFor("the intent", async () => (await s.driver.executeScript("return window.__intents")) === 1);
  });

  it("opens the quick input window", async () => {
    const quick = async () => {
      const r = await run(xwin, ["info", "Sorvik · Быстрый ввод"], process.env, 10000);
      assert.equal(r.code, 0, r.stderr);
      return JSON.parse(r.stdout);
    };
    await waitFor("the quick window made", quick);
    await waitFor("its page", () => home.trace().includes("loaded quick"));
    assert.equal((await quick()).viewable, false);
    const menu = entries(JSON.parse(await control("Menu", item)));
    const shows = async () => {
      const r = await s.driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        ${LISTEN}
        call("__shell/run", { label: "quick", script: 'return performance.getEntriesByName("quick-shown").length;' })
          .then(done, (e) => done(String(e)));`);
      return JSON.parse(r.text);
    };
    const before = await shows();
    await control("Click", item, menu.find((e) => e.label === "Быстрый ввод").id);
    await waitFor("the quick window shown", async () => (await quick())?.viewable);
    await waitFor("the first showing told", async () => (await shows()) > before);
    // Chosen again while the window is shown, the entry keeps it shown.
    const once = await shows();
    await control("Click", item, menu.find((e) => e.label === "Быстрый ввод").id);
    await waitFor("the second showing told", async () => (await shows()) > once);
    assert.equal((await quick()).viewable, true);
    const hidden = await s.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      ${LISTEN}
      call("__shell/run", { label: "quick", script: "await fetch('ipc://localhost/quick_hide', { method: 'POST', body: '{}' }); return 1;" })
        .then(done, (e) => done(String(e)));`);
    assert.equal(hidden.status, 200, hidden.text);
    await waitFor("the quick window hidden", async () => (await quick())?.viewable === false);
  });

  it("shows a test notice with its hints", async () => {
    const answer = await s.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      ${LISTEN}
      call("test_notification", { sound: false }).then(done, (e) => done(String(e)));`);
    assert.deepEqual(answer, { status: 200, text: "null" });
    const notice = await waitFor("the notice", async () =>
      JSON.parse(await control("Notifications")).find((n) => n.summary === "Sorvik · Проверка уведомлений"),
    );
    assert.equal(notice.app, "Sorvik");
    assert.equal(notice.body, "Напоминания о задачах будут появляться здесь.");
    assert.equal(notice.hints["suppress-sound"], "true");
  });

  it("hides the main window to the tray, locking the diary once, and brings it back", async () => {
    const answer = await s.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      ${LISTEN}
      window.__locks = 0;
      window.__SORVIK__.on("diary-lock", () => { window.__locks += 1; });
      call("__shell/listen", { event: "diary-lock" })
        .then(() => call("hide_to_tray", {}))
        .then(done, (e) => done(String(e)));`);
    assert.deepEqual(answer, { status: 200, text: "null" });
    await waitFor(
      "the hidden page",
      async () => (await s.driver.executeScript("return document.visibilityState")) === "hidden",
    );
    const menu = entries(JSON.parse(await control("Menu", item)));
    await control("Click", item, menu.find((e) => e.label === "Открыть Sorvik").id);
    await waitFor(
      "the shown page",
      async () => (await s.driver.executeScript("return document.visibilityState")) === "visible",
    );
    assert.equal(await s.driver.executeScript("return window.__locks"), 1);
  });

  it("brings a hidden main window back on a click on the icon itself", async () => {
    for (const click of ["Activate", "SecondaryActivate"]) {
      const answer = await s.driver.executeAsyncScript(`
        const done = arguments[arguments.length - 1];
        ${LISTEN}
        call("hide_to_tray", {}).then(done, (e) => done(String(e)));`);
      assert.deepEqual(answer, { status: 200, text: "null" });
      await waitFor(
        "the hidden page",
        async () => (await s.driver.executeScript("return document.visibilityState")) === "hidden",
      );
      await control(click, item);
      await waitFor(
        "the shown page after " + click,
        async () => (await s.driver.executeScript("return document.visibilityState")) === "visible",
      );
    }
  });

  it("announces a passed focus deadline once", async () => {
    await s.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      ${LISTEN}
      window.__due = [];
      window.__SORVIK__.on("focus-due", (e) => window.__due.push(e.payload));
      call("__shell/listen", { event: "focus-due" })
        .then(() => call("watch_focus", { deadline: 1000 }))
        .then(done, (e) => done(String(e)));`);
    const due = await waitFor(
      "focus-due",
      async () => {
        const d = await s.driver.executeScript("return window.__due");
        return d.length ? d : null;
      },
      25000,
    );
    assert.deepEqual(due, [1000]);
  });

  it("is shown again by a tray host that restarts", async () => {
    await desktop.stop();
    desktop = await startDesktop();
    const again = await waitFor(
      "the item again",
      async () => (await control("Items")).split("\n").find(Boolean),
      15000,
    );
    const menu = entries(JSON.parse(await control("Menu", again)));
    assert.equal(menu[0].label, "Открыть Sorvik");
    item = again;
  });
});
