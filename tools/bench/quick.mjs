// The quick input window's shortcut in the real program: from the key press (the XTest helper
// started) until the X server sees the window shown with the keyboard focus, once the helper
// windows exist. The target is an absolute 100 ms; the press helper's own start, measured
// alone, is printed beside it.
import { setTimeout as sleep } from "node:timers/promises";
import { fromMain, fromWindow, makeHome, run, session, waitFor, windowInfo, xwin } from "../../tests/e2e/lib.js";

const rounds = Number(process.env.SORVIK_BENCH_ROUNDS || 7);
const QUICK = "Sorvik · Быстрый ввод";
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const spread = (xs) => `${Math.min(...xs).toFixed(0)}-${Math.max(...xs).toFixed(0)}`;

const home = makeHome();
const s = await session(home);
try {
  await waitFor(
    "the helper pages",
    () => ["quick", "focus-mini", "kest-preview"].every((l) => home.trace().includes(`loaded ${l}`)),
    30000,
  );
  const [status] = await fromMain(s.driver, "quick_config", { shortcut: "Ctrl+Alt+Q" });
  if (status !== 200) throw new Error("no shortcut");
  const shows = [],
    helper = [];
  let first = 0;
  for (let i = 0; i <= rounds; i += 1) {
    const before = home.trace().length;
    const t0 = performance.now();
    const pressed = run(xwin, ["press", "ctrl+alt", "q"], process.env, 10000);
    // Shown and focused, as the X server sees it.
    while (!(await windowInfo(QUICK))?.focused) {
      if (performance.now() - t0 > 5000)
        throw new Error("the quick window never showed: " + home.trace().slice(before).join(" | "));
    }
    const shown = performance.now() - t0;
    await pressed;
    // The helper alone, pressing a key nobody listens to.
    const h0 = performance.now();
    await run(xwin, ["press", "", "F24"], process.env, 10000);
    const alone = performance.now() - h0;
    if (i > 0) {
      shows.push(shown);
      helper.push(alone);
    } else first = shown; // the first press is told apart
    await fromWindow(s.driver, "quick", "quick_hide", {});
    await waitFor("the quick window hidden", async () => !(await windowInfo(QUICK))?.viewable, 5000).catch(() => {});
    await sleep(200);
  }
  console.log(`quick window, first press after start: ${first.toFixed(0)} ms (target under 100)`);
  console.log(
    `quick window, shortcut -> shown with the focus: median ${median(shows).toFixed(0)} ms (spread ${spread(shows)}, ${shows.length} presses; target under 100); ` +
      `the press helper alone: median ${median(helper).toFixed(0)} ms (spread ${spread(helper)})`,
  );
} finally {
  await s.close();
  home.remove();
}
