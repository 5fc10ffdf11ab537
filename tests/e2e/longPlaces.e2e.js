// Long names where the readability check does not go: the inbox's "Создать задачу", the quick
// window's "Задача" tab and the reminder popup. Nothing scrolls sideways or runs past the window,
// a board list's options are cut, and the popup keeps its size.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { personal } from "./pagekit.js";
import { testSample } from "../../web/model/banner.js";
import { fromMain, inWindow, makeHome, startDesktop, waitFor, windowInfo } from "./lib.js";
import { open, popupText, seed } from "./focusKit.js";
import { BOARD, LONG, withLongNames } from "./longNames.js";

// In a page: how far its document and its widest control reach past its window.
const REACH = `
  const doc = document.scrollingElement;
  const dialog = document.querySelector("dialog[open]");
  const right = Math.max(0, ...[...document.querySelectorAll("select, button, input")].map((e) => e.getBoundingClientRect().right));
  return { sideways: doc.scrollWidth - doc.clientWidth, dialog: dialog ? dialog.scrollWidth - dialog.clientWidth : 0,
           past: Math.round(right - innerWidth) };`;

describe("long names in the inbox, the quick window and the popup", () => {
  let home;
  let s;
  let desktop;
  before(async () => {
    desktop = await startDesktop();
    home = makeHome();
    seed(home, (ws) => {
      Object.assign(ws, withLongNames(ws, Date.now()));
      // A board list's widest name sets its natural width: one far longer than the window.
      ws.boards[1].name = LONG.slice(0, 160);
    });
    s = await open(home);
    await s.driver.manage().window().setRect({ width: 1240, height: 820 });
  });
  after(async () => {
    await s?.close();
    await desktop?.stop();
    home?.remove();
  });

  it("the inbox's Создать задачу does not scroll sideways", async () => {
    const d = s.driver;
    await personal(d, "Входящие");
    await waitFor("the long entry's В задачу", () =>
      d.executeScript(
        `const b = [...document.querySelectorAll(".inboxCard button")].find((x) => x.textContent.trim() === "В задачу");
         b?.click();
         return !!b;`,
      ),
    );
    await waitFor("the dialog", () => d.executeScript(`return !!document.querySelector("dialog.processEntry[open]")`));
    const reach = await d.executeScript(REACH);
    assert.deepEqual({ ...reach, past: Math.max(0, reach.past) }, { sideways: 0, dialog: 0, past: 0 });
  });

  it("the quick window's board list stays inside it", async () => {
    const d = s.driver;
    await waitFor("the quick page", () => home.trace().includes("loaded quick"), 20000);
    assert.deepEqual(await fromMain(d, "quick_show", {}), [200, null]);
    await waitFor("the board list", () =>
      inWindow(
        d,
        "quick",
        `[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Задача")?.click();
         return !!document.querySelector("select[aria-label='Доска']");`,
      ),
    );
    const reach = await inWindow(d, "quick", REACH);
    assert.deepEqual({ ...reach, past: Math.max(0, reach.past) }, { sideways: 0, dialog: 0, past: 0 });
    // The open list is the toolkit's menu, as wide as its longest option: a long name is cut.
    const options = await inWindow(
      d,
      "quick",
      `return [...document.querySelectorAll("select[aria-label='Доска'] option")].map((o) => o.textContent);`,
    );
    const longest = options.reduce((a, b) => ([...b].length > [...a].length ? b : a), "");
    assert.ok([...longest].length <= 60 && longest.endsWith("…"), longest);
  });

  it("the reminder popup keeps its size with a long title", async () => {
    const d = s.driver;
    await waitFor("the popup's readiness", () => home.trace().includes("dispatch kest-preview preview_ready"), 20000);
    const show = async (name) => {
      const sample = testSample({
        look: null,
        options: { mode: "kest", animation: false, showPet: true },
        theme: "dark",
        row: { task: { name } },
        boardName: name === "Полить цветы" ? "Дом" : BOARD,
      });
      assert.deepEqual(await fromMain(d, "preview_send", { sample, tray: false }), [200, null]);
      await waitFor(
        "the sample in the popup",
        async () =>
          (await popupText(s)).includes(name.slice(0, 12)) && (await windowInfo("Sorvik · Напоминание"))?.viewable,
        20000,
      );
      const page = await inWindow(
        d,
        "kest-preview",
        `const toast = document.querySelector(".kestToast");
         const card = toast.getBoundingClientRect();
         const last = Math.max(...[...toast.querySelectorAll(".kestActions button")].map((b) => b.getBoundingClientRect().bottom));
         return { bottom: Math.round(card.bottom - innerHeight), right: Math.round(card.right - innerWidth),
                  overflow: Math.max(document.scrollingElement.scrollHeight - innerHeight, toast.scrollHeight - toast.clientHeight),
                  buttons: Math.round(last - card.bottom) };`,
      );
      const info = await windowInfo("Sorvik · Напоминание");
      await inWindow(d, "kest-preview", `document.querySelector("button[aria-label=Закрыть]").click(); return true;`);
      await waitFor("the popup closed", async () => !(await windowInfo("Sorvik · Напоминание"))?.viewable, 10000);
      return { page, size: [info.w, info.h] };
    };
    const short = await show("Полить цветы");
    const long = await show(LONG);
    assert.deepEqual(long.size, short.size);
    // The card stays in its window and its buttons stay on the card.
    const { bottom, right, overflow, buttons } = long.page;
    assert.ok(bottom <= 0 && right <= 0 && overflow <= 0 && buttons <= 0, JSON.stringify(long.page));
  });
});
