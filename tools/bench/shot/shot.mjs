// Run: tools/bench/shot/run (under Xvfb and a private session bus, with a test build in build/).
// Screenshots in the real program, against the targets: from the shortcut's key press (XTest) to
// the shot window showing the frozen 1920 × 1080 screen (150 ms); the blur of an 800 × 600
// region (30 ms), beside a solid cover of the same region as the reference; copying the marked
// whole screen (200 ms), from the button's press to the clipboard holding it.
import {
  SPARE_READY,
  inPage,
  inWindow,
  makeHome,
  run,
  session,
  waitFor,
  windowInfo,
  xwin,
} from "../../../tests/e2e/lib.js";

const SHOT = "Sorvik · Снимок экрана";
const ROUNDS = Number(process.env.ROUNDS ?? 9);
const home = makeHome();
const s = await session(home);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const show = (list) =>
  `median ${median(list).toFixed(1)} ms, worst ${Math.max(...list).toFixed(1)} ms (${list.map((x) => x.toFixed(0)).join(" ")})`;
const loaded = () =>
  home
    .trace()
    .filter((l) => l.startsWith("loaded shot-"))
    .map((l) => l.slice(7));

const KIT = `
  const frame = () => new Promise((ok) => setTimeout(ok, 30));
  const surface = () => document.querySelector(".shotSurface");
  const fire = (type, x, y) => surface().dispatchEvent(new PointerEvent(type, { bubbles: true, cancelable: true, clientX: x, clientY: y,
    button: 0, buttons: type === "pointerup" ? 0 : 1, isPrimary: true, pointerId: 1, pointerType: "mouse" }));
  const drag = async (a, b) => { fire("pointerdown", a[0], a[1]); fire("pointermove", b[0], b[1]); await frame(); fire("pointerup", b[0], b[1]); await frame(); };
  const key = async (code, extra = {}) => { window.dispatchEvent(new KeyboardEvent("keydown", { code, key: code, bubbles: true, cancelable: true, ...extra })); await frame(); };
  const last = (name) => { const m = performance.getEntriesByName(name); return m[m.length - 1]?.duration ?? -1; };`;
const shot = (label, script) => inWindow(s.driver, label, `${KIT} ${script}`);

// Presses the shortcut and waits for the spare window to show the frame; gives its label and the
// time from the key press to the first frame shown.
async function capture() {
  const label = await waitFor(
    "a spare shot window",
    () => {
      const list = loaded();
      return list.length && !home.trace().includes("destroyed " + list[list.length - 1]) ? list[list.length - 1] : null;
    },
    20000,
  );
  // The spare's page is ready once it has laid its editor out ahead (it takes frames by then).
  await waitFor("the spare's editor", () => shot(label, SPARE_READY), 20000);
  await new Promise((ok) => setTimeout(ok, 300));
  const pressed = await run(xwin, ["press", "", "Print"], process.env, 10000);
  const down = Number(pressed.stdout.trim());
  const at = await waitFor(
    "the frozen screen shown",
    () =>
      shot(
        label,
        `const m = performance.getEntriesByName("shot-shown"); return m.length ? performance.timeOrigin + m[0].startTime : 0;`,
      ),
    15000,
  );
  const info = await windowInfo(SHOT);
  if (!info || info.w !== 1920 || info.h !== 1080)
    throw new Error("the shot window is not over the screen: " + JSON.stringify(info));
  const parts = await shot(
    label,
    `const t = (n) => { const m = performance.getEntriesByName(n); return performance.timeOrigin + (m[m.length - 1]?.startTime ?? NaN); }; return [t("shot-asked"), t("shot-frame"), t("shot-drawn"), t("shot-presented")];`,
  );
  return {
    label,
    latency: at - down,
    parts: [parts[0] - down, parts[1] - parts[0], parts[2] - parts[1], parts[3] - parts[2], at - parts[3]],
  };
}

try {
  await waitFor(
    "the main window",
    async () => s.driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
    30000,
  );
  await waitFor("the shortcut registered", () => home.trace().includes("dispatch main shot_config"), 20000);
  const latencies = [];
  const asked = [];
  const fetched = [];
  const drawn = [];
  const placed = [];
  const painted = [];
  const blur = [];
  const cover = [];
  const picture = [];
  const obscured = [];
  const copies = [];
  const copyCalls = [];
  // The main page hears the shot window's timing of its copy before that window goes.
  await inPage(
    s.driver,
    `
    window.__copies = [];
    window.__SORVIK__.on("shot-message", ({ payload }) => { if (payload?.payload?.bench) window.__copies.push(payload.payload.bench); });
    await call("__shell/listen", { event: "shot-message" }); return 1;`,
  );
  for (let r = 0; r < ROUNDS; r += 1) {
    const { label, latency, parts } = await capture();
    latencies.push(latency);
    asked.push(parts[0]);
    fetched.push(parts[1]);
    drawn.push(parts[2]);
    placed.push(parts[3]);
    painted.push(parts[4]);
    const marks = await shot(
      label,
      `
      await key("KeyA", { ctrlKey: true });
      await key("KeyX");
      await drag([500, 200], [1300, 800]);
      const coverMs = last("shot-marks");
      await key("KeyZ", { ctrlKey: true });
      await key("KeyB");
      await drag([500, 200], [1300, 800]);
      return [coverMs, last("shot-marks"), last("shot-picture"), last("shot-obscure-down"), last("shot-obscure-blur"), last("shot-obscure-up")];`,
    );
    cover.push(marks[0]);
    blur.push(marks[1]);
    picture.push(marks[2]);
    obscured.push(marks.slice(3));
    // A few more marks, then the copy of the whole marked screen.
    const before = await s.driver.executeScript(`return window.__copies.length`);
    await shot(
      label,
      `
      await key("KeyA"); await drag([100, 900], [400, 700]);
      await key("KeyR"); await drag([1400, 100], [1800, 300]);
      const send = window.fetch;
      window.fetch = async (url, init) => {
        if (!String(url).endsWith("/shot_copy")) return send(url, init);
        const t0 = performance.now();
        const answer = await send(url, init);
        const t1 = performance.now();
        await send("ipc://localhost/shot_message", { method: "POST", headers: { "Content-Type": "application/json" },
          body: JSON.stringify({ target: "main", payload: { bench: { call: t1 - t0, total: t1 - window.__pressed } } }) });
        return answer;
      };
      window.__pressed = performance.now();
      [...document.querySelectorAll("button")].find((b) => b.textContent === "Копировать").click();
      return 1;`,
    ).catch(() => {});
    const copied = await waitFor(
      "the copy timed",
      async () =>
        s.driver.executeScript(
          `return window.__copies.length > ${before} ? window.__copies[window.__copies.length - 1] : null`,
        ),
      15000,
    );
    copies.push(copied.total);
    copyCalls.push(copied.call);
    await waitFor("the shot window gone", () => home.trace().includes("destroyed " + label), 15000);
  }
  console.log(
    `shortcut to the frozen 1920 × 1080 screen shown: ${show(latencies)} over ${ROUNDS} presses (target 150)`,
  );
  console.log(
    `  of which the key press to the frame handed to the page or asked for by it (capture and hand-over, native side): ${show(asked)}; the frame fetched over the command channel: ${show(fetched)}; decoding and drawing: ${show(drawn)}; placing the window over the desktop: ${show(placed)}; its first frame: ${show(painted)}`,
  );
  console.log(
    `blur of an 800 × 600 region: ${show(blur)} (target 30); solid cover of the same region (reference): ${show(cover)}; the picture under the marks put back: ${show(picture)}`,
  );
  console.log(
    `  of which the region drawn small: ${show(obscured.map((p) => p[0]))}; the small picture blurred: ${show(obscured.map((p) => p[1]))}; drawn back: ${show(obscured.map((p) => p[2]))}`,
  );
  console.log(
    `copy of the marked 1920 × 1080 shot, press to clipboard: ${show(copies)} (target 200); of which the native call: ${show(copyCalls)}`,
  );
} finally {
  await s.close();
  home.remove();
}
