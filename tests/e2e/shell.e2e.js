// The real program under Xvfb, driven through WebKitGTK's WebDriver.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { copyFileSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { build, inPageWith, makeHome, program, run, session, start, startDesktop, stop, waitFor, xwin } from "./lib.js";

const COMMANDS = [
  "calendar_notice",
  "calendars",
  "care_available",
  "clipboard_files",
  "focus_control",
  "focus_finished",
  "focus_sleep",
  "focus_snapshot",
  "focus_sync",
  "hide_to_tray",
  "listen_sound",
  "open_note_link",
  "preview_open",
  "preview_ready",
  "preview_send",
  "preview_visible",
  "quick_config",
  "quick_hide",
  "quick_message",
  "quick_show",
  "set_startup",
  "shot_config",
  "shot_copy",
  "shot_frame",
  "shot_message",
  "shot_present",
  "shot_save",
  "shot_start",
  "startup_status",
  "storage",
  "test_notification",
  "watch_focus",
];
const SHELL_OPS = [
  "__shell/listen",
  "__shell/unlisten",
  "__shell/destroy",
  "__shell/drag",
  "__shell/echo",
  "__shell/emit",
];

// Runs in the page: POSTs to the bridge and reports status, type and body.
const CALL = `
  const call = async (path, body, type = "application/json") => {
    const r = await fetch("ipc://localhost/" + path, { method: "POST", headers: { "Content-Type": type }, body });
    const out = { status: r.status, type: r.headers.get("Content-Type") };
    if (out.type.startsWith("application/octet-stream")) out.bytes = Array.from(new Uint8Array(await r.arrayBuffer()));
    else out.text = await r.text();
    return out;
  };`;

// The page's own close guard keeps its window while a picture is being read.
const KEEP_OPEN = `document.body.appendChild(document.createElement("div")).setAttribute("data-reading-image", "");`;

const inPage = (driver, body, ...args) => inPageWith(driver, CALL, body, ...args);

describe("the main window", () => {
  let home;
  let s;
  before(async () => {
    home = makeHome();
    s = await session(home);
    // The page has rendered its root, whatever its storage answered.
    await waitFor(
      "the page's root",
      async () => (await s.driver.executeScript(`return document.getElementById("mk")?.childElementCount ?? 0`)) > 0,
    );
  });
  after(async () => {
    await s?.close();
    home?.remove();
  });

  it("loads the entry page from the embedded assets", async () => {
    const page = await s.driver.executeScript(`return {
      url: location.href, title: document.title, lang: document.documentElement.lang,
      label: window.__SORVIK__ && window.__SORVIK__.label, language: navigator.language,
      sheets: Array.from(document.styleSheets).map((x) => x.href.replace(/-[A-Za-z0-9_-]{8}\\.css$/, ".css")),
    }`);
    assert.equal(page.url, "sorvik://localhost/index.html");
    assert.equal(page.title, "Sorvik");
    assert.equal(page.lang, "ru");
    assert.equal(page.label, "main");
    assert.match(page.language, /^ru/);
    // The frame's own sheets, and those of the page it opens on (my day); no other page's but
    // finance's, which is loaded ahead once the window has painted.
    const asset = (name) => "sorvik://localhost/assets/" + name + ".css";
    for (const own of ["index", "main"]) assert.ok(page.sheets.includes(asset(own)), own);
    for (const other of ["DiaryPage", "CanvasView", "NotesPage", "Calendar", "Dialogs", "DataPanel", "QuickWindow"])
      assert.ok(!page.sheets.includes(asset(other)), other);
    assert.ok(home.trace().includes("loaded main"));
  });

  it("serves HTML with the policy and other assets without it", async () => {
    const got = await inPage(
      s.driver,
      `
      const one = async (p) => { const r = await fetch(p); return [r.status, r.headers.get("Content-Type"), r.headers.get("Content-Security-Policy")]; };
      const script = document.querySelector("script[type=module]").getAttribute("src");
      return { root: await one("/"), route: await one("/board"), missing: await one("/assets/gone-00000000.js"),
               script: await one(script), encoded: await one(script.replace("index", "%69ndex")),
               svg: await one("/sorvik.svg") };`,
    );
    // A name that names no asset gets the entry page with its policy, typed by the name asked for.
    for (const [html, type] of [
      [got.root, "text/html"],
      [got.route, "text/html"],
      [got.missing, "text/javascript"],
    ]) {
      assert.equal(html[0], 200);
      assert.equal(html[1], `${type}; charset=utf-8`);
      assert.match(
        html[2],
        /^default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; connect-src 'self' ipc: ipc:\/\/localhost; script-src 'self'( 'sha256-[A-Za-z0-9+/=]+')+$/,
      );
    }
    assert.deepEqual(got.script, [200, "text/javascript; charset=utf-8", null]);
    assert.deepEqual(got.encoded, got.script);
    assert.deepEqual(got.svg, [200, "image/svg+xml", null]);
  });

  it("carries JSON and binary answers and refusals", async () => {
    const got = await inPage(
      s.driver,
      `
      const big = "x".repeat(400 * 1024);
      const bytes = new Uint8Array(300 * 1024).map((_, i) => (i * 7) & 255);
      return {
        json: await call("__shell/echo", JSON.stringify({ b: [1, 2.5, null], a: "ü \\"q\\"", b2: true })),
        big: await call("__shell/echo", JSON.stringify({ big })),
        binary: await call("__shell/echo", bytes, "application/octet-stream"),
        sent: Array.from(bytes.slice(0, 16)), size: bytes.length,
        command: await call("storage", "{}"),
        unknown: await call("Storage", "{}"),
        denied: await call("shot_save", new Uint8Array([1]), "application/octet-stream"),
        broken: await call("__shell/echo", "{nope"),
      };`,
    );
    assert.deepEqual([got.json.status, got.json.type], [200, "application/json"]);
    assert.equal(got.json.text, '{"a":"ü \\"q\\"","b":[1,2.5,null],"b2":true}');
    assert.equal(got.big.status, 200);
    assert.equal(JSON.parse(got.big.text).big.length, 400 * 1024);
    assert.deepEqual([got.binary.status, got.binary.type], [200, "application/octet-stream"]);
    assert.equal(got.binary.bytes.length, got.size);
    assert.deepEqual(got.binary.bytes.slice(0, 16), got.sent);
    // A refusal is one JSON string.
    assert.equal(got.command.status, 400);
    assert.equal(typeof JSON.parse(got.command.text), "string");
    assert.deepEqual([got.unknown.status, JSON.parse(got.unknown.text)], [400, "Command Storage not found"]);
    assert.deepEqual(
      [got.denied.status, JSON.parse(got.denied.text)],
      [400, "Command shot_save not allowed on window main"],
    );
    assert.equal(got.broken.status, 400);
    assert.match(JSON.parse(got.broken.text), /not JSON/);
    assert.ok(home.trace().includes("dispatch main storage"));
    assert.ok(home.trace().includes("parsing off the event loop echo"));
    assert.ok(!home.trace().some((l) => l.startsWith("dispatch main shot_save")));
  });

  it("refuses a body over 128 MiB with a plain text and goes on serving", async () => {
    const got = await inPage(
      s.driver,
      `
      const size = 128 * 1024 * 1024;
      const over = await call("__shell/echo", new Uint8Array(size + 1), "application/octet-stream");
      const big = new Uint8Array(24 * 1024 * 1024).map((_, i) => (i * 13) & 255);
      const back = await fetch("ipc://localhost/__shell/echo", { method: "POST", headers: { "Content-Type": "application/octet-stream" }, body: big });
      const echoed = new Uint8Array(await back.arrayBuffer());
      let same = echoed.length === big.length;
      for (let i = 0; same && i < big.length; i += 4099) same = echoed[i] === big[i];
      return { over, status: back.status, same, after: await call("__shell/echo", JSON.stringify({ a: 1 })) };`,
    );
    assert.equal(got.over.status, 400);
    assert.equal(JSON.parse(got.over.text), "Команда echo: запрос больше 128 МБ, он не принят");
    assert.ok(home.trace().some((l) => l.startsWith("refused echo: too large")));
    assert.equal(got.status, 200);
    assert.ok(got.same);
    assert.deepEqual([got.after.status, got.after.text], [200, '{"a":1}']);
  });

  it("blocks inline scripts", async () => {
    const got = await inPage(
      s.driver,
      `
      const seen = [];
      document.addEventListener("securitypolicyviolation", (e) => seen.push(e.violatedDirective));
      const el = document.createElement("script");
      el.textContent = "window.__inlineRan = true;";
      document.head.appendChild(el);
      await new Promise((r) => setTimeout(r, 200));
      return { ran: window.__inlineRan === true, seen };`,
    );
    assert.equal(got.ran, false);
    assert.ok(
      got.seen.some((d) => d.startsWith("script-src")),
      JSON.stringify(got.seen),
    );
  });

  it("delivers an event to the page intact", async () => {
    const payload = {
      q: `"double" 'single' \\ back`,
      s: "</script><script>alert(1)</script>",
      l: "a\u2028b\u2029c",
      u: "ёж 😀",
      n: [1, null, true],
    };
    const got = await inPage(
      s.driver,
      `
      const payload = args[0];
      const seen = new Promise((resolve) => window.__SORVIK__.on("probe-event", (e) => resolve(e)));
      await call("__shell/listen", JSON.stringify({ event: "probe-event" }));
      await call("__shell/emit", JSON.stringify({ event: "probe-event", payload }));
      return await seen;`,
      payload,
    );
    assert.equal(got.event, "probe-event");
    assert.deepEqual(got.payload, payload);
  });

  it("stays on its own pages and opens no windows", async () => {
    const before = home.trace().length;
    assert.equal(await s.driver.executeScript(`return window.open("https://example.com/")`), null);
    await s.driver.executeScript(`
      for (const [id, target] of [["away", ""], ["popup", "_blank"]]) {
        const a = document.createElement("a");
        a.id = id; a.href = "https://example.com/" + id; a.target = target; a.textContent = id;
        document.body.prepend(a);
      }`);
    await s.driver.findElement({ id: "popup" }).click();
    await s.driver.findElement({ id: "away" }).click();
    await s.driver.executeScript(`location.href = "https://example.com/script";`);
    await waitFor("the refusals", () => {
      const l = home.trace().slice(before);
      return (
        l.includes("blocked new window") &&
        l.includes("blocked navigation https://example.com/away") &&
        l.includes("blocked navigation https://example.com/script")
      );
    });
    assert.equal(await s.driver.executeScript(`return location.href`), "sorvik://localhost/index.html");
    assert.equal((await s.driver.getAllWindowHandles()).length, 1);
  });

  it("refuses a page of another origin on every command, and nothing runs", async () => {
    // The main page's own saves and backups are over first (the idle backup comes after 2 s).
    let seen = -1;
    let since = Date.now();
    await waitFor(
      "a quiet page",
      () => {
        const n = home.trace().filter((l) => l.startsWith("dispatch")).length;
        if (n !== seen) {
          seen = n;
          since = Date.now();
        }
        return Date.now() - since > 2500;
      },
      20000,
    );
    const before = home.trace().length;
    await s.driver.executeScript(`
      const f = document.createElement("iframe");
      f.id = "foreign"; f.sandbox = "allow-scripts"; f.srcdoc = "<p>elsewhere</p>";
      document.body.appendChild(f);`);
    await waitFor("the foreign frame", () =>
      s.driver.executeScript(`return !!document.getElementById("foreign")?.contentDocument || true`),
    );
    await s.driver.switchTo().frame(await s.driver.findElement({ id: "foreign" }));
    const got = await s.driver.executeAsyncScript(
      `const done = arguments[arguments.length - 1];
       const names = arguments[0];
       Promise.all(names.map((n) => fetch("ipc://localhost/" + n, { method: "POST", body: "{}" })
         .then((r) => "answered " + r.status, (e) => "failed"))).then((r) => done({ origin: self.origin, r }));`,
      [...COMMANDS, ...SHELL_OPS],
    );
    await s.driver.switchTo().defaultContent();
    assert.equal(got.origin, "null");
    assert.ok(
      got.r.every((x) => x === "failed"),
      JSON.stringify(got.r),
    );
    const lines = await waitFor("every refusal", () => {
      const l = home.trace().slice(before);
      return l.filter((x) => x.startsWith("refused ")).length >= COMMANDS.length + SHELL_OPS.length && l;
    });
    for (const name of COMMANDS)
      assert.ok(lines.includes(`refused ${name}: Command ${name} not allowed on this page`), name);
    assert.deepEqual(
      lines.filter((x) => x.startsWith("dispatch")),
      [],
    );
  });
});

describe("closing the main window", () => {
  it("asks the page, which may keep the window or destroy it", async () => {
    const home = makeHome();
    // Another process holds the store: the page stays on its launch screen, whose only close
    // listener is this test's, so nothing of the page's own lets the window go.
    const holder = spawn(join(build, "tools", "sorvik-invoke", "sorvik-invoke"), [], {
      env: home.env,
      stdio: ["pipe", "pipe", "ignore"],
    });
    let held = "";
    holder.stdout.on("data", (d) => (held += d));
    holder.stdin.write(JSON.stringify({ cmd: "storage", args: { request: { type: "load" } } }) + "\n");
    await waitFor("the store held elsewhere", () => held.includes("\n"));
    const s = await session(home);
    try {
      await waitFor("the page", () => home.trace().includes("loaded main"));
      await inPage(
        s.driver,
        `
        window.__closeRequests = 0;
        window.__SORVIK__.on("close-requested", () => { window.__closeRequests += 1; });
        await call("__shell/listen", JSON.stringify({ event: "close-requested" }));
        ${KEEP_OPEN}`,
      );
      // The frame's close button: the page's guard keeps the window.
      assert.equal((await run(xwin, ["close", "Sorvik", "3000"], home.env)).code, 1, "the window must stay");
      assert.ok((await s.driver.executeScript(`return window.__closeRequests`)) >= 1);
      assert.ok(!home.trace().some((l) => l.startsWith("destroyed")));
      // The page lets it go.
      const pid = Number(/^start (\d+)$/.exec(home.trace()[0])[1]);
      await s.driver
        .executeScript(`fetch("ipc://localhost/__shell/destroy", { method: "POST", body: "{}" })`)
        .catch(() => {});
      await waitFor("the destroyed window", () => home.trace().includes("destroyed main"));
      await waitFor("the end of the program", () => {
        try {
          process.kill(pid, 0);
          return false;
        } catch {
          return true;
        }
      });
    } finally {
      await s.close();
      holder.stdin.end();
      await stop(holder);
      home.remove();
    }
  });
});

describe("a page's own window.close()", () => {
  it("closes only windows that may close themselves, and asks the main page first", async () => {
    const home = makeHome();
    const s = await session(home);
    try {
      await waitFor("the page", () => home.trace().includes("loaded main"));
      // The helper windows, made at start, may not close themselves; a shot window may (one of
      // our own: the program keeps a spare shot window ready under the first shot label).
      for (const label of ["quick", "focus-mini", "kest-preview", "shot-test"]) {
        const shot = label.startsWith("shot-");
        if (!shot) await waitFor(`the page of ${label}`, () => home.trace().includes(`loaded ${label}`));
        const opened = await inPage(
          s.driver,
          `return await call(args[0], JSON.stringify(args[1]));`,
          shot ? "__shell/open" : "__shell/run",
          { label, script: "window.close();" },
        );
        assert.equal(opened.status, 200, opened.text);
        await waitFor(`the page of ${label}`, () => home.trace().includes(`loaded ${label}`));
        if (shot) {
          await waitFor(`the end of ${label}`, () => home.trace().includes(`destroyed ${label}`));
        } else {
          await waitFor(`the refusal of ${label}`, () =>
            home.trace().includes(`refused window.close: Command window.close not allowed on window ${label}`),
          );
        }
      }
      // Refused helper windows stay.
      await new Promise((ok) => setTimeout(ok, 300));
      for (const label of ["quick", "focus-mini", "kest-preview"])
        assert.ok(!home.trace().includes(`destroyed ${label}`), label);

      // The main window goes through the close request, which its page's guard may keep.
      await inPage(
        s.driver,
        `
        window.__closeRequests = 0;
        window.__SORVIK__.on("close-requested", () => { window.__closeRequests += 1; });
        await call("__shell/listen", JSON.stringify({ event: "close-requested" }));
        ${KEEP_OPEN}`,
      );
      await s.driver.executeScript(`window.close()`);
      await waitFor("the close request", () => home.trace().includes("close requested main"));
      await waitFor(
        "the page's guard",
        async () => (await s.driver.executeScript(`return window.__closeRequests`)) >= 1,
      );
      assert.ok(!home.trace().includes("destroyed main"));

      // Without a guard the window closes and the program ends.
      const pid = Number(/^start (\d+)$/.exec(home.trace()[0])[1]);
      await inPage(
        s.driver,
        `await call("__shell/unlisten", JSON.stringify({ event: "close-requested" }));
        document.querySelector("[data-reading-image]").remove();`,
      );
      await s.driver.executeScript(`window.close()`).catch(() => {});
      await waitFor("the destroyed window", () => home.trace().includes("destroyed main"));
      await waitFor("the end of the program", () => {
        try {
          process.kill(pid, 0);
          return false;
        } catch {
          return true;
        }
      });
    } finally {
      await s.close();
      home.remove();
    }
  });
});

describe("a second start", () => {
  it("wakes the running copy and ends with 0", async () => {
    // A tray host, so that the hidden start keeps its window hidden.
    const desktop = await startDesktop();
    const home = makeHome();
    const s = await session(home, ["--tray"]);
    try {
      await waitFor("the page", () => home.trace().includes("loaded main"));
      await waitFor(
        "the hidden page",
        async () => (await s.driver.executeScript(`return document.visibilityState`)) === "hidden",
      );
      const tray = await run(program, ["--tray"], home.env);
      assert.equal(tray.code, 0);
      assert.ok(!home.trace().includes("wake"), "a start with --tray leaves the running copy alone");
      const second = await run(program, [], home.env);
      assert.equal(second.code, 0, second.stderr);
      assert.ok(home.trace().includes("wake"));
      await waitFor(
        "the shown page",
        async () => (await s.driver.executeScript(`return document.visibilityState`)) === "visible",
      );
    } finally {
      await s.close();
      home.remove();
      await desktop.stop();
    }
  });
});

describe("a long runtime folder", () => {
  it("starts, and a second start still wakes the running copy", async () => {
    const home = makeHome({ runtimeLength: 100 });
    assert.equal(home.env.XDG_RUNTIME_DIR.length, 100);
    const s = await session(home);
    try {
      await waitFor("the page", () => home.trace().includes("loaded main"));
      const second = await run(program, [], home.env);
      assert.equal(second.code, 0, second.stderr);
      assert.ok(home.trace().includes("wake"));
      assert.ok(!home.trace().some((l) => l.startsWith("destroyed")));
    } finally {
      await s.close();
      home.remove();
    }
  });
});

describe("a bad portable marker", () => {
  it("shows the start-up failure and ends with 1", async () => {
    const home = makeHome();
    const folder = mkdtempSync(join(tmpdir(), "sorvik-portable-"));
    let child;
    try {
      const copy = join(folder, "sorvik");
      copyFileSync(program, copy);
      writeFileSync(join(folder, "Sorvik.portable"), "Sorvik portable v2");
      child = start(copy, [], home.env);
      let stderr = "";
      child.stderr.on("data", (d) => (stderr += d));
      const exited = new Promise((ok) => child.on("exit", (code) => ok(code)));
      const closed = await run(xwin, ["close", "Sorvik", "15000"], home.env, 20000);
      assert.equal(closed.code, 0, `the message box did not show: ${closed.stderr} ${stderr}`);
      const code = await Promise.race([exited, new Promise((ok) => setTimeout(() => ok("still running"), 10000))]);
      await stop(child);
      assert.equal(code, 1);
      assert.ok(
        stderr.includes(
          "Не удалось запустить Sorvik.\nНеизвестный формат файла Sorvik.portable. Проверьте папку приложения.",
        ),
        stderr,
      );
    } finally {
      if (child) await stop(child);
      rmSync(folder, { recursive: true, force: true });
      home.remove();
    }
  });
});
