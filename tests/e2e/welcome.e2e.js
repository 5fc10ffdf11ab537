// The first start meets the mascot: its welcome opens over the new workspace, "Готово" keeps the
// look, and the next start goes straight to work.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { makeHome, session, stored, waitFor } from "./lib.js";

describe("the mascot's welcome", () => {
  let home;
  let s;
  before(() => {
    home = makeHome();
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("opens on the first start and keeps the chosen look", async () => {
    s = await session(home, [], undefined, { meetMascot: true });
    const d = s.driver;
    await waitFor(
      "the welcome",
      () => d.executeScript(`return !!document.querySelector("dialog.petWelcome[open]")`),
      30000,
    );
    assert.equal(
      await d.executeScript(`return document.querySelector("dialog.petWelcome").getAttribute("aria-label")`),
      "Знакомство с кестёнком",
    );
    await d.executeScript(
      `[...document.querySelectorAll("dialog.petWelcome button")].find((b) => b.textContent.trim() === "Готово").click()`,
    );
    const ws = await waitFor(
      "the stored look",
      async () => {
        const w = await stored(d);
        return w?.design?.intro === "done" && w.personal?.kest ? w : false;
      },
      15000,
    );
    assert.equal(ws.personal.kest.skin, "Мята");
  });

  it("is not shown again after a restart", async () => {
    await s.close();
    s = await session(home, [], undefined, { meetMascot: true });
    const d = s.driver;
    await waitFor(
      "the main window",
      () => d.executeScript(`return !!document.querySelector("#mk .shell aside")`),
      30000,
    );
    await d.executeAsyncScript(`const done = arguments[arguments.length - 1]; setTimeout(() => done(true), 1000);`);
    assert.equal(await d.executeScript(`return !!document.querySelector("dialog.petWelcome")`), false);
  });
});
