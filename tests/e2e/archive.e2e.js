// An inbox entry sent to the archive while a quick capture arrives during the archive's save: the
// entry stays archived and the capture is not lost, in the store and after a restart.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { inWindow, makeHome, stored, waitFor } from "./lib.js";
import { open, seed } from "./focusKit.js";

const ENTRY = "6d1b9a3e-2c4f-4e8a-b7d5-0f9e8c7b6a51";
const CAPTURE = "a3c5e7f9-1b2d-4f6a-8c0e-2d4f6a8c0e1b";
const WAIT_TEXT = "Дождитесь окончания работы с данными и повторите.";
const capture = {
  id: CAPTURE,
  text: "Позвонить мастеру",
  mode: "inbox",
  target: { board: "", col: -1, column: "" },
  files: [],
};

// The answers the main window sends the quick window, as its page receives them.
const LISTEN = `window.__answers = []; window.__SORVIK__.on("quick-message", (e) => window.__answers.push(e.payload));
  await call("__shell/listen", { event: "quick-message" }); return 1;`;
const answerFor = (driver, id) =>
  inWindow(
    driver,
    "quick",
    `return (window.__answers ?? []).find((a) => a && a.id === ${JSON.stringify(id)}) ?? null;`,
  );
const forget = (driver) => inWindow(driver, "quick", "window.__answers = []; return 1;");

// The capture as the quick window sends it, arriving at the main window.
const EMIT = `fetch("ipc://localhost/__shell/emit", { method: "POST", headers: { "Content-Type": "application/json" },
  body: JSON.stringify({ event: "quick-message", payload: arguments[0] }) });`;

const ids = (list) => (list ?? []).map((e) => e.id);

describe("the archive and a capture at the same moment", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    seed(home, (ws) => {
      ws.personal.inbox = [
        {
          id: ENTRY,
          text: "Разобрать квитанции",
          created: Date.now() - 60000,
          updated: Date.now() - 60000,
          files: [],
          links: [],
        },
      ];
      ws.personal.archive = [];
      ws.personal.start = "inbox";
    });
    s = await open(home);
    await waitFor("the quick page", () => home.trace().includes("loaded quick"), 20000);
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("archives the entry and keeps the capture that came during its save", async () => {
    await inWindow(s.driver, "quick", LISTEN);
    await waitFor(
      "the entry's archive button",
      () =>
        s.driver.executeScript(
          `const b = [...document.querySelectorAll(".inboxCard button")].find((x) => x.textContent.trim() === "В архив");
           if (!b) return false; b.click(); return true;`,
        ),
      15000,
    );
    await waitFor(
      "the archive dialog",
      () => s.driver.executeScript(`return !!document.querySelector("dialog.processEntry[open]")`),
      10000,
    );
    // The confirmation and the capture in one turn: the capture arrives while the archive is written.
    await s.driver.executeScript(
      `const b = [...document.querySelectorAll("dialog.processEntry[open] .dialogFoot button")].find((x) => x.textContent.trim() === "В архив");
       b.click(); ${EMIT}`,
      capture,
    );
    await waitFor(
      "the dialog closed",
      () => s.driver.executeScript(`return !document.querySelector("dialog.processEntry[open]")`),
      15000,
    );
    const first = await waitFor("the capture's answer", () => answerFor(s.driver, CAPTURE), 15000);
    // Refused while the archive was written, it stays in the quick window and is sent again, as
    // the user does; had the archive been written first, it was taken at once.
    if (first.error !== undefined) {
      assert.equal(first.error, WAIT_TEXT);
      await forget(s.driver);
      await s.driver.executeScript(EMIT, capture);
      assert.deepEqual(await waitFor("the second answer", () => answerFor(s.driver, CAPTURE), 15000), { id: CAPTURE });
    }
    const ws = await waitFor(
      "the capture stored",
      async () => {
        const w = await stored(s.driver);
        return ids(w?.personal?.inbox).includes(CAPTURE) ? w : null;
      },
      15000,
    );
    assert.deepEqual(ids(ws.personal.archive), [ENTRY]);
    assert.deepEqual(ids(ws.personal.inbox), [CAPTURE]);
  });

  it("has both after a restart", async () => {
    await s.close();
    s = await open(home);
    const ws = await stored(s.driver);
    assert.deepEqual(ids(ws.personal.archive), [ENTRY]);
    assert.deepEqual(ids(ws.personal.inbox), [CAPTURE]);
    const tabs = await waitFor(
      "the inbox tabs",
      () =>
        s.driver.executeScript(
          `const t = [...document.querySelectorAll(".inboxHead [role=tab]")].map((b) => b.textContent.trim()); return t.length ? t : null;`,
        ),
      15000,
    );
    assert.deepEqual(tabs, ["Новые · 1", "Архив · 1"]);
  });
});
