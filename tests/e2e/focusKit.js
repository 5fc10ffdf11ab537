// Helpers of the end-to-end tests of notices and the focus timer: a stored workspace, clicks and
// texts in the main window and in the helper windows, the close button and the program's end.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { join } from "node:path";
import { demoWorkspace } from "../../web/model/demo.js";
import { build, control, inWindow, run, session, waitFor, xwin } from "./lib.js";

const invoke = join(build, "tools", "sorvik-invoke", "sorvik-invoke");

// A demo workspace without any task reminders (so only what the test adds rings), stored
// before the program starts.
export function seed(home, change) {
  const ws = demoWorkspace(Date.now());
  for (const board of ws.boards) {
    board.items = board.items.map((task) => {
      if (!task.details?.reminder) return task;
      const { reminder: _, ...details } = task.details;
      return { ...task, details };
    });
  }
  ws.reminders = [];
  change(ws);
  const request = (r) => JSON.stringify({ cmd: "storage", args: { request: r } });
  const done = spawnSync(invoke, [], {
    input: [request({ type: "load" }), request({ type: "initialize", workspace: ws })].join("\n") + "\n",
    env: home.env,
    encoding: "utf8",
    timeout: 30000,
  });
  assert.match(done.stdout.trim().split("\n").at(-1), /^\{"ok":null\}$/, done.stdout + done.stderr);
  return ws;
}

export async function open(home) {
  const s = await session(home);
  await waitFor(
    "the main window's shell",
    () => s.driver.executeScript(`return !!document.querySelector(".shell aside")`),
    20000,
  );
  return s;
}

// Clicks the first button (in the main window) whose label, title or text is this.
export const click = (s, label, scope = "") =>
  waitFor(
    `the button ${label}`,
    () =>
      s.driver.executeScript(
        `const want = arguments[0];
     const b = [...document.querySelectorAll(arguments[1] + " button")].find((x) => !x.disabled &&
       (x.getAttribute("aria-label") === want || x.title === want || x.textContent.trim() === want));
     if (!b) return false;
     b.click();
     return true;`,
        label,
        scope,
      ),
    15000,
  );

export const text = (s, selector = "body") =>
  s.driver.executeScript(`return document.querySelector(arguments[0])?.innerText ?? ""`, selector);

// The popup page's text and a click on one of its buttons.
export const popupText = async (s) => await inWindow(s.driver, "kest-preview", "return document.body.innerText;");
export const popupClick = (s, label) =>
  inWindow(
    s.driver,
    "kest-preview",
    `
    const b = [...document.querySelectorAll("button")].find((x) => x.textContent.trim() === ${JSON.stringify(label)});
    if (!b) return false;
    b.click();
    return true;`,
  );

export const miniText = (s) => inWindow(s.driver, "focus-mini", "return document.body.innerText;");

// Presses the main window's close button; the window stays while the exit dialog asks.
export const pressClose = (home) => run(xwin, ["close", "Sorvik", "2000"], home.env, 10000);

// Sets a select of the main window's page by its label, as a user's choice.
export const choose = (s, label, value) =>
  s.driver.executeScript(
    `const select = [...document.querySelectorAll("label")].find((l) => l.querySelector("span")?.textContent === arguments[0])?.querySelector("select");
     if (!select) return false;
     Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[1]);
     select.dispatchEvent(new Event("change", { bubbles: true }));
     return true;`,
    label,
    value,
  );

export const focusNotices = async () =>
  JSON.parse(await control("Notifications")).filter((n) => n.summary === "Sorvik · Фокус");

export const NEAR_END_RUN = "c515e5ee-200d-4e93-893b-7bb597f699df";

// A paused work timer of the first open task, `left` seconds before its end, with the session
// it has banked, paused a minute ago.
export function pausedNearEnd(ws, left) {
  const board = ws.boards.find((b) => !b.bin);
  const task = board.items.find((t) => t.col === 0 && !t.bin);
  const ref = { board: board.id, task: task.id };
  const run = NEAR_END_RUN;
  const seconds = 1500 - left;
  ws.personal.focus = ref;
  ws.personal.timer = { run, mode: "work", limit: 1500, since: 0, elapsed: seconds };
  ws.personal.sessions = [
    {
      id: "5e0c1b8e-3d43-4f1f-9a55-2f6f1b0c9d11",
      run,
      task: ref,
      started: Date.now() - seconds * 1000 - 60000,
      seconds,
    },
  ];
  delete ws.personal.intervals;
  return task.name;
}
