// My day under load in the web view: 500 tasks due today on five boards (40 of them planned),
// 50 habits and 50 pinned counters. Measured: the first frame of the page, and the frame after a
// habit's quick mark (the commit, the page's render and the paint). The reference, in the same
// page: the same number of rows the page shows, as plain buttons.
import "../../../web/styles/index.css";
import "../../../web/styles/main.css";
import "../../../web/styles/board.css";
import { useMemo, useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import MyDay from "../../../web/sections/today/MyDay.jsx";
import { PageContext } from "../../../web/components/pageContext.jsx";
import { makeBoard, makeDesign, makePersonal, makeTask } from "../../../web/model/records.js";
import { newHabit } from "../../../web/model/habits.js";
import { newCounter } from "../../../web/model/counters.js";
import { addDays, nowMinute } from "../../../web/model/dates.js";

globalThis.IS_REACT_ACT_ENVIRONMENT = false;
const frame = () => new Promise((ok) => requestAnimationFrame(() => ok(performance.now())));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const nothing = () => {};
const NO_PARAMS = {};
const KINDS = ["check", "count", "minutes", "limit", "avoid", "steps"];

function sample(now) {
  const today = addDays(0, now);
  const boards = Array.from({ length: 5 }, (_, b) =>
    makeBoard(
      "Доска " + (b + 1),
      "board",
      Array.from({ length: 100 }, (_, i) => {
        const task = makeTask(
          `Задача ${b * 100 + i} с довольно длинным названием`,
          i % 2,
          "Работа",
          i % 4,
          0,
          "",
          "",
          [],
          0,
          now,
        );
        return {
          ...task,
          due: today,
          details: { ...(task.details ?? {}), time: i % 10 === 0 ? `${String(8 + (i % 10)).padStart(2, "0")}:30` : "" },
        };
      }),
    ),
  );
  const days = {
    [today]: boards.flatMap((board) => board.items.slice(0, 8).map((t) => ({ board: board.id, task: t.id }))),
  };
  const habits = Array.from({ length: 50 }, (_, i) => {
    const kind = KINDS[i % 6];
    const habit = newHabit(
      addDays(-60, now),
      kind,
      "Привычка " + i,
      kind === "minutes" ? 20 : 1,
      kind === "count" || kind === "limit" ? "раз" : "",
    );
    const log = {};
    for (let d = -60; d < 0; d += 1) if ((i + d) % 3) log[addDays(d, now)] = { skip: false, value: 1, note: "" };
    return { ...habit, log };
  });
  const counters = Array.from({ length: 50 }, (_, i) => ({
    ...newCounter(now),
    name: "Событие " + i,
    day: addDays(5 + i, now),
    pinned: true,
    unit: i % 5 === 0 ? "weeks" : "days",
  }));
  const personal = { ...makePersonal(), start: "today", days, habits, counters };
  return { version: 1, boards, current: 0, reminders: [], design: { ...makeDesign(), intro: "done" }, personal };
}

async function run() {
  const now = Date.now();
  const initial = sample(now);
  const minute = nowMinute(now);
  const host = document.getElementById("mk");
  let commitRef;
  function Window() {
    const [workspace, setWorkspace] = useState(initial);
    const [page, setPage] = useState({
      chosenDay: "",
      filter: { query: "", tag: "", level: "" },
      counter: "",
      counterVisit: 0,
    });
    commitRef = setWorkspace;
    // What the main window hands its pages, kept stable as the window keeps it.
    const context = useMemo(
      () => ({
        workspace,
        commit: setWorkspace,
        now: minute,
        page,
        setPage,
        params: NO_PARAMS,
        setParams: nothing,
        open: nothing,
        navigate: nothing,
      }),
      [workspace, page],
    );
    return (
      <div className="shell" style={{ height: "100vh" }}>
        <main style={{ height: "100vh" }}>
          <div className="pageArea" style={{ height: "100vh" }}>
            <PageContext.Provider value={context}>
              <MyDay />
            </PageContext.Provider>
          </div>
        </main>
      </div>
    );
  }
  const first = [];
  const splits = [];
  let root;
  for (let i = 0; i < 7; i += 1) {
    root = createRoot(host);
    await frame();
    const start = performance.now();
    flushSync(() => root.render(<Window />));
    const rendered = performance.now();
    host.querySelector(".dayBlock")?.getBoundingClientRect();
    const laid = performance.now();
    await frame();
    first.push(performance.now() - start);
    splits.push([rendered - start, laid - rendered, performance.now() - laid]);
    if (i < 6) {
      root.unmount();
      await frame();
    }
  }
  const rows = host.querySelectorAll("button").length;

  // A habit's quick mark, on habits scrolled into view: from the click to the painted frame.
  host.querySelector(".habitWidget").scrollIntoView({ block: "start" });
  await frame();
  await frame();
  const marks = [];
  const markSplits = [];
  for (let i = 0; i < 20; i += 1) {
    const button = host.querySelectorAll(".habitWidget .habitMark")[i % 6 === 0 || i % 6 === 4 ? i : 0];
    await frame();
    const start = performance.now();
    flushSync(() => button.click());
    const rendered = performance.now();
    host.querySelector(".habitWidget")?.getBoundingClientRect();
    const laid = performance.now();
    await frame();
    marks.push(performance.now() - start);
    markSplits.push([rendered - start, laid - rendered, performance.now() - laid]);
    document.querySelector("dialog[open]")?.close();
  }
  void commitRef;

  // The engine's floor: one button's text changed by hand in the same page, to the painted frame.
  const bare = [];
  const target = host.querySelector(".habitWidget .habitMark");
  for (let i = 0; i < 20; i += 1) {
    await frame();
    const start = performance.now();
    target.textContent = i % 2 ? "Отметить" : "Выполнено";
    target.getBoundingClientRect();
    await frame();
    bare.push(performance.now() - start);
  }

  // The reference: as many plain buttons as the page shows, first frame in the same page.
  const plain = [];
  for (let i = 0; i < 7; i += 1) {
    const other = document.createElement("div");
    document.body.append(other);
    const r = createRoot(other);
    await frame();
    const start = performance.now();
    flushSync(() =>
      r.render(
        <div>
          {Array.from({ length: rows }, (_, k) => (
            <button key={k} type="button" style={{ display: "block" }}>
              Строка {k}
            </button>
          ))}
        </div>,
      ),
    );
    other.firstChild.getBoundingClientRect();
    await frame();
    plain.push(performance.now() - start);
    r.unmount();
    other.remove();
    await frame();
  }
  // The same change on a page of one button, with my day unmounted.
  root.unmount();
  const lone = document.createElement("button");
  lone.textContent = "Отметить";
  document.body.append(lone);
  const alone = [];
  for (let i = 0; i < 20; i += 1) {
    await frame();
    const start = performance.now();
    lone.textContent = i % 2 ? "Отметить" : "Выполнено";
    lone.getBoundingClientRect();
    await frame();
    alone.push(performance.now() - start);
  }
  const idle = [];
  for (let i = 0; i < 10; i += 1) {
    const start = performance.now();
    await frame();
    idle.push(performance.now() - start);
  }
  return {
    first: { median: median(first), worst: Math.max(...first), splits, rows },
    mark: {
      median: median(marks),
      worst: Math.max(...marks),
      over: marks.filter((m) => m > 16.7).length,
      count: marks.length,
      splits: markSplits,
    },
    plain: median(plain),
    idle: median(idle),
    bare: median(bare),
    alone: median(alone),
  };
}

window.benchResult = run().catch((error) => ({ error: String(error) + "\n" + String(error?.stack ?? "") }));
