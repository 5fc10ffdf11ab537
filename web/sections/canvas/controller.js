// What the canvas page does with gestures, keys, pastes and its buttons: one object per view
// that the view hands its latest state to after each render. Every change of the items goes
// through `change`, which routes the connectors, keeps the undo step and commits the workspace.
import { openNoteLink } from "../../api/commands.js";
import { pastedFiles } from "../../api/clipboard.js";
import { imageSize, jpegData } from "../../api/attachments.js";
import { resolveTask } from "../../model/refs.js";
import { newId } from "../../model/ids.js";
import {
  DEFAULT_CAMERA,
  fitCamera,
  grownHeight,
  handleAt,
  hitTest,
  isTarget,
  routeConnectors,
  toCanvas,
  wheelFactor,
  zoomAt,
} from "../../model/canvasGeometry.js";
import {
  PICTURE_BUSY,
  PICTURE_DATA,
  PICTURE_FAILED,
  PICTURE_HEADER,
  PICTURE_SHRINK_TEXT,
  PICTURE_SIZE_TEXT,
  PICTURE_TYPE_TEXT,
  addItems,
  cardText,
  clickSelection,
  currentSheet,
  emptyHistory,
  exportName,
  frameSelection,
  hasText,
  moveEnd,
  moveItems,
  newItem,
  pastedContent,
  pictureFileProblem,
  pictureScale,
  pictureSizeProblem,
  placedSize,
  putSheet,
  recordStep,
  redoStep,
  removeItems,
  replaceItem,
  resizeItem,
  toggleGroup,
  toolLabel,
  undoStep,
  usesFinish,
  withGroups,
} from "../../model/canvas.js";
import { measureText } from "./draw.js";
import { exportPng } from "./exportPng.js";
import { errorText } from "../../model/errors.js";

const MISSING = "Оригинал недоступен. Возможно, он в корзине или архиве.";
const KNOWN = new Set([PICTURE_TYPE_TEXT, PICTURE_SIZE_TEXT, PICTURE_SHRINK_TEXT]);
export const CARD_TYPE = "application/x-sorvik-canvas-card";
const grow = (item) => ({ ...item, h: grownHeight(item, measureText) });
const inField = (target) => !!target?.closest?.("input, textarea, select, [contenteditable=true], dialog");

function download(blob, name) {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// A picture file as a JPEG data URL of at most 2048 pixels a side and 2,000,000 characters.
async function pictureData(file) {
  const problem = pictureFileProblem(file);
  if (problem) throw new Error(problem);
  const head = new Uint8Array(await file.slice(0, PICTURE_HEADER).arrayBuffer());
  const sizeProblem = pictureSizeProblem(imageSize(head));
  if (sizeProblem) throw new Error(sizeProblem);
  // Decoded from the bytes: the page's policy admits no blob: pictures.
  const image = await createImageBitmap(file);
  try {
    const { width, height } = image;
    let scale = pictureScale(width, height);
    const canvas = document.createElement("canvas");
    for (;;) {
      const data = jpegData(image, width, height, scale, "#ffffff", 0.9, canvas);
      if (data.length <= PICTURE_DATA) return { data, width, height };
      if (canvas.width === 1 && canvas.height === 1) throw new Error(PICTURE_SHRINK_TEXT);
      scale *= 0.75;
    }
  } finally {
    image.close?.();
  }
}

const penItem = (points, id, color) => {
  const xs = points.map((q) => q.x);
  const ys = points.map((q) => q.y);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return {
    id,
    x,
    y,
    w: Math.max(...xs) - x,
    h: Math.max(...ys) - y,
    color,
    content: { kind: "pen", points: points.map((q) => ({ x: q.x - x, y: q.y - y })) },
  };
};

// The items a drag redraws each frame over the still layer: the moving ones, the one being made,
// and the connectors attached to any of them.
function follow(d, list, ids) {
  const live = new Set([...ids, d.id]);
  for (const i of list)
    if (
      (i.content?.kind === "line" || i.content?.kind === "arrow") &&
      (live.has(i.content.from) || live.has(i.content.to))
    )
      live.add(i.id);
  d.live = live;
  d.liveKey = [...live].join(",");
}

export class CanvasController {
  drag = null;
  space = false;
  history = emptyHistory();
  cameraTimer = 0;
  cameraLate = false;
  rough = false;
  roughTimer = 0;
  exporting = false;

  constructor(camera, setters) {
    this.camera = camera;
    Object.assign(this, setters);
  }

  // The zoom in the footer and the export's progress are watched apart from the page, which
  // a turn of the wheel or a percent more of the export does not render again.
  watchers = new Set();
  exportShare = null;
  watch = (listener) => {
    this.watchers.add(listener);
    return () => this.watchers.delete(listener);
  };
  showZoom() {
    for (const listener of this.watchers) listener();
  }
  setExporting(share) {
    this.exportShare = share;
    this.showZoom();
  }

  // The view's latest props, state and elements.
  update(fields) {
    Object.assign(this, fields);
  }

  items() {
    return currentSheet(this.latest).items;
  }

  // The camera is saved 300 ms after its last change, never during a drag.
  saveCamera() {
    this.cameraTimer = 0;
    if (this.drag) {
      this.cameraLate = true;
      return;
    }
    const ws = this.latest;
    if (!currentSheet(ws).id) return;
    const next = putSheet(ws, { camera: this.camera });
    if (next !== ws) this.commitNow(next);
  }

  setCamera(next) {
    this.camera = next;
    this.showZoom();
    clearTimeout(this.cameraTimer);
    this.cameraTimer = setTimeout(() => this.saveCamera(), 300);
    this.requestDraw();
  }

  flushCamera() {
    clearTimeout(this.roughTimer);
    if (!this.cameraTimer) return;
    clearTimeout(this.cameraTimer);
    this.saveCamera();
  }

  commitNow(next) {
    this.latest = next;
    this.commit(next);
  }

  // Every change of the items: routed, remembered for undo and committed with the camera.
  change(next) {
    const current = this.items();
    const routed = routeConnectors(next);
    if (routed === current) return false;
    this.history = recordStep(this.history, current);
    this.commitNow(putSheet(this.latest, { items: routed, camera: this.camera }));
    return true;
  }

  showSheet(next, reset = true) {
    this.commitNow(next);
    if (!reset) return;
    this.camera = currentSheet(next).camera ?? DEFAULT_CAMERA;
    this.showZoom();
    clearTimeout(this.cameraTimer);
    this.cameraTimer = 0;
    this.history = emptyHistory();
    this.setSelection([]);
    this.setTool("cursor");
  }

  step(back) {
    const current = this.items();
    const done = back ? undoStep(this.history, current) : redoStep(this.history, current);
    if (!done) return;
    this.history = done.history;
    this.commitNow(putSheet(this.latest, { items: done.items, camera: this.camera }));
    this.setSelection([]);
    this.setTool("cursor");
  }

  viewCentre() {
    return toCanvas(this.camera, 0, 0);
  }

  outside(event) {
    const r = this.canvas.getBoundingClientRect();
    return event.clientX < r.left || event.clientX > r.right || event.clientY < r.top || event.clientY > r.bottom;
  }

  pointOf(event) {
    const r = this.canvas.getBoundingClientRect();
    return toCanvas(this.camera, event.clientX - r.left - r.width / 2, event.clientY - r.top - r.height / 2);
  }

  targetAt(list, p) {
    const index = hitTest(list, p, this.camera.zoom, isTarget);
    return index < 0 ? null : list[index];
  }

  openText(kind, at, item = null, initial = null) {
    const title = kind === "sticky" || kind === "text" || kind === "link" ? toolLabel(kind) : "Подпись";
    this.setDialog({ kind: "text", textKind: kind, title, at, item, initial: initial ?? item?.content ?? {} });
  }

  submitText(content) {
    const { item, at } = this.dialog;
    const list = this.items();
    if (item) {
      const old = list.find((i) => i.id === item.id);
      if (old) {
        this.change(replaceItem(list, grow({ ...old, content })));
        this.setSelection(withGroups(list, [old.id]));
      }
    } else {
      const fields = { color: this.color, ...(this.finish && usesFinish(content.kind) ? { finish: this.finish } : {}) };
      const made = grow(newItem(content.kind, at.x, at.y, content, fields));
      this.change(addItems(list, [made]));
      this.setSelection([made.id]);
    }
    this.setDialog(null);
  }

  openItem(item) {
    const content = item.content ?? {};
    const ws = this.latest;
    if (content.kind === "task" || content.kind === "note") {
      if (cardText(item, ws).missing) return this.setMessage(MISSING);
      if (content.kind === "note") return this.showNote?.(content.id);
      const found = resolveTask(ws, content.ref);
      return this.open?.({ kind: "task", item: found.task, col: found.task.col, boardIndex: found.board });
    }
    if (content.kind === "link") {
      if (this.inside) openNoteLink(content.url).catch((error) => this.setMessage(errorText(error)));
      else window.open(content.url, "_blank", "noopener,noreferrer");
      return undefined;
    }
    if (hasText(item)) this.openText(content.kind, null, item);
    return undefined;
  }

  addCard(content, at = this.viewCentre()) {
    const made = newItem(content.kind, at.x, at.y, content, { color: content.kind === "task" ? 1 : 3 });
    this.change(addItems(this.items(), [made]));
    this.setSelection([made.id]);
  }

  async addPicture(file, at = this.viewCentre()) {
    this.setReading(true);
    this.setMessage(PICTURE_BUSY);
    try {
      const { data, width, height } = await pictureData(file);
      const { w, h } = placedSize(width, height);
      const made = { id: newId(), x: at.x - w / 2, y: at.y - h / 2, w, h, color: 0, content: { kind: "image", data } };
      this.change(addItems(this.items(), [made]));
      this.setSelection([made.id]);
      this.setMessage("");
    } catch (error) {
      this.setMessage(KNOWN.has(error?.message) ? error.message : PICTURE_FAILED);
    } finally {
      this.setReading(false);
    }
  }

  removeSelected() {
    if (!this.selection.length) return;
    this.change(removeItems(this.items(), this.selection));
    this.setSelection([]);
  }

  editSelection(operation, ...args) {
    this.change(operation(this.items(), this.selection, ...args));
  }

  fitAll() {
    this.setCamera(fitCamera(this.items(), this.size.width, this.size.height));
  }

  zoomBy(factor) {
    this.setCamera(zoomAt(this.camera, factor));
  }

  // The wheel zooms around the pointer; while it turns the drawn layers are only scaled, and the
  // view is drawn afresh once the wheel stops.
  wheel(event) {
    event.preventDefault();
    const r = this.canvas.getBoundingClientRect();
    this.rough = true;
    clearTimeout(this.roughTimer);
    this.roughTimer = setTimeout(() => {
      this.rough = false;
      this.requestDraw();
    }, 150);
    this.setCamera(
      zoomAt(
        this.camera,
        wheelFactor(event.deltaY),
        event.clientX - r.left - r.width / 2,
        event.clientY - r.top - r.height / 2,
      ),
    );
  }

  // Pointer gestures.
  pointerDown(event) {
    if (this.dialog || this.drag) return undefined;
    this.canvas.focus({ preventScroll: true });
    const p = this.pointOf(event);
    const tool = this.tool;
    const base = { pointer: event.pointerId, sx: event.clientX, sy: event.clientY, start: p, id: newId() };
    const begin = (state) => {
      this.drag = { ...base, ...state };
      this.canvas.setPointerCapture?.(event.pointerId);
      this.setDragging(state.kind);
    };
    if (event.button === 1 || this.space || tool === "move") {
      event.preventDefault();
      return begin({ kind: "pan", camera: this.camera });
    }
    if (event.button !== 0) return undefined;
    const list = this.items();
    if (tool === "sticky" || tool === "text" || tool === "link") {
      this.openText(tool, p);
      this.setTool("cursor");
      return undefined;
    }
    if (tool === "rect" || tool === "oval") return begin({ kind: "shape", now: p });
    if (tool === "pen") return begin({ kind: "pen", points: [p], last: { x: event.clientX, y: event.clientY } });
    if (tool === "arrow" || tool === "line")
      return begin({ kind: "connector", now: p, from: this.targetAt(list, p)?.id ?? null });
    const selection = this.selection;
    if (selection.length === 1) {
      const only = list.find((i) => i.id === selection[0]);
      const handle = only && handleAt(only, p, this.camera.zoom);
      if (handle) return begin({ kind: handle === "corner" ? "resize" : "end", end: handle, item: only });
    }
    const index = hitTest(list, p, this.camera.zoom);
    if (index < 0) return begin({ kind: "frame", shift: event.shiftKey, keep: event.shiftKey ? selection : [] });
    const hit = list[index];
    const next =
      selection.includes(hit.id) && !event.shiftKey
        ? selection
        : clickSelection(list, selection, hit.id, event.shiftKey);
    this.setSelection(next);
    return begin({ kind: "move", ids: next.filter((id) => list.some((i) => i.id === id)), moved: false });
  }

  pointerMove(event) {
    const d = this.drag;
    if (!d || d.pointer !== event.pointerId) return;
    const cam = this.camera;
    if (d.kind === "pan") {
      this.camera = {
        ...d.camera,
        x: d.camera.x - (event.clientX - d.sx) / cam.zoom,
        y: d.camera.y - (event.clientY - d.sy) / cam.zoom,
      };
      this.requestDraw();
      return;
    }
    const p = this.pointOf(event);
    const list = this.items();
    d.now = p;
    if (d.kind === "move") {
      if (!d.moved && Math.hypot(event.clientX - d.sx, event.clientY - d.sy) < 2) return;
      if (!d.moved) follow(d, list, d.ids);
      d.moved = true;
      this.setPreview(moveItems(list, d.ids, p.x - d.start.x, p.y - d.start.y));
    } else if (d.kind === "frame") {
      this.setFrame({ x0: d.start.x, y0: d.start.y, x1: p.x, y1: p.y });
    } else if (d.kind === "pen") {
      if (Math.hypot(event.clientX - d.last.x, event.clientY - d.last.y) < 1) return;
      d.last = { x: event.clientX, y: event.clientY };
      d.points.push(p);
      if (!d.live) follow(d, list, []);
      this.setPreview([...list, penItem(d.points, d.id, this.color)]);
    } else {
      if (!d.live) follow(d, list, d.item ? [d.item.id] : []);
      const made = this.madeBy(d, list);
      this.setPreview(
        routeConnectors(d.kind === "resize" || d.kind === "end" ? replaceItem(list, made) : [...list, made]),
      );
    }
  }

  // The item a shape, connector, resize or end drag makes at its current point.
  madeBy(d, list) {
    const p = d.now;
    const { tool, color, finish } = this;
    if (d.kind === "shape") {
      const w = Math.abs(p.x - d.start.x);
      const h = Math.abs(p.y - d.start.y);
      const fields = { color, ...(finish ? { finish } : {}) };
      if (w < 10 || h < 10) return { ...newItem(tool, d.start.x, d.start.y, { text: "" }, fields), id: d.id };
      return {
        id: d.id,
        x: Math.min(p.x, d.start.x),
        y: Math.min(p.y, d.start.y),
        w,
        h,
        ...fields,
        content: { kind: tool, text: "" },
      };
    }
    if (d.kind === "connector") {
      let to = this.targetAt(list, p)?.id ?? null;
      if (to && to === d.from) to = null;
      const content = { kind: tool, ...(d.from ? { from: d.from } : {}), ...(to ? { to } : {}) };
      return { id: d.id, x: d.start.x, y: d.start.y, w: p.x - d.start.x, h: p.y - d.start.y, color, content };
    }
    if (d.kind === "resize") return grow(resizeItem(d.item, p.x - d.item.x, p.y - d.item.y));
    let target =
      this.targetAt(
        list.filter((i) => i.id !== d.item.id),
        p,
      )?.id ?? null;
    if (target && target === (d.end === "start" ? d.item.content.to : d.item.content.from)) target = null;
    return moveEnd(d.item, d.end, p, target);
  }

  finishDrag(event, cancel = false) {
    const d = this.drag;
    if (!d || (event && d.pointer !== event.pointerId)) return;
    this.drag = null;
    this.setDragging("");
    this.setPreview(null);
    this.setFrame(null);
    if (d.kind === "pan") this.setCamera(this.camera);
    // Items let go over the sidebar or another part of the window would land where nobody sees
    // them: such a move is taken back.
    else if (!cancel && !(d.kind === "move" && event && this.outside(event)))
      this.dropped(d, event ? Math.hypot(event.clientX - d.sx, event.clientY - d.sy) : 0);
    if (this.cameraLate) {
      this.cameraLate = false;
      clearTimeout(this.cameraTimer);
      this.cameraTimer = setTimeout(() => this.saveCamera(), 300);
    }
  }

  // A released drag becomes one change; new shapes and connectors become the selection.
  dropped(d, travelled) {
    const list = this.items();
    if (d.kind === "move" && d.moved) this.change(moveItems(list, d.ids, d.now.x - d.start.x, d.now.y - d.start.y));
    else if (d.kind === "frame") {
      if (d.now)
        this.setSelection([
          ...new Set([...d.keep, ...frameSelection(list, { x0: d.start.x, y0: d.start.y, x1: d.now.x, y1: d.now.y })]),
        ]);
      else if (!d.shift) this.setSelection([]);
    } else if (d.kind === "pen") this.change(addItems(list, [penItem(d.points, newId(), this.color)]));
    else if (d.kind === "shape" || (d.kind === "connector" && travelled >= 2)) {
      d.now ??= d.start;
      const made = this.madeBy(d, list);
      this.change(addItems(list, [made]));
      this.setSelection([made.id]);
      this.setTool("cursor");
    } else if ((d.kind === "resize" || d.kind === "end") && d.now) this.change(replaceItem(list, this.madeBy(d, list)));
  }

  doubleClick(event) {
    if (this.tool !== "cursor" || this.dialog) return;
    const p = this.pointOf(event);
    const list = this.items();
    const index = hitTest(list, p, this.camera.zoom);
    if (index >= 0) this.openItem(list[index]);
    else this.openText("sticky", p);
  }

  // Keys, given by the main window while no dialog is open.
  key(event) {
    if (this.dialog || inField(event.target) || event.target?.closest?.("[inert]")) return false;
    const ctrl = event.ctrlKey || event.metaKey;
    const list = this.items();
    const take = (action) => {
      event.preventDefault();
      action();
      return true;
    };
    if (event.key === " " && !ctrl) return event.target?.closest?.("button") ? false : take(() => (this.space = true));
    if (event.key === "Escape") {
      if (this.drag) this.finishDrag(null, true);
      this.setSelection([]);
      this.setTool("cursor");
      return true;
    }
    if (ctrl && event.code === "KeyZ") return take(() => this.step(!event.shiftKey));
    if (ctrl && event.code === "KeyY") return take(() => this.step(false));
    if (ctrl && event.code === "KeyA") return take(() => this.setSelection(list.map((i) => i.id)));
    if (ctrl && event.code === "KeyG") return take(() => this.editSelection(toggleGroup));
    if ((event.key === "Delete" || event.key === "Backspace") && this.selection.length)
      return take(() => this.removeSelected());
    if (event.key === "Enter" && this.selection.length === 1 && !event.target?.closest?.("button")) {
      const item = list.find((i) => i.id === this.selection[0]);
      if (item) this.openItem(item);
      return true;
    }
    return false;
  }

  // Paste outside fields and dialogs: a file becomes a picture, a text a link card or a sticky.
  async paste(event) {
    if (this.dialog || inField(event.target) || document.querySelector("dialog[open]")) return;
    const text = event.clipboardData?.getData("text/plain") ?? "";
    event.preventDefault();
    const files = await pastedFiles(event, { inside: this.inside }).catch(() => []);
    if (files.length) {
      await this.addPicture(files[0]);
      return;
    }
    if (text.trim()) {
      const content = pastedContent(text);
      this.openText(content.kind, this.viewCentre(), null, content);
    }
  }

  drop(event) {
    event.preventDefault();
    const p = this.pointOf(event);
    const card = event.dataTransfer?.getData(CARD_TYPE);
    if (card) {
      try {
        this.addCard(JSON.parse(card), p);
      } catch {
        // Not one of ours.
      }
      return;
    }
    const file = event.dataTransfer?.files?.[0];
    if (file) this.addPicture(file, p);
  }

  // The whole sheet as a PNG, offered through the download (the shell asks where to save it),
  // with the share done shown meanwhile.
  async exportPng() {
    const list = this.items();
    if (!list.length || this.exporting) return;
    this.exporting = true;
    this.setExporting(0);
    try {
      const blob = await exportPng(list, this.latest, this.picture, (share) => this.setExporting(share));
      download(blob, exportName(currentSheet(this.latest).name));
    } catch {
      this.setMessage("Не удалось сохранить холст в PNG.");
    } finally {
      this.exporting = false;
      this.setExporting(null);
    }
  }
}
