// The frame of every window in the real program: the scripts a page loads, the mascot that
// breathes where it stands, the cheer of a finished task, the small windows' own pages, and the
// main window's header, search and overlay menu driven with the mouse and the keys.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { By, Key } from "selenium-webdriver";
import { fromMain, inWindow, makeHome, session, waitFor } from "./lib.js";
import { SET, click, mainReady, personal } from "./pagekit.js";

const WIDTH = 1240;
const HEIGHT = 820;

// The page's scripts and the modules it preloaded, by base name: ["script index", "module main", …].
const SCRIPTS = `return [...document.querySelectorAll("script, link[rel=modulepreload]")].map((el) =>
  (el.tagName === "SCRIPT" ? "script " : "module ") + (el.src || el.href).split("/").pop().replace(/-[\\w-]{8}\\.js$/, ""));`;

const heading = (driver) => driver.executeScript(`return document.querySelector("#mk .row.top h1")?.textContent ?? ""`);

describe("the frame of the windows", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    s = await session(home);
    await s.driver.manage().window().setRect({ width: WIDTH, height: HEIGHT });
    await mainReady(s.driver, home);
    await waitFor("the helper pages", () =>
      ["focus-mini", "kest-preview"].every((l) => home.trace().includes(`loaded ${l}`)),
    );
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("loads one module script, the entry, and the main module with the chunk it shares", async () => {
    const d = s.driver;
    const main = await d.executeScript(SCRIPTS);
    assert.deepEqual(main.slice(0, 3), ["script index", "module main", "module screenshots"]);
    assert.equal(main.filter((n) => n.startsWith("script")).length, 1, main.join(" "));
    assert.ok(!main.some((n) => n.includes("runtime") || n.endsWith(" Screenshot")), main.join(" "));
    await waitFor(
      "the quick page",
      async () => await inWindow(d, "quick", `return !!document.querySelector(".quickCapture")`),
    );
    const quick = await inWindow(d, "quick", SCRIPTS);
    assert.deepEqual(quick.slice(0, 3), ["script index", "module main", "module screenshots"]);
    assert.ok(!quick.some((n) => n.includes("runtime")), quick.join(" "));
  });

  it("marks the small windows' pages, and the focus mini window's page fits 350 × 96", async () => {
    const d = s.driver;
    for (const label of ["focus-mini", "kest-preview", "quick"])
      assert.equal(await inWindow(d, label, `return document.body.classList.contains("kestWindow");`), true, label);
    assert.equal(await d.executeScript(`return document.body.classList.contains("kestWindow")`), false);
    // With a snapshot from the main window, the bar, the clock and the buttons stand inside 350 × 96.
    assert.deepEqual(
      await fromMain(d, "focus_sync", { phase: 1, snapshot: { title: "Отчёт за квартал", timer: null } }),
      [200, null],
    );
    await waitFor("the snapshot in the mini window", async () =>
      (await inWindow(d, "focus-mini", `return document.body.innerText;`)).includes("Отчёт за квартал"),
    );
    const box = await inWindow(
      d,
      "focus-mini",
      `const shell = document.querySelector(".miniFocus");
       let right = 0, bottom = 0;
       for (const el of shell.querySelectorAll("*")) {
         const r = el.getBoundingClientRect();
         if (r.width && r.height) { right = Math.max(right, r.right); bottom = Math.max(bottom, r.bottom); }
       }
       return { right, bottom, actions: !!shell.querySelector(".focusActions button") };`,
    );
    assert.equal(box.actions, true);
    assert.ok(box.right <= 350 && box.bottom <= 96, JSON.stringify(box));
  });

  it("gives the quick window's image viewer the whole window", async () => {
    const rect = await inWindow(
      s.driver,
      "quick",
      `const d = document.createElement("dialog");
       d.className = "imageViewer";
       document.querySelector(".quickCapture").append(d);
       d.showModal();
       const r = d.getBoundingClientRect();
       const seen = [r.left, r.top, r.width, r.height, innerWidth, innerHeight];
       d.close();
       d.remove();
       return seen;`,
    );
    assert.deepEqual(rect.slice(0, 4), [0, 0, rect[4], rect[5]]);
  });

  it("lets the mascot on my day breathe and blink by its own keyframes, and keep at it", async () => {
    const d = s.driver;
    await personal(d, "Мой день");
    await waitFor("the mascot", () => d.executeScript(`return !!document.querySelector(".dayKest svg.pet")`));
    const motion = () =>
      d.executeScript(`
        const pet = document.querySelector(".dayKest svg.pet");
        const body = getComputedStyle(pet.querySelector(".body"));
        const eyes = getComputedStyle(pet.querySelector(".eyes"));
        const running = document.getAnimations().filter((a) => a.playState === "running").map((a) => a.animationName);
        return { body: body.animationName, origin: body.transformOrigin, eyes: eyes.animationName,
                 eyesOrigin: eyes.transformOrigin, blink: eyes.animationDuration, running };`);
    const first = await motion();
    assert.equal(first.body, "petBreathe");
    assert.equal(first.eyes, "petBlink");
    assert.equal(first.blink, "5s");
    assert.equal(first.eyesOrigin, "62px 43px");
    assert.ok(first.running.includes("petBreathe") && first.running.includes("petBlink"), first.running.join(" "));
    // Nobody touches the window for longer than a breath and a blink: the mascot goes on.
    await d.executeScript(`window.dispatchEvent(new Event("blur"))`);
    const since = Date.now();
    await waitFor("ten seconds without input", async () => Date.now() - since > 10000, 15000);
    const later = await motion();
    assert.ok(later.running.includes("petBreathe") && later.running.includes("petBlink"), later.running.join(" "));
  });

  it("cheers a finished task with the glad mascot in a green message that lets the pointer through", async () => {
    const d = s.driver;
    await click(d, ".areaSwitch button", "Канбан");
    await (await waitFor("a card", async () => (await d.findElements(By.css("#mk .lane .card")))[0] ?? false)).click();
    const lane = await waitFor("the editor's lane", async () => {
      const found = await d.executeScript(
        `const label = [...document.querySelectorAll("dialog.editor label.field")].find((l) => l.querySelector("span")?.textContent === "Колонка");
         const select = label?.querySelector("select");
         const done = select && [...select.options].find((o) => /Готово/.test(o.textContent));
         return select && done ? [select, done.value] : null;`,
      );
      return found ?? false;
    });
    await d.executeScript(`${SET} set(arguments[0], arguments[1]);`, lane[0], lane[1]);
    await click(d, "dialog.editor .editorFoot button", "Сохранить");
    const joy = await waitFor("the cheer with its mascot", () =>
      d.executeScript(`
        const joy = document.querySelector(".kestJoy");
        const pet = joy?.querySelector("svg.pet");
        if (!pet) return null;
        const style = getComputedStyle(joy);
        const r = joy.getBoundingClientRect();
        return { text: joy.textContent, reaction: pet.dataset.reaction, width: getComputedStyle(pet).width,
                 ground: style.backgroundColor, pointer: style.pointerEvents, position: style.position,
                 right: Math.round(innerWidth - r.right), bottom: Math.round(innerHeight - r.bottom) };`),
    );
    assert.equal(joy.text, "Задача выполнена!");
    assert.equal(joy.reaction, "happy");
    assert.equal(joy.width, "64px");
    assert.doesNotMatch(joy.ground, /rgba\(0, 0, 0, 0\)|transparent/);
    assert.deepEqual([joy.pointer, joy.position, joy.right, joy.bottom], ["none", "fixed", 28, 24]);
  });

  it("opens the board's menu by a right click on its name, and keeps Ctrl+K for after it", async () => {
    const d = s.driver;
    await waitFor(
      "no cheer",
      async () => !(await d.executeScript(`return !!document.querySelector(".kestJoy")`)),
      10000,
    );
    const name = await d.findElement(By.css("#mk .row.top h1"));
    const board = await name.getText();
    await d.actions().contextClick(name).perform();
    const label = await waitFor("the board's menu", () =>
      d.executeScript(`return document.querySelector(".contextMenu")?.getAttribute("aria-label") ?? null`),
    );
    assert.equal(label, "Действия · " + board);
    await d.actions().keyDown(Key.CONTROL).sendKeys("k").keyUp(Key.CONTROL).perform();
    // Two frames after the key: what it changed would be drawn by then.
    await d.executeAsyncScript(
      `const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()));`,
    );
    assert.equal(await heading(d), board);
    assert.equal(await d.executeScript(`return !!document.querySelector(".contextMenu")`), true);
    await d.actions().sendKeys(Key.ESCAPE).perform();
    await waitFor(
      "the menu closed",
      async () => !(await d.executeScript(`return !!document.querySelector(".contextMenu")`)),
    );
    await d.actions().keyDown(Key.CONTROL).sendKeys("k").keyUp(Key.CONTROL).perform();
    await waitFor("the search page", async () => (await heading(d)) === "Поиск");
  });

  it("opens the global search from the sidebar, whatever scope the search had before", async () => {
    const d = s.driver;
    const scope = () =>
      d.executeScript(`return document.querySelector("select[aria-label='Область поиска']")?.value ?? null`);
    await waitFor("the search over all boards", async () => (await scope()) === "all");
    await d.executeScript(
      `${SET} const s = document.querySelector("select[aria-label='Область поиска']"); set(s, s.options[1].value);`,
    );
    await waitFor("a narrowed search", async () => (await scope()) !== "all");
    await click(d, ".areaSwitch button", "Канбан");
    const search = await waitFor("the sidebar's search", async () =>
      d.executeScript(
        `return [...document.querySelectorAll("aside .navitem")].find((b) => b.textContent.startsWith("Поиск")) ?? null`,
      ),
    );
    await search.click();
    await waitFor("the search page", async () => (await heading(d)) === "Поиск");
    assert.equal(await scope(), "all");
  });

  it("closes the overlay menu on any resize of a narrow window", async () => {
    const d = s.driver;
    const shown = () => d.executeScript(`return document.querySelector("#mk .shell").classList.contains("show")`);
    await d.manage().window().setRect({ width: 900, height: HEIGHT });
    await waitFor("a narrow window", async () => (await d.executeScript(`return innerWidth`)) === 900);
    await (await d.findElement(By.css("button[aria-label='Открыть меню']"))).click();
    await waitFor("the overlay menu", shown);
    await d.manage().window().setRect({ width: 880, height: HEIGHT });
    await waitFor("the overlay closed", async () => !(await shown()));
    await d.manage().window().setRect({ width: WIDTH, height: HEIGHT });
  });
});
