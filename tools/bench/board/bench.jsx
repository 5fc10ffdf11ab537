// The board page under load in the web view: the first frame of a board of 2,000 cards, the
// frames while a card is dragged across it, and a search over 10,000 tasks. Each figure has a
// reference measured in the same page: plain buttons with the same texts, frames with no work,
// and one linear scan of the task names.
import "../../../web/styles/index.css";
import "../../../web/styles/board.css";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { BoardView } from "../../../web/sections/board/BoardView.jsx";
import { taskList } from "../../../web/model/board.js";

const FILTER = { query: "", tag: "", level: "" };
const NOW = Date.now();
const frame = () => new Promise((ok) => requestAnimationFrame(() => ok(performance.now())));
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

function makeBoard(cards, lanes = 5) {
  const cols = Array.from({ length: lanes }, (_, i) => ({
    name: "Колонка " + i,
    stage: i === lanes - 1 ? "done" : i === 0 ? "todo" : "doing",
    color: "",
    collapsed: false,
  }));
  const items = Array.from({ length: cards }, (_, i) => ({
    id: "t" + i,
    name: "Задача номер " + i,
    desc: i % 3 ? "" : "Описание задачи " + i,
    col: i % lanes,
    tag: "",
    p: i % 4,
    due: i % 5 ? "" : "2030-03-0" + ((i % 9) + 1),
    art: "",
    steps: [],
    details: {
      labels: i % 4 ? [] : [{ name: "Работа", color: "" }],
      lists:
        i % 6
          ? []
          : [
              {
                name: "Чек-лист",
                steps: [
                  { text: "a", ok: true },
                  { text: "b", ok: false },
                ],
              },
            ],
      comments: [],
      files: [],
      time: "",
    },
  }));
  return { id: "b", name: "Доска", symbol: "board", fav: false, color: "", cols, items };
}

function shell(children) {
  return (
    <div className="shell" style={{ "--card-width": "300px", height: "100vh" }}>
      <main style={{ height: "100vh", display: "flex" }}>{children}</main>
    </div>
  );
}

let lastSplit = [];
async function firstFrame(render) {
  const host = document.getElementById("mk");
  const root = createRoot(host);
  await frame();
  const start = performance.now();
  flushSync(() => root.render(render()));
  const rendered = performance.now();
  host.querySelector(".card")?.getBoundingClientRect();
  const laid = performance.now();
  await frame();
  const end = performance.now();
  root.unmount();
  await frame();
  lastSplit = [rendered - start, laid - rendered, end - laid];
  return end - start;
}

function Plain({ b }) {
  return (
    <div className="board">
      {b.cols.map((c, i) => (
        <section key={i} className="lane">
          {b.items
            .filter((t) => t.col === i)
            .map((t) => (
              <button key={t.id} type="button" className="card">
                {t.name}
              </button>
            ))}
        </section>
      ))}
    </div>
  );
}

// The board view as the page draws it, with nothing behind its callbacks but `change`.
const none = () => {};
const BenchBoard = ({ b, change = none }) => (
  <BoardView now={NOW} covers b={b} f={FILTER} open={none} change={change} clear={none} menu={none} />
);

let downError = "";
async function dragFrames(b, still = false) {
  const host = document.getElementById("mk");
  const root = createRoot(host);
  let board = b;
  const change = (next) => {
    board = next;
  };
  flushSync(() => root.render(shell(<BenchBoard b={board} change={change} />)));
  while (host.querySelectorAll("[data-task]").length < b.items.length) await frame();
  await frame();
  const card = host.querySelector('[data-task="t0"]');
  const r = card.getBoundingClientRect();
  const fire = (type, x, y) =>
    card.dispatchEvent(
      new PointerEvent(type, {
        bubbles: true,
        clientX: x,
        clientY: y,
        button: 0,
        isPrimary: true,
        pointerId: 1,
        pointerType: "mouse",
      }),
    );
  try {
    fire("pointerdown", r.left + 10, r.top + 10);
  } catch (error) {
    downError = String(error);
  }
  const lanes = [...host.querySelectorAll(".lane")].map((l) => l.getBoundingClientRect());
  const area = host.querySelector(".board").getBoundingClientRect();
  const right = Math.min(area.right - 60, lanes[lanes.length - 1].left + 100);
  const steps = 120;
  const frames = [];
  let last = await frame();
  for (let i = 0; i < steps; i += 1) {
    const k = i / steps;
    const x = still ? lanes[0].left + 60 + (i % 2) * 3 : lanes[0].left + 40 + k * (right - lanes[0].left - 40);
    const y = still ? 400 + (i % 2) * 2 : 120 + (i % 30) * 25;
    fire("pointermove", x, y);
    const now = await frame();
    frames.push(now - last);
    last = now;
  }
  const ghost = !!host.querySelector(".ghost");
  const over = host.querySelector(".dropMarker:not([hidden])")?.dataset.target ?? "";
  fire("pointerup", lanes[1].left + 40, 300);
  await frame();
  root.unmount();
  // Idle frames: the same loop with no work.
  const idle = [];
  last = await frame();
  for (let i = 0; i < steps; i += 1) {
    const now = await frame();
    idle.push(now - last);
    last = now;
  }
  return { frames, idle, moved: board !== b, ghost, over, width: area.width };
}

// The reference of a drag: one fixed box moved per frame over an empty page.
async function bareMoves() {
  const box = document.createElement("div");
  box.style.cssText = "position:fixed;left:10px;top:10px;width:300px;height:80px;background:#333;will-change:transform";
  document.body.append(box);
  const frames = [];
  let last = await frame();
  for (let i = 0; i < 120; i += 1) {
    box.style.transform = `translate(${i * 5}px, ${(i % 30) * 10}px) rotate(2deg)`;
    const now = await frame();
    frames.push(now - last);
    last = now;
  }
  box.remove();
  return frames;
}

function searchTimes(workspace, query) {
  const filter = { ...FILTER, query };
  const rounds = 20;
  // Warm the per-record text cache once, as a page does on its first search.
  taskList(workspace, true, filter, NOW, false);
  let start = performance.now();
  let hits = 0;
  for (let i = 0; i < rounds; i += 1)
    hits = taskList(workspace, true, { ...filter, query: query + (i % 2 ? "" : " ") }, NOW, false).length;
  const search = (performance.now() - start) / rounds;
  let cold = performance.now();
  taskList(
    { ...workspace, boards: workspace.boards.map((b) => ({ ...b, items: b.items.map((t) => ({ ...t })) })) },
    true,
    filter,
    NOW,
    false,
  );
  cold = performance.now() - cold;
  const names = workspace.boards.flatMap((b) => b.items.map((t) => t.name.toLowerCase()));
  start = performance.now();
  let found = 0;
  for (let i = 0; i < rounds; i += 1) found = names.filter((n) => n.includes(query)).length;
  const scan = (performance.now() - start) / rounds;
  return { search, cold, scan, hits, found };
}

async function run() {
  const b = makeBoard(2000);
  const plain = [];
  const splits = {};
  const view = [];
  for (let i = 0; i < 5; i += 1) {
    plain.push(await firstFrame(() => shell(<Plain b={b} />)));
    splits.plain = lastSplit;
    view.push(await firstFrame(() => shell(<BenchBoard b={b} />)));
  }
  splits.view = lastSplit;
  let t = performance.now();
  let x = 0;
  for (let i = 0; i < 1e7; i += 1) x += i % 7;
  splits.loop = performance.now() - t + (x < 0 ? 1 : 0);
  const drag = await dragFrames(b);
  const still = await dragFrames(b, true);
  const bare = await bareMoves();
  const workspace = {
    boards: Array.from({ length: 10 }, (_, k) => ({ ...makeBoard(1000), id: "b" + k, name: "Доска " + k })),
    current: 0,
    design: {},
    personal: {},
  };
  const search = searchTimes(workspace, "номер 77");
  return {
    firstFrame: { board: median(view), plain: median(plain), boardRuns: view, plainRuns: plain, splits },
    drag: {
      bare: median(bare),
      still: median(still.frames),
      median: median(drag.frames),
      worst: Math.max(...drag.frames),
      over: drag.frames.filter((f) => f > 16.7).length,
      idle: median(drag.idle),
      idleWorst: Math.max(...drag.idle),
      moved: drag.moved,
    },
    search,
    dragState: { ghost: drag.ghost, over: drag.over, downError, width: drag.width },
    cv: CSS.supports("content-visibility", "auto"),
    shown: document.querySelectorAll(".card").length,
  };
}

// A look at a small board, for a screenshot.
function showcase() {
  const b = makeBoard(14, 3);
  b.items[0] = { ...b.items[0], art: "valley", name: "Обложка долины", desc: "Описание с обложкой" };
  b.items[4] = { ...b.items[4], art: "loot", name: "Предметы" };
  b.cols[1] = { ...b.cols[1], color: "#e19051" };
  createRoot(document.getElementById("mk")).render(shell(<BenchBoard b={b} />));
  return Promise.resolve({ shown: true });
}

async function editorShowcase() {
  const { TaskEditor } = await import("../../../web/dialogs/TaskEditor.jsx");
  const b = makeBoard(6, 3);
  const t = {
    ...b.items[0],
    due: "2030-03-04",
    art: "loot",
    details: {
      ...b.items[0].details,
      time: "10:00",
      comments: [{ text: "Первый комментарий", at: "2030-03-01T10:00" }],
    },
  };
  createRoot(document.getElementById("mk")).render(
    shell(<TaskEditor task={t} board={b} filter={FILTER} now={NOW} close={() => {}} save={() => {}} />),
  );
  return { shown: true };
}

window.benchResult = (
  location.hash === "#show" ? showcase() : location.hash === "#editor" ? editorShowcase() : run()
).catch((error) => ({ error: String(error?.stack ?? error) }));
