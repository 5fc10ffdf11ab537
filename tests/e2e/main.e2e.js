// The main window with the real store: navigation, saving across a restart, a failed write at
// close, the lock screen of a protected store, and a big attachment from upload to download.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdirSync, readFileSync, renameSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import { after, describe, it } from "node:test";
import { demoWorkspace } from "../../web/model/demo.js";
import { build, makeHome, programEnded, run, session, waitFor, xwin } from "./lib.js";

const invoke = join(build, "tools", "sorvik-invoke", "sorvik-invoke");
const dataFolder = (home) => join(home.env.XDG_DATA_HOME, "local.sorvik.desktop", "data");

async function started(home) {
  const s = await session(home);
  await waitFor(
    "the page's root",
    async () => (await s.driver.executeScript(`return document.getElementById("mk")?.childElementCount ?? 0`)) > 0,
    15000,
  );
  return s;
}

const mainShown = (s) =>
  waitFor(
    "the main window's shell",
    () => s.driver.executeScript(`return !!document.querySelector(".shell aside")`),
    15000,
  );

// Clicks the first button whose label, title or text is this.
const click = (s, label) =>
  s.driver.executeScript(
    `const want = arguments[0];
     const b = [...document.querySelectorAll("button")].find((x) =>
       x.getAttribute("aria-label") === want || x.title === want || x.textContent.trim() === want);
     if (!b) return false;
     b.click();
     return true;`,
    label,
  );

// Closes the main window with the frame's button and waits for the program to end.
async function closeAndEnd(home, s) {
  const closed = await run(xwin, ["close", "Sorvik", "15000"], home.env, 20000);
  assert.equal(closed.code, 0, closed.stderr);
  await programEnded(home, 15000);
  await s.close();
}

// Opens the first board of the kanban area and reads its favourite toggle.
async function openBoard(s) {
  await s.driver.executeScript(
    `[...document.querySelectorAll(".areaSwitch button")].find((b) => b.textContent === "Канбан").click()`,
  );
  await waitFor("a board row", () =>
    s.driver.executeScript(
      `const b = document.querySelector("aside .boardRow > button.fill"); if (b) b.click(); return !!b`,
    ),
  );
  return waitFor("the open board", () => starLabel(s));
}

const starLabel = (s) =>
  s.driver.executeScript(`return [...document.querySelectorAll("main button")].map((b) => b.getAttribute("aria-label"))
    .find((l) => l === "В избранное" || l === "Убрать из избранного") ?? null`);

describe("the main window with its store", () => {
  const homes = [];
  const sessions = [];
  const home = () => {
    const h = makeHome();
    h.env.HOME = h.root;
    homes.push(h);
    return h;
  };
  const open = async (h) => {
    const s = await started(h);
    sessions.push(s);
    return s;
  };
  after(async () => {
    for (const s of sessions) await s.close();
    for (const h of homes) h.remove();
  });

  it("opens a page or its frame for every sidebar entry", async () => {
    const s = await open(home());
    await mainShown(s);
    await s.driver.manage().setTimeouts({ script: 100000 });
    // A page entry shows its page (or the page's frame) under its own title; the entries of the
    // board tools and the settings open their dialog.
    const visited = await s.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      const settle = () => new Promise((ok) => setTimeout(ok, 100));
      const name = (b) => b.textContent.replace("Ctrl K", "").trim();
      const entries = () => [...document.querySelectorAll("aside .navitem, aside .boardRow > button.fill")];
      const title = () => document.querySelector("main h1")?.textContent.trim() ?? "";
      const page = () => !!document.querySelector("main .pageFrame, main section.page, main .empty, main .boardPage");
      const dialog = () => {
        const d = document.querySelector("dialog[open]");
        const id = d?.getAttribute("aria-labelledby");
        return d ? { d, title: (id && document.getElementById(id)?.textContent.trim()) || "" } : null;
      };
      (async () => {
        const out = [];
        for (const area of ["Личное", "Канбан"]) {
          [...document.querySelectorAll(".areaSwitch button")].find((b) => b.textContent === area).click();
          await settle();
          for (const label of entries().map(name)) {
            entries().find((b) => name(b) === label).click();
            let shown = "";
            for (let i = 0; i < 50 && !shown; i += 1) {
              await settle();
              const open = dialog();
              if (open && open.title === label) {
                shown = "dialog";
                open.d.dispatchEvent(new Event("cancel", { cancelable: true }));
                for (let j = 0; j < 50 && dialog(); j += 1) await settle();
              } else if (!open && title() === label && page()) shown = "page";
            }
            out.push([area, label, shown, title()]);
          }
        }
        return out;
      })().then(done, (e) => done(String(e)));`);
    assert.ok(Array.isArray(visited), visited);
    assert.ok(visited.length >= 10, JSON.stringify(visited));
    for (const [area, label, shown, title] of visited) assert.ok(shown, `${area} · ${label}: ${title}`);
    const kinds = new Set(visited.map(([, , shown]) => shown));
    assert.deepEqual([...kinds].sort(), ["dialog", "page"]);
  });

  it("keeps a change across a restart", async () => {
    const h = home();
    let s = await open(h);
    await mainShown(s);
    const before = await openBoard(s);
    assert.ok(await click(s, before));
    const flipped = before === "В избранное" ? "Убрать из избранного" : "В избранное";
    await waitFor("the change on the page", async () => (await starLabel(s)) === flipped);
    // The close flushes the waiting save.
    await closeAndEnd(h, s);
    s = await open(h);
    await mainShown(s);
    assert.equal(await openBoard(s), flipped);
  });

  it("asks before closing when the last write failed", async () => {
    const h = home();
    const s = await open(h);
    await mainShown(s);
    const before = await openBoard(s);
    // The database file turns into a folder: every later write fails.
    const db = join(dataFolder(h), "sorvik.sqlite3");
    renameSync(db, db + ".away");
    mkdirSync(db);
    assert.ok(await click(s, before));
    await waitFor(
      "the save error",
      () => s.driver.executeScript(`return document.querySelector(".notice.saveError")?.textContent ?? ""`),
      15000,
    );
    spawnSync(xwin, ["close", "Sorvik", "2000"], { env: h.env, timeout: 5000 });
    const question = await waitFor(
      "the close question",
      () => s.driver.executeScript(`return document.querySelector("dialog[open]")?.textContent ?? ""`),
      15000,
    );
    assert.match(question, /Последние изменения не сохранены\. Закрыть Sorvik и потерять их\?/);
    assert.ok(await s.driver.executeScript(`return !!document.querySelector(".shell aside")`), "the window stays");
  });

  it("opens a protected store through the lock screen", async () => {
    const h = home();
    const password = "пароль-хранилища";
    const request = (r) => JSON.stringify({ cmd: "storage", args: { request: r } });
    // A store with the demo workspace, then protected.
    const protectedNow = spawnSync(invoke, [], {
      input:
        [
          request({ type: "load" }),
          request({ type: "initialize", workspace: demoWorkspace(Date.now()) }),
          request({ type: "protect", password }),
        ].join("\n") + "\n",
      env: h.env,
      encoding: "utf8",
      timeout: 30000,
    });
    assert.match(protectedNow.stdout.trim().split("\n").at(-1), /^\{"ok":null\}$/, protectedNow.stdout);

    const s = await open(h);
    await waitFor(
      "the lock screen",
      () => s.driver.executeScript(`return !!document.querySelector("input[name=password]")`),
      15000,
    );
    const field = await s.driver.executeScript(
      `
      const input = document.querySelector("input[name=password]");
      input.value = arguments[0];
      input.form.requestSubmit();
      return input.value;`,
      password,
    );
    assert.equal(field, "");
    await mainShown(s);
  });

  it("carries a 20 MiB attachment through upload, preview and download with the same bytes", async () => {
    const h = home();
    const s = await open(h);
    await mainShown(s);
    // A bitmap just under 20 MiB: 2048 x 2559 pixels of 32 bits.
    const made = await s.driver.executeAsyncScript(`
      const done = arguments[arguments.length - 1];
      (async () => {
        const w = 2048, h = 2559, size = 54 + w * h * 4;
        const bytes = new Uint8Array(size);
        const v = new DataView(bytes.buffer);
        bytes[0] = 0x42; bytes[1] = 0x4d; v.setUint32(2, size, true); v.setUint32(10, 54, true);
        v.setUint32(14, 40, true); v.setInt32(18, w, true); v.setInt32(22, h, true); v.setUint16(26, 1, true);
        v.setUint16(28, 32, true); v.setUint32(34, w * h * 4, true);
        for (let i = 54; i < size; i += 1) bytes[i] = (i * 131 + (i >> 11)) & 0xff;
        let text = "";
        for (let i = 0; i < size; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        const data = btoa(text);
        const call = async (request) => {
          const r = await fetch("ipc://localhost/storage", { method: "POST", headers: { "Content-Type": "application/json" }, body: JSON.stringify({ request }) });
          const body = await r.text();
          if (r.status !== 200) throw new Error(body);
          return JSON.parse(body);
        };
        const ws = await call({ type: "load" });
        const id = crypto.randomUUID();
        const file = { id, name: "большой.bmp", size, thumb: "", mime: "image/bmp" };
        const task = ws.boards[0].items[0];
        task.details = { labels: [], lists: [], comments: [], time: "", ...(task.details ?? {}) };
        task.details.files = [...(task.details.files ?? []), file];
        await call({ type: "save", workspace: { ...ws, uploads: { [id]: data } } });
        const back = await call({ type: "attachment", id });
        const got = Uint8Array.from(atob(back), (c) => c.charCodeAt(0));
        const picture = await createImageBitmap(new Blob([got], { type: "image/bmp" }));
        const a = document.createElement("a");
        a.href = URL.createObjectURL(new Blob([got], { type: "application/octet-stream" }));
        a.download = file.name;
        document.body.append(a);
        a.click();
        a.remove();
        return { size, same: back === data, width: picture.width, height: picture.height };
      })().then(done, (e) => done({ error: String(e) }));`);
    assert.ok(!made.error, made.error);
    assert.equal(made.size, 54 + 2048 * 2559 * 4);
    assert.ok(made.size <= 20 * 1024 * 1024);
    assert.equal(made.same, true);
    assert.deepEqual([made.width, made.height], [2048, 2559]);
    const pressed = await run(xwin, ["key", "Сохранить файл", "Return", "15000"], h.env, 20000);
    assert.equal(pressed.code, 0, pressed.stderr);
    const done = await waitFor(
      "the finished download",
      () => h.trace().find((l) => l.startsWith("download finished ") || l.startsWith("download failed ")),
      20000,
    );
    assert.match(done, /^download finished file:/);
    const saved = readFileSync(fileURLToPath(done.slice("download finished ".length)));
    assert.equal(saved.length, made.size);
    const expected = Buffer.alloc(made.size);
    expected.set([0x42, 0x4d]);
    expected.writeUInt32LE(made.size, 2);
    expected.writeUInt32LE(54, 10);
    expected.writeUInt32LE(40, 14);
    expected.writeInt32LE(2048, 18);
    expected.writeInt32LE(2559, 22);
    expected.writeUInt16LE(1, 26);
    expected.writeUInt16LE(32, 28);
    expected.writeUInt32LE(2048 * 2559 * 4, 34);
    for (let i = 54; i < made.size; i += 1) expected[i] = (i * 131 + (i >> 11)) & 0xff;
    assert.ok(saved.equals(expected), "the downloaded bytes are the uploaded ones");
  });
});
