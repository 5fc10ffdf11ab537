// The calendar under load in the web view: a 2 MB feed with 2,000 single events and 70 daily
// series started nine years ago (walked from their first day, within the step budget), expanded for one month in the worker while a timer loop on the
// page's thread records its longest gap; and the month grid drawn with 500 events. References
// measured in the same page: the expansion run on the page's thread, an empty feed through the
// worker, a bare timer loop, the empty month grid and the same days as unstyled text.
import "../../../web/styles/index.css";
import "../../../web/styles/main.css";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import Calendar from "../../../web/sections/calendar/Calendar.jsx";
import { PageContext } from "../../../web/components/pageContext.jsx";
import { parseFeed } from "../../../web/api/icalParse.js";
import { answerRequest } from "../../../web/model/icalMonth.js";
import { monthGrid } from "../../../web/model/dates.js";
import { benchFeed } from "./feed.js";

const MONTH = "2026-03";
const TODAY = "2026-03-10";
const frame = () => new Promise((ok) => requestAnimationFrame(() => ok(performance.now())));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// The longest gap between 4 ms timer turns while `work` runs: the page's longest task.
async function watched(work) {
  let longest = 0;
  let last = performance.now();
  let going = true;
  const loop = () => {
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    if (going) setTimeout(loop, 4);
  };
  setTimeout(loop, 4);
  const start = performance.now();
  const value = await work();
  const ms = performance.now() - start;
  going = false;
  return { value, ms, longest };
}

async function run() {
  const text = benchFeed({ singles: 2000, daily: 70, years: 9, month: MONTH });
  const bytes = new TextEncoder().encode(text).length;
  const empty = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nEND:VCALENDAR";

  await parseFeed(text, MONTH, TODAY);
  const runs = [];
  let records = 0;
  for (let i = 0; i < 7; i += 1) {
    const r = await watched(() => parseFeed(text, MONTH, TODAY));
    runs.push(r);
    records = r.value.length;
  }
  const emptyRuns = [];
  for (let i = 0; i < 5; i += 1) emptyRuns.push((await watched(() => parseFeed(empty, MONTH, TODAY))).ms);
  const idle = await watched(() => new Promise((ok) => setTimeout(ok, 300)));
  const direct = [];
  for (let i = 0; i < 3; i += 1) {
    const start = performance.now();
    answerRequest({ text, month: MONTH, today: TODAY });
    direct.push(performance.now() - start);
  }

  // The month grid with 500 events spread over its days, beside a few tasks.
  const days = monthGrid(MONTH + "-01");
  const meetings = Array.from({ length: 500 }, (_, i) => {
    const day = days[i % days.length];
    const time = String(8 + (i % 10)).padStart(2, "0") + ":00";
    return {
      uid: "e" + i,
      title: "Встреча " + i,
      place: "Переговорная " + (i % 7),
      description: "",
      day,
      firstDay: day,
      time,
      end: "",
      start: 0,
    };
  });
  const feeds = (list) => ({
    rows: [
      { id: 1, name: "Работа", color: "#608dff", provider: "google", visible: true, month: MONTH, meetings: list },
    ],
    warning: () => false,
  });
  const workspace = {
    version: 1,
    current: 0,
    reminders: [],
    boards: [
      {
        id: "b",
        name: "Доска",
        symbol: "board",
        fav: false,
        color: "",
        cols: [
          { id: "c1", name: "К выполнению", stage: "todo", color: "" },
          { id: "c2", name: "В работе", stage: "doing", color: "" },
          { id: "c3", name: "Готово", stage: "done", color: "" },
        ],
        items: Array.from({ length: 60 }, (_, i) => ({
          id: "t" + i,
          name: "Задача " + i,
          col: i % 3,
          tag: "",
          p: 2,
          due: days[(i * 5) % days.length],
          desc: "",
          art: "",
          steps: [],
        })),
      },
    ],
    design: {
      intro: "done",
      cardWidth: 300,
      light: false,
      compact: false,
      covers: true,
      key: "#8062ee",
      hidden: false,
    },
    personal: { start: "board", days: {}, notes: [], inbox: [], focus: null, sessions: [], kest: null },
  };
  const page = { calendarDay: TODAY, filter: { query: "", tag: "", level: "" }, allCalendar: true };
  const host = document.getElementById("mk");
  const noop = () => {};
  const calendar = (list) => (
    <PageContext.Provider
      value={{
        workspace,
        commit: noop,
        now: TODAY + "T12:00",
        page,
        setPage: noop,
        open: noop,
        navigate: noop,
        feeds: feeds(list),
        inside: false,
      }}
    >
      <div className="shell" style={{ height: "100vh" }}>
        <main style={{ height: "100vh" }}>
          <Calendar />
        </main>
      </div>
    </PageContext.Provider>
  );
  // The floor: the same days and the titles the cells show, as unstyled text in a plain grid.
  const plain = () => (
    <div className="shell" style={{ height: "100vh" }}>
      <main style={{ height: "100vh" }}>
        <div style={{ display: "grid", gridTemplateColumns: "repeat(7, 1fr)" }}>
          {days.map((d, i) => (
            <div key={d} style={{ minHeight: 94 }}>
              {Number(d.slice(8))}
              <div>{meetings[i].time + " " + meetings[i].title}</div>
              <div>{meetings[i + days.length].time + " " + meetings[i + days.length].title}</div>
            </div>
          ))}
        </div>
      </main>
    </div>
  );
  const draw = async (element, split = true) => {
    const root = createRoot(host);
    await frame();
    const start = performance.now();
    flushSync(() => root.render(element));
    const rendered = performance.now();
    void host.offsetHeight;
    const laid = performance.now();
    const end = await frame();
    if (split) splits.push([rendered - start, laid - rendered, end - laid]);
    const shown = host.querySelectorAll(".externalChip").length;
    root.unmount();
    return { ms: end - start, shown };
  };
  const splits = [];
  const grid = [];
  const emptyGrid = [];
  const plainGrid = [];
  // A page that failed to draw would time an empty frame.
  if (!(await draw(calendar(meetings))).shown) throw new Error("the month grid drew no events");
  const full = [];
  for (let i = 0; i < 7; i += 1) {
    grid.push((await draw(calendar(meetings))).ms);
    full.push(splits.at(-1));
    emptyGrid.push((await draw(calendar([]))).ms);
    plainGrid.push((await draw(plain(), false)).ms);
  }
  const part = (k) => median(full.map((x) => x[k]));

  return {
    bytes,
    records,
    worker: {
      median: median(runs.map((r) => r.ms)),
      worst: Math.max(...runs.map((r) => r.ms)),
      longest: Math.max(...runs.map((r) => r.longest)),
    },
    empty: median(emptyRuns),
    idle: idle.longest,
    direct: median(direct),
    grid: {
      events: meetings.length,
      median: median(grid),
      worst: Math.max(...grid),
      empty: median(emptyGrid),
      plain: median(plainGrid),
      render: part(0),
      layout: part(1),
      paint: part(2),
      emptyRender: median(splits.filter((_, i) => i % 2 === 0 && i > 0).map((x) => x[0])),
    },
  };
}

window.benchResult = run().catch((error) => ({ error: String(error?.stack ?? error) }));
