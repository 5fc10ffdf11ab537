// The screenshot editor's rules as pure code: the frame, picture points, the starting state, what
// a press does, and where the selection's handles, the bar, the text form and a pinned window go.
import { clamp, clipRect, cropOperation, dragRect, lastCrop, rectAt, rectFrom } from "../components/shotGeometry.js";

export const PALETTE = ["#ff465b", "#ff982e", "#ffe646", "#3ce396", "#4faaff", "#ac80ff", "#ffffff", "#111216"];
const TOOL_KEYS = {
  KeyP: "pen",
  KeyH: "marker",
  KeyA: "arrow",
  KeyR: "rect",
  KeyT: "text",
  KeyB: "blur",
  KeyX: "cover",
  KeyN: "number",
};
export const KINDS = [
  ["area", "Область"],
  ["window", "Окно"],
  ["screen", "Монитор"],
  ["all", "Весь рабочий стол"],
];
const NO_WINDOW = "Здесь нет окна. Выберите область.";
const HANDLES = ["nw", "n", "ne", "e", "se", "s", "sw", "w"];

const pad = (n) => String(n).padStart(2, "0");

// "Снимок " and the local date and time as Russian text, with dots instead of colons.
export function shotTitle(now = Date.now()) {
  const d = new Date(now);
  const text = `${pad(d.getDate())}.${pad(d.getMonth() + 1)}.${d.getFullYear()}, ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
  return "Снимок " + text.replaceAll(":", ".");
}

// The capture as `shot_frame` sends it, in picture coordinates.
export function decodeFrame(buffer) {
  const bytes = buffer instanceof Uint8Array ? buffer : new Uint8Array(buffer);
  if (bytes.length < 4) throw new Error("Снимок повреждён.");
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const length = view.getUint32(0, true);
  if (4 + length > bytes.length) throw new Error("Снимок повреждён.");
  const header = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + length)));
  const { x, y, w, h } = header.bounds;
  if (!(w > 0 && h > 0) || bytes.length - 4 - length < w * h * 4) throw new Error("Снимок повреждён.");
  const offset = bytes.byteOffset + 4 + length;
  const picture = { x: 0, y: 0, w, h };
  const cut = (list) => (list ?? []).map((r) => clipRect(r, header.bounds)).filter(Boolean);
  const [px, py] = header.pointer ?? [x, y];
  return {
    mode: header.mode,
    picture,
    monitors: cut(header.monitors),
    windows: cut(header.windows),
    pointer: { x: px - x, y: py - y },
    pixels: new Uint8ClampedArray(bytes.buffer, offset, w * h * 4),
  };
}

// A pointer position in the window as a picture point, clamped to the picture.
export function toPicture(point, viewport, picture) {
  const sx = viewport.w / picture.w;
  const sy = viewport.h / picture.h;
  return { x: clamp(Math.round(point.x / sx), 0, picture.w), y: clamp(Math.round(point.y / sy), 0, picture.h) };
}

export const monitorAt = (frame, point) => rectAt(frame.monitors, point);

export function startState(frame) {
  const monitor = monitorAt(frame, frame.pointer) ?? frame.monitors[0] ?? frame.picture;
  const past =
    frame.mode === "all" ? [cropOperation(frame.picture)] : frame.mode === "screen" ? [cropOperation(monitor)] : [];
  return {
    history: { past, future: [] },
    kind: frame.mode === "window" ? "window" : "area",
    monitor,
    tool: frame.mode === "all" || frame.mode === "screen" ? "arrow" : "crop",
    size: 4,
    color: PALETTE[0],
    edge: "top",
  };
}

// What a primary press on the surface does: { select: rect } or { message } for a click in kind
// window or screen, { op } to start, null when nothing.
export function pressAction(frame, state, point, handle) {
  const selection = lastCrop(state.history.past);
  const tool = selection ? state.tool : "crop";
  if (!handle && tool === "crop" && (state.kind === "window" || state.kind === "screen")) {
    const found = rectAt(state.kind === "window" ? frame.windows : frame.monitors, point);
    return found ? { select: found } : { message: NO_WINDOW };
  }
  if (!handle && tool !== "crop" && !(selection && inside(selection, point))) return null;
  const type = handle ? "crop" : tool;
  const op = { type, points: [point, point], size: state.size, color: state.color };
  if (type === "number") op.text = String(state.history.past.filter((o) => o.type === "number").length + 1);
  return { op, handle: handle ?? null, selection };
}

const inside = (r, p) => p.x >= r.x && p.x <= r.x + r.w && p.y >= r.y && p.y <= r.y + r.h;

// The rectangle a crop drag shows.
export function cropDragRect(drag, point, picture) {
  return drag.handle && drag.selection
    ? dragRect(drag.selection, drag.handle, drag.start, point, picture)
    : rectFrom(drag.start, point);
}

// The operation a drag has drawn so far.
export function extendOperation(op, point) {
  if (op.type === "pen" || op.type === "marker") return { ...op, points: [...op.points, point] };
  return { ...op, points: [op.points[0], point] };
}

// Whether a finished drag leaves its operation (a click leaves only pen and marker dots).
export function keepsOperation(op) {
  if (op.type === "pen" || op.type === "marker") return true;
  const a = op.points[0];
  const b = op.points[op.points.length - 1];
  return a.x !== b.x || a.y !== b.y;
}

export const selects = (rect) => !!rect && rect.w > 1 && rect.h > 1;

// The eight handles of a selection, as squares of `size` around the corners and side middles,
// in the same units as the rectangle.
export function selectionHandles(rect, size = 10) {
  const xs = { w: rect.x, m: rect.x + rect.w / 2, e: rect.x + rect.w };
  const ys = { n: rect.y, m: rect.y + rect.h / 2, s: rect.y + rect.h };
  const at = {
    nw: ["w", "n"],
    n: ["m", "n"],
    ne: ["e", "n"],
    e: ["e", "m"],
    se: ["e", "s"],
    s: ["m", "s"],
    sw: ["w", "s"],
    w: ["w", "m"],
  };
  return HANDLES.map((name) => {
    const [hx, hy] = at[name];
    return { name, x: xs[hx] - size / 2, y: ys[hy] - size / 2, w: size, h: size };
  });
}

// The handle under a point, the move label aside: the last handle drawn lies on top.
export function handleAt(handles, point) {
  for (let i = handles.length - 1; i >= 0; i -= 1) {
    const r = handles[i];
    if (point.x >= r.x && point.x < r.x + r.w && point.y >= r.y && point.y < r.y + r.h) return r.name;
  }
  return null;
}

// Where the size label sits: above the rectangle, inside its top near the picture's top, and
// right-aligned near the right edge (window units). Where the bar (its box {x, y, w, h}, when shown)
// lies over that place, the label goes under the rectangle, or inside its bottom at the screen's end.
export function sizeLabelPlace(rect, viewport, bar = null) {
  const place = { inside: rect.y < 34, right: viewport.w - (rect.x + rect.w) < 140 };
  if (!bar) return place;
  const top = place.inside ? rect.y + 6 : rect.y - 30;
  const left = place.right ? rect.x + rect.w - 140 : rect.x;
  const covered = top < bar.y + bar.h && bar.y < top + 30 && left < bar.x + bar.w && bar.x < left + 140;
  if (!covered) return place;
  return { ...place, below: true, inside: viewport.h - (rect.y + rect.h) < 34 };
}

// The bar (window units): centred on the monitor, at most its width less 20, 16 from its top
// edge (`top`) or from its bottom edge (`bottom`, measured from the window's bottom).
export function barPlace(monitor, edge, viewport, picture) {
  const sx = viewport.w / picture.w;
  const sy = viewport.h / picture.h;
  const place = { left: (monitor.x + monitor.w / 2) * sx, maxWidth: Math.max(0, monitor.w * sx - 20) };
  if (edge === "top") return { ...place, top: monitor.y * sy + 16 };
  return { ...place, bottom: viewport.h - (monitor.y + monitor.h) * sy + 16 };
}

// The text form at the point, kept at most 330 from the monitor's right and 130 from its bottom.
export function textPlace(point, monitor) {
  return {
    x: clamp(point.x, monitor.x, Math.max(monitor.x, monitor.x + monitor.w - 330)),
    y: clamp(point.y, monitor.y, Math.max(monitor.y, monitor.y + monitor.h - 130)),
  };
}

// The pinned window for a cut of the selection on the monitor, in picture coordinates.
export function pinPlace(cut, selection, monitor) {
  const scale = Math.min(1, (monitor.w * 0.65) / cut.w, (monitor.h * 0.65) / cut.h);
  const w = Math.max(100, Math.round(cut.w * scale));
  const h = Math.max(64, Math.round(cut.h * scale));
  return [
    clamp(selection.x, monitor.x, monitor.x + monitor.w - w),
    clamp(selection.y, monitor.y, monitor.y + monitor.h - h),
    w,
    h,
  ];
}

// The hint under the bar for the state.
export function hintText(state, selection) {
  if (!selection) {
    const first =
      state.kind === "window"
        ? "Нажмите на видимую часть окна"
        : state.kind === "screen"
          ? "Выберите монитор"
          : "Выделите область мышью";
    return first + " " + "· Ctrl+A — весь рабочий стол · Esc — выход";
  }
  if (state.tool === "crop") return "Выделите заново, потяните за угол или переместите рамку за размер";
  if (state.tool === "text") return "Щёлкните в области для ввода текста";
  if (state.tool === "blur" || state.tool === "pixel") return "Для секретных данных используйте сплошную заливку";
  return "";
}

// The key's meaning in the editor, or null when it passes.
export function keyAction(event, { selection, typing, sending, field }) {
  if (event.key === "Escape") return "close";
  if (typing || sending || field) return null;
  const ctrl = event.ctrlKey || event.metaKey;
  if (ctrl) {
    if (event.code === "KeyA") return "all";
    if (event.code === "KeyZ") return event.shiftKey ? "redo" : "undo";
    if (event.code === "KeyY") return "redo";
    if (event.code === "KeyS") return "save";
    if (event.code === "KeyC") return "copy";
    return null;
  }
  if (event.key === "Enter") return "copy";
  if (selection && TOOL_KEYS[event.code]) return "tool:" + TOOL_KEYS[event.code];
  if (event.code === "Space") return "bar";
  return null;
}

// The finished capture the send dialog hands to the main window. `item` is the chosen existing
// task ({board, id}) or note ({id}), or null for a new one.
export function shotMessagePayload({ id, attachment, raw, title, place, item, target }) {
  const payload = {
    id,
    files: [attachment],
    uploads: { [attachment.id]: raw },
    text: title,
    mode: place,
    target: target ?? { board: "", col: -1, column: "" },
    at: "",
  };
  if (item) {
    payload.existing = item.id;
    if (place === "task") payload.board = item.board;
  }
  return payload;
}
