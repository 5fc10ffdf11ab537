// Run: tools/bench/notes/quick (under Xvfb and a private session bus, with a test build in build/).
// From the quick input shortcut's key press (XTest) to the first frame of the quick window with
// its text field focused, in the real program. The reference is the same page's own time from
// the "quick-show" event to that frame, so what the native side and the X server add is seen.
import { inWindow, makeHome, run, session, waitFor, windowInfo, xwin } from "../../../tests/e2e/lib.js";

const QUICK = "Sorvik · Быстрый ввод";
const ROUNDS = 15;
const home = makeHome();
const s = await session(home);
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
try {
  await waitFor(
    "the main window",
    async () => s.driver.executeScript(`return !!document.querySelector("#mk .shell aside")`),
    30000,
  );
  await waitFor("the quick page", () => home.trace().includes("loaded quick"), 20000);
  await waitFor("the shortcut registered", () => home.trace().includes("dispatch main quick_config"), 20000);
  const latencies = [];
  const shown = [];
  for (let r = 0; r < ROUNDS; r += 1) {
    const before = await inWindow(s.driver, "quick", `return performance.getEntriesByName("quick-ready").length;`);
    const pressed = await run(xwin, ["press", "ctrl+alt", "space"], process.env, 10000);
    const down = Number(pressed.stdout.trim());
    const ready = await waitFor("the quick window ready", async () => {
      const marks = await inWindow(
        s.driver,
        "quick",
        `const m = performance.getEntriesByName("quick-ready"); return m.length > ${before} ? performance.timeOrigin + m[m.length - 1].startTime : 0;`,
      );
      return marks || null;
    });
    latencies.push(ready - down);
    shown.push(
      (await inWindow(
        s.driver,
        "quick",
        `const m = performance.getEntriesByName("quick-shown"); return performance.timeOrigin + m[m.length - 1].startTime;`,
      )) - down,
    );
    await inWindow(
      s.driver,
      "quick",
      `await fetch("ipc://localhost/quick_hide", { method: "POST", body: "{}" }); return 1;`,
    );
    await waitFor("hidden", async () => (await windowInfo(QUICK))?.viewable === false);
    await new Promise((ok) => setTimeout(ok, Number(process.env.GAP ?? 150)));
  }
  console.log(
    `shortcut to quick window ready: median ${median(latencies).toFixed(1)} ms, worst ${Math.max(...latencies).toFixed(1)} ms over ${ROUNDS} presses (target 100); each: ${latencies.map((x) => x.toFixed(0)).join(" ")}`,
  );
  console.log(`of which up to the page's "quick-show" handler: ${shown.map((x) => x.toFixed(0)).join(" ")}`);
} finally {
  await s.close();
  home.remove();
}
