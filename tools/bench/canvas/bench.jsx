// The canvas page under load in the web view: a sheet of 2,000 items (stickies, shapes, cards,
// links, text, strokes, pictures and arrows between them) shown whole. Measured: the first frame,
// frames while panning, zooming and dragging an item (driven by pointer and wheel events, one per
// frame), the drawing work of one frame alone, and the PNG export of everything. The reference in
// the same page: 2,000 plain filled rectangles with a short text each on a canvas of the same size.
import "../../../web/styles/index.css";
import "../../../web/styles/main.css";
import { useState } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import CanvasView from "../../../web/sections/canvas/CanvasView.jsx";
import { PageContext } from "../../../web/components/pageContext.jsx";
import { drawScene } from "../../../web/sections/canvas/draw.js";
import { drawExport } from "../../../web/model/canvasPaint.js";
import { fitCamera, itemColors, routeConnectors } from "../../../web/model/canvasGeometry.js";
import { exportArea, moveItems } from "../../../web/model/canvas.js";
import { encodeBand } from "../../../web/model/png.js";

globalThis.IS_REACT_ACT_ENVIRONMENT = false;
const COUNT = 2000;
const frame = () => new Promise((ok) => requestAnimationFrame(() => ok(performance.now())));
// Screen offset from the view's centre of a canvas point.
const toScreen = (camera, x, y) => ({ dx: (x - camera.x) * camera.zoom, dy: (y - camera.y) * camera.zoom });
const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const WORDS = [
  "план",
  "идея",
  "созвон",
  "макет",
  "отчёт",
  "ревью",
  "дизайн",
  "бюджет",
  "релиз",
  "тест",
  "заметка",
  "встреча",
];

function picture(hue) {
  const c = document.createElement("canvas");
  c.width = 320;
  c.height = 200;
  const ctx = c.getContext("2d");
  const g = ctx.createLinearGradient(0, 0, 320, 200);
  g.addColorStop(0, `hsl(${hue} 70% 55%)`);
  g.addColorStop(1, `hsl(${hue + 90} 70% 40%)`);
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, 320, 200);
  return c.toDataURL("image/jpeg", 0.9);
}

function sheetItems() {
  const items = [];
  const pictures = Array.from({ length: 8 }, (_, i) => picture(i * 45));
  let n = 0;
  const cols = 45;
  const targets = [];
  while (items.length < COUNT) {
    const x = (n % cols) * 280;
    const y = Math.floor(n / cols) * 230;
    const text = Array.from({ length: 3 + (n % 9) }, (_, k) => WORDS[(n * 5 + k * 3) % WORDS.length]).join(" ");
    const kind = ["sticky", "rect", "oval", "link", "text", "pen", "image", "sticky", "rect", "task"][n % 10];
    const base = {
      id: "i" + n,
      x,
      y,
      w: 208,
      h: 164,
      color: n % 12,
      ...(n % 3 === 1 ? { finish: "solid" } : n % 7 === 0 ? { finish: "outline" } : {}),
    };
    let item;
    if (kind === "link")
      item = { ...base, w: 270, h: 108, content: { kind, text: "Справка " + n, url: "https://example.org/docs/" + n } };
    else if (kind === "pen")
      item = {
        ...base,
        w: 180,
        h: 120,
        content: {
          kind,
          points: Array.from({ length: 40 }, (_, k) => ({ x: k * 4.5, y: 60 + 50 * Math.sin(k / 4 + n) })),
        },
      };
    else if (kind === "image")
      item = { ...base, w: 240, h: 150, content: { kind, data: pictures[n % pictures.length] } };
    else if (kind === "task")
      item = { ...base, w: 252, h: 124, content: { kind, ref: { board: "b", task: "t" + (n % 50) } } };
    else item = { ...base, content: { kind, text: (n % 4 === 0 ? "Заголовок " + n + "\n" : "") + text } };
    items.push(item);
    if (kind !== "pen") targets.push(item.id);
    n += 1;
    // Every fifth target gets an arrow to the next one.
    if (targets.length % 5 === 0 && items.length < COUNT && targets.length > 1) {
      items.push({
        id: "a" + n,
        x: 0,
        y: 0,
        w: 1,
        h: 1,
        color: 2,
        content: { kind: "arrow", from: targets.at(-2), to: targets.at(-1) },
      });
    }
  }
  return routeConnectors(items.slice(0, COUNT));
}

const WIDTH = 1500;
const HEIGHT = 860;

function workspaceOf(items, camera) {
  const tasks = Array.from({ length: 50 }, (_, i) => ({
    id: "t" + i,
    name: "Задача номер " + i + " про " + WORDS[i % WORDS.length],
    col: i % 3,
    tag: "",
    p: 2,
    due: "",
    desc: "",
    art: "",
    steps: [],
  }));
  return {
    version: 1,
    current: 0,
    reminders: [],
    design: { intro: "done", cardWidth: 300, key: "#8062ee", ui: {} },
    boards: [
      {
        id: "b",
        name: "Работа",
        symbol: "board",
        cols: [
          { name: "К выполнению", stage: "todo" },
          { name: "В работе", stage: "doing" },
          { name: "Готово", stage: "done" },
        ],
        items: tasks,
      },
    ],
    personal: { notes: [], canvases: [{ id: "s", name: "Большой холст", camera, items }] },
  };
}

let hooks = null;
function Host({ initial }) {
  const [workspace, setWorkspace] = useState(initial);
  const [page, setPage] = useState({ filter: { query: "" } });
  const context = {
    workspace,
    commit: setWorkspace,
    page,
    setPage,
    inside: false,
    registerKeys: (handler) => {
      hooks = handler;
      return () => {};
    },
  };
  return (
    <div className="shell" style={{ height: HEIGHT + 200 + "px", width: WIDTH + 40 + "px" }}>
      <main style={{ height: "100%" }}>
        <div className="pageArea" style={{ height: "100%" }}>
          <PageContext.Provider value={context}>
            <CanvasView />
          </PageContext.Provider>
        </div>
      </main>
    </div>
  );
}

const pointer = (type, target, x, y, button = 0, buttons = 1) =>
  target.dispatchEvent(
    new PointerEvent(type, {
      bubbles: true,
      cancelable: true,
      clientX: x,
      clientY: y,
      button,
      buttons,
      pointerId: 7,
      isPrimary: true,
    }),
  );

// Frames while `step(i)` runs once before each of 120 frames: their intervals.
async function frames(step) {
  const times = [];
  let last = await frame();
  for (let i = 0; i < 120; i += 1) {
    step(i);
    const now = await frame();
    times.push(now - last);
    last = now;
  }
  return { median: median(times), worst: Math.max(...times), over: times.filter((t) => t > 16.7 + 2).length };
}

async function run() {
  const items = sheetItems();
  const camera = fitCamera(items, WIDTH, HEIGHT);
  const host = document.getElementById("mk");

  {
    const probe = document.createElement("canvas");
    probe.width = 1500;
    probe.height = 860;
    const t0 = performance.now();
    drawScene(probe.getContext("2d"), {
      items,
      camera,
      width: 1500,
      height: 860,
      ratio: 1,
      dark: true,
      grid: "dots",
      selection: new Set(),
      workspace: workspaceOf(items, camera),
      images: () => null,
    });
    const t1 = performance.now();
    drawScene(probe.getContext("2d"), {
      items,
      camera,
      width: 1500,
      height: 860,
      ratio: 1,
      dark: true,
      grid: "dots",
      selection: new Set(),
      workspace: workspaceOf(items, camera),
      images: () => null,
    });
    const t2 = performance.now();
    const c = probe.getContext("2d");
    const time = (fn) => {
      const a = performance.now();
      for (let i = 0; i < 2000; i += 1) fn(i);
      c.getImageData(0, 0, 1, 1);
      return Math.round(performance.now() - a);
    };
    c.setTransform(0.08, 0, 0, 0.08, 0, 0);
    const parts = {
      rect: time((i) => {
        c.fillStyle = i % 2 ? "#ffcb5c" : "#70baff";
        c.fillRect((i % 45) * 280, Math.floor(i / 45) * 230, 208, 164);
      }),
      path: time((i) => {
        c.fillStyle = i % 2 ? "#ffcb5c" : "#70baff";
        c.beginPath();
        c.roundRect((i % 45) * 280, Math.floor(i / 45) * 230, 208, 164, 16);
        c.fill();
      }),
      stroke: time((i) => {
        c.strokeStyle = "#ffcb5c55";
        c.lineWidth = 1;
        c.beginPath();
        c.roundRect((i % 45) * 280, Math.floor(i / 45) * 230, 208, 164, 16);
        c.stroke();
      }),
      text: time((i) => {
        c.font = "600 16px sans-serif";
        c.fillStyle = "#101222";
        c.fillText("Текст номер " + i, (i % 45) * 280, Math.floor(i / 45) * 230);
      }),
      colors: time((i) => itemColors(i % 12, undefined, true)),
    };
    window.benchProbe = [t1 - t0, t2 - t1, parts];
  }
  window.benchStage = "First frame:";
  // First frame: from the render to the frame after the one that drew the canvas.
  const first = [];
  let root;
  for (let i = 0; i < 5; i += 1) {
    root = createRoot(host);
    await frame();
    const start = performance.now();
    flushSync(() => root.render(<Host initial={workspaceOf(items, camera)} />));
    await frame();
    await frame();
    first.push(performance.now() - start);
    if (i < 4) {
      root.unmount();
      await frame();
    }
  }
  const canvas = host.querySelector(".freeCanvas canvas");
  const box = canvas.getBoundingClientRect();
  // Pictures decode on their own time; let them arrive before the gestures.
  await new Promise((ok) => setTimeout(ok, 500));
  await frame();

  window.benchStage = "The reference:";
  // The reference: plain rectangles with a text each, one frame.
  const plainCanvas = document.createElement("canvas");
  plainCanvas.width = canvas.width;
  plainCanvas.height = canvas.height;
  plainCanvas.style.cssText = `position:fixed;left:0;top:0;width:${box.width}px;height:${box.height}px;pointer-events:none;opacity:0.01`;
  document.body.append(plainCanvas);
  const plain = [];
  for (let i = 0; i < 5; i += 1) {
    await frame();
    const start = performance.now();
    const ctx = plainCanvas.getContext("2d");
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.clearRect(0, 0, plainCanvas.width, plainCanvas.height);
    ctx.setTransform(
      camera.zoom,
      0,
      0,
      camera.zoom,
      plainCanvas.width / 2 - camera.x * camera.zoom,
      plainCanvas.height / 2 - camera.y * camera.zoom,
    );
    ctx.font = "16px sans-serif";
    for (const item of items) {
      ctx.fillStyle = "#ffcb5c";
      ctx.fillRect(item.x, item.y, item.w, item.h);
      ctx.fillStyle = "#101222";
      ctx.fillText("Текст " + item.id, item.x + 16, item.y + 30);
    }
    await frame();
    plain.push(performance.now() - start);
  }
  plainCanvas.remove();

  window.benchStage = "The work of one frame";
  // The work of one frame alone: the whole scene drawn again 30 times, camera moving.
  const ctx = canvas.getContext("2d");
  const scene = {
    items,
    width: box.width,
    height: box.height,
    ratio: window.devicePixelRatio || 1,
    dark: true,
    grid: "dots",
    selection: new Set(),
    workspace: workspaceOf(items, camera),
    images: () => null,
  };
  let start = performance.now();
  for (let i = 0; i < 30; i += 1) drawScene(ctx, { ...scene, camera: { ...camera, x: camera.x + i * 3 } });
  const drawOnly = (performance.now() - start) / 30;
  start = performance.now();
  for (let i = 0; i < 30; i += 1) moveItems(items, ["i0"], i, i);
  const moveOnly = (performance.now() - start) / 30;

  const cx = box.left + box.width / 2;
  const cy = box.top + box.height / 2;
  window.benchStage = "Panning";
  // Panning with the middle button, 3 pixels a frame.
  pointer("pointerdown", canvas, cx, cy, 1, 4);
  const pan = await frames((i) => pointer("pointermove", canvas, cx + (i % 60) * 3, cy + (i % 60) * 2, 1, 4));
  pointer("pointerup", canvas, cx, cy, 1, 0);
  await frame();
  window.benchStage = "Zooming";
  // Zooming with the wheel around a point, in and out.
  const zoom = await frames((i) =>
    canvas.dispatchEvent(
      new WheelEvent("wheel", {
        bubbles: true,
        cancelable: true,
        clientX: cx + 100,
        clientY: cy - 50,
        deltaY: i % 20 < 10 ? -100 : 100,
      }),
    ),
  );
  await frame();
  window.benchStage = "Dragging";
  // Dragging the first sticky; the arrow attached to it follows.
  const target = items.find((i) => i.id === "i10");
  const at = toScreen(camera, target.x + 40, target.y + 40);
  const sx = cx + at.dx;
  const sy = cy + at.dy;
  // Back to the start camera first, so the item is where we think.
  const wsNow = workspaceOf(items, camera);
  root.render(<Host key="again" initial={wsNow} />);
  await frame();
  await frame();
  const again = host.querySelector(".freeCanvas canvas");
  pointer("pointerdown", again, sx, sy, 0, 1);
  const drag = await frames((i) => pointer("pointermove", again, sx + 3 + i * 2, sy + 2 + i, 0, 1));
  pointer("pointerup", again, sx + 3 + 119 * 2, sy + 121, 0, 0);
  await frame();

  window.benchStage = "The PNG export";
  // The PNG export of everything: from the button to the download's click.
  const exports = [];
  const clicked = HTMLAnchorElement.prototype.click;
  for (let i = 0; i < 3; i += 1) {
    const done = new Promise((ok) => {
      HTMLAnchorElement.prototype.click = function () {
        ok({ at: performance.now(), name: this.download });
      };
    });
    const button = [...host.querySelectorAll(".canvasHeader button")].find((b) => b.textContent.trim() === "PNG");
    // The page's frames meanwhile: the longest gap between two is the longest task on its thread.
    let gap = 0;
    let going = true;
    let last = await frame();
    const watch = async () => {
      while (going) {
        const now = await frame();
        gap = Math.max(gap, now - last);
        last = now;
      }
    };
    const watching = watch();
    const begin = performance.now();
    button.click();
    const got = await Promise.race([done, new Promise((ok) => setTimeout(() => ok({ at: NaN, name: "" }), 20000))]);
    going = false;
    await watching;
    exports.push({ ms: got.at - begin, name: got.name, gap });
    await frame();
  }
  HTMLAnchorElement.prototype.click = clicked;
  // Where the export's time goes: drawing the area, then encoding the PNG.
  const area = exportArea(items);
  const big = document.createElement("canvas");
  big.width = area.pixels.width;
  big.height = area.pixels.height;
  start = performance.now();
  drawExport(big.getContext("2d"), items, area, {
    workspace: workspaceOf(items, camera),
    images: () => null,
    paper: false,
  });
  big.getContext("2d").getImageData(0, 0, 1, 1);
  const exportDraw = performance.now() - start;
  start = performance.now();
  const pixels = big.getContext("2d").getImageData(0, 0, big.width, big.height).data;
  const exportRead = performance.now() - start;
  start = performance.now();
  encodeBand(pixels, big.width, big.height);
  const exportEncode = performance.now() - start;
  start = performance.now();
  await new Promise((ok) => big.toBlob(ok, "image/png"));
  const engineEncode = performance.now() - start;
  const message = host.querySelector(".canvasMessage")?.textContent ?? "";
  const idle = await frames(() => {});
  return {
    first: { median: median(first), worst: Math.max(...first), plain: median(plain), all: first },
    drawOnly,
    moveOnly,
    pan,
    zoom,
    drag,
    idle,
    message,
    label: again.getAttribute("aria-label"),
    exportParts: {
      draw: exportDraw,
      read: exportRead,
      encode: exportEncode,
      engine: engineEncode,
      pixels: [big.width, big.height],
    },
    export: {
      median: median(exports.map((e) => e.ms)),
      worst: Math.max(...exports.map((e) => e.ms)),
      gap: Math.max(...exports.map((e) => e.gap)),
      name: exports[0].name,
    },
    size: [box.width, box.height, window.devicePixelRatio],
    hooks: !!hooks,
  };
}

window.benchResult = run().catch((error) => ({ error: String(error?.stack ?? error) }));
