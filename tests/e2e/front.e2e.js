// The main window's own uses of the desktop: exports saved through the save dialog, and the
// clipboard asked for pasted files.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { makeHome, run, session, waitFor, xwin } from "./lib.js";

describe("the main window and the desktop", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    home.env.HOME = home.root;
    s = await session(home);
    await waitFor(
      "the page's root",
      async () => (await s.driver.executeScript(`return document.getElementById("mk")?.childElementCount ?? 0`)) > 0,
    );
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("saves an object-URL export where the save dialog says, proposing only its base name", async () => {
    const bytes = Array.from({ length: 70000 }, (_, i) => (i * 37 + 11) % 256);
    const before = home.trace().length;
    await s.driver.executeScript(
      `const a = document.createElement("a");
       a.href = URL.createObjectURL(new Blob([new Uint8Array(arguments[0])], { type: "application/octet-stream" }));
       a.download = arguments[1];
       document.body.append(a);
       a.click();
       a.remove();`,
      bytes,
      "../выгрузки/отчёт 2024.bin",
    );
    const asked = await waitFor("the dialog's question", () =>
      home
        .trace()
        .slice(before)
        .find((l) => l.startsWith("download asks ")),
    );
    const name = asked.slice("download asks ".length);
    assert.ok(!name.includes("/") && !name.includes("\\"), name);
    assert.match(name, /отчёт 2024\.bin$/);
    // The dialog answers with its proposal, in the home folder.
    const pressed = await run(xwin, ["key", "Сохранить файл", "Return", "15000"], home.env, 20000);
    assert.equal(pressed.code, 0, pressed.stderr);
    const done = await waitFor(
      "the finished download",
      () =>
        home
          .trace()
          .slice(before)
          .find((l) => l.startsWith("download finished ") || l.startsWith("download failed ")),
      15000,
    );
    assert.match(done, /^download finished file:/, home.trace().slice(before).join("\n"));
    const path = fileURLToPath(done.slice("download finished ".length));
    assert.equal(path, join(home.root, name));
    assert.deepEqual(Array.from(readFileSync(path)), bytes);
  });

  it("answers the clipboard's files to the main window", async () => {
    const got = await s.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       fetch("ipc://localhost/clipboard_files", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" })
         .then(async (r) => done({ status: r.status, body: await r.text() }), (e) => done({ status: 0, body: String(e) }));`,
    );
    assert.equal(got.status, 200, got.body);
    assert.deepEqual(JSON.parse(got.body), []);
  });
});
