// The canvas page: one <canvas> that draws the shown sheet, the pointer and key handling that
// turns gestures into model operations, and the tool bar, context panel, dialogs and footer.
import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { insideShell } from "../../api/window.js";
import { openNoteLink } from "../../api/commands.js";
import { pastedFiles } from "../../api/clipboard.js";
import { imageSize } from "../../api/attachments.js";
import { uiOf } from "../../model/look.js";
import { resolveTask } from "../../model/refs.js";
import { newId } from "../../model/ids.js";
import {
  CANVAS_COLORS, DEFAULT_CAMERA, colorOf, fitCamera, grownHeight, handleAt, hitTest, isTarget, routeConnectors, toCanvas,
  wheelFactor, zoomAt,
} from "../../model/canvasGeometry.js";
import {
  FINISHES, PICTURE_BUSY, PICTURE_DATA, PICTURE_FAILED, PICTURE_HEADER, PICTURE_SHRINK_TEXT, TOOLS, addItems, addSheet, cardText,
  chooseSheet, clickSelection, currentSheet, emptyHistory, exportArea, exportName, frameSelection, hasText, moveEnd, moveItems, newItem,
  pastedContent, pictureFileProblem, pictureScale, pictureSizeProblem, placedSize, putSheet, recordStep, redoStep, removeItems,
  removeSheet, renameSheet, replaceItem, resizeItem, searchItems, setColor, setFinish, sheetsOf, toBack, toFront, toggleGroup, toolLabel,
  undoStep, usesFinish, withGroups,
} from "../../model/canvas.js";
import { createLayer, drawExport, drawView, measureText } from "./draw.js";
import { CARD_TYPE, CardsPanel, NameDialog, RemoveDialog, TextDialog } from "./CanvasDialogs.jsx";
import "./canvas.css";

const TOOL_ICONS = { cursor: "cursor", move: "move", sticky: "pushpin", text: "letter", pen: "pencil", rect: "rect", oval: "oval", arrow: "arrow", line: "line", link: "link" };
const CREATION = new Set(["sticky", "text", "pen", "rect", "oval", "arrow", "line", "link"]);
const HINTS = {
  move: "Тяните за холст", arrow: "Тяните от одной карточки к другой", line: "Тяните от одной карточки к другой",
  pen: "Рисуйте с зажатой кнопкой мыши · Esc для выхода", rect: "Протяните мышью или щёлкните на холсте", oval: "Протяните мышью или щёлкните на холсте",
  sticky: "Щёлкните в нужном месте", text: "Щёлкните в нужном месте", link: "Щёлкните в нужном месте",
};
const MISSING = "Оригинал недоступен. Возможно, он в корзине или архиве.";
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
      canvas.width = Math.max(1, Math.round(width * scale));
      canvas.height = Math.max(1, Math.round(height * scale));
      const ctx = canvas.getContext("2d");
      ctx.fillStyle = "#ffffff";
      ctx.fillRect(0, 0, canvas.width, canvas.height);
      ctx.drawImage(image, 0, 0, canvas.width, canvas.height);
      const data = canvas.toDataURL("image/jpeg", 0.9);
      if (data.length <= PICTURE_DATA) return { data, width, height };
      if (canvas.width === 1 && canvas.height === 1) throw new Error(PICTURE_SHRINK_TEXT);
      scale *= 0.75;
    }
  } finally {
    image.close?.();
  }
}

const KNOWN = new Set(["Выберите изображение PNG, JPEG, WebP, GIF, BMP или AVIF до 20 МБ.", "Для холста нужно изображение до 24 Мп с читаемыми размерами.", PICTURE_SHRINK_TEXT]);

export default function CanvasView(props) {
  const { workspace, commit, open, page, setPage, registerKeys } = props;
  const inside = props.inside ?? insideShell;
  const latest = useRef(workspace);
  latest.current = workspace;
  const sheet = currentSheet(workspace);
  const sheets = sheetsOf(workspace);
  const ui = uiOf(workspace.design);

  const [camera, setCameraState] = useState(() => sheet.camera ?? DEFAULT_CAMERA);
  const cameraRef = useRef(camera);
  const [tool, setTool] = useState("cursor");
  const [color, setCurrentColor] = useState(0);
  const [finish, setCurrentFinish] = useState("");
  const [selection, setSelection] = useState([]);
  const [dialog, setDialog] = useState(null);
  const [side, setSide] = useState(null);
  const [message, setMessage] = useState("");
  const [reading, setReading] = useState(false);
  const [preview, setPreview] = useState(null);
  const [frame, setFrame] = useState(null);
  const [dragging, setDragging] = useState(false);
  const [size, setSize] = useState({ width: 0, height: 0 });
  const history = useRef(emptyHistory());
  const drag = useRef(null);
  const space = useRef(false);
  const cameraTimer = useRef(0);
  const cameraLate = useRef(false);
  const canvasRef = useRef(null);
  const spaceRef = useRef(null);
  const fileRef = useRef(null);
  const images = useRef(new Map());
  const frameRequest = useRef(0);
  const scene = useRef({});
  const layer = useRef(null);
  layer.current ??= createLayer();
  const rough = useRef(false);
  const roughTimer = useRef(0);
  const version = useRef(0);

  const items = sheet.items;
  const shown = preview ?? items;
  const selected = new Set(selection);
  const selectedItems = items.filter((i) => selected.has(i.id));

  // Drawing: one frame per change, with the latest scene.
  const draw = useCallback(() => {
    frameRequest.current = 0;
    const canvas = canvasRef.current;
    const s = scene.current;
    if (!canvas || !s.width) return;
    const ratio = window.devicePixelRatio || 1;
    const w = Math.round(s.width * ratio);
    const h = Math.round(s.height * ratio);
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
    const dark = !canvas.closest(".light");
    const d = drag.current;
    drawView(canvas.getContext("2d"), { ...s, camera: cameraRef.current, ratio, dark, rough: rough.current, version: version.current,
      live: d?.live, liveKey: d?.liveKey }, layer.current);
  }, []);
  const requestDraw = useCallback(() => {
    if (!frameRequest.current) frameRequest.current = requestAnimationFrame(draw);
  }, [draw]);
  const picture = useCallback((data) => {
    let image = images.current.get(data);
    if (!image) {
      image = new Image();
      image.onload = () => {
        version.current += 1;
        requestDraw();
      };
      image.onerror = () => {
        image.failed = true;
        version.current += 1;
        requestDraw();
      };
      image.src = data;
      images.current.set(data, image);
    }
    return image;
  }, [requestDraw]);

  scene.current = {
    items: shown, still: items, width: size.width, height: size.height, grid: ui.grid, paper: ui.paper, selection: selected, frame, workspace, images: picture,
  };
  useLayoutEffect(() => requestDraw());
  useEffect(() => () => cancelAnimationFrame(frameRequest.current), []);

  // Decoded pictures no item uses any more are dropped.
  useEffect(() => {
    const used = new Set(items.filter((i) => i.content?.kind === "image").map((i) => i.content.data));
    for (const key of images.current.keys()) if (!used.has(key)) images.current.delete(key);
  }, [items]);

  useLayoutEffect(() => {
    const element = spaceRef.current;
    if (!element) return undefined;
    const measure = () => setSize({ width: element.clientWidth, height: element.clientHeight });
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  // The camera is saved 300 ms after its last change, never during a drag.
  const saveCamera = useCallback(() => {
    cameraTimer.current = 0;
    if (drag.current) {
      cameraLate.current = true;
      return;
    }
    const ws = latest.current;
    if (!currentSheet(ws).id) return;
    const next = putSheet(ws, { camera: cameraRef.current });
    if (next !== ws) {
      latest.current = next;
      commit(next);
    }
  }, [commit]);
  const setCamera = useCallback((next) => {
    cameraRef.current = next;
    setCameraState(next);
    clearTimeout(cameraTimer.current);
    cameraTimer.current = setTimeout(saveCamera, 300);
    requestDraw();
  }, [saveCamera, requestDraw]);
  useEffect(() => () => {
    if (cameraTimer.current) {
      clearTimeout(cameraTimer.current);
      saveCamera();
    }
  }, [saveCamera]);

  // Every change of the items: routed, remembered for undo and committed with the camera.
  const change = useCallback((next) => {
    const ws = latest.current;
    const current = currentSheet(ws).items;
    const routed = routeConnectors(next);
    if (routed === current) return false;
    history.current = recordStep(history.current, current);
    const updated = putSheet(ws, { items: routed, camera: cameraRef.current });
    latest.current = updated;
    commit(updated);
    return true;
  }, [commit]);

  const showSheet = (next, reset = true) => {
    latest.current = next;
    commit(next);
    if (!reset) return;
    const shownSheet = currentSheet(next);
    cameraRef.current = shownSheet.camera ?? DEFAULT_CAMERA;
    setCameraState(cameraRef.current);
    clearTimeout(cameraTimer.current);
    cameraTimer.current = 0;
    history.current = emptyHistory();
    setSelection([]);
    setTool("cursor");
  };

  const step = (back) => {
    const current = currentSheet(latest.current).items;
    const done = back ? undoStep(history.current, current) : redoStep(history.current, current);
    if (!done) return;
    history.current = done.history;
    const updated = putSheet(latest.current, { items: done.items, camera: cameraRef.current });
    latest.current = updated;
    commit(updated);
    setSelection([]);
    setTool("cursor");
  };

  const viewCentre = () => toCanvas(cameraRef.current, 0, 0);
  const pointOf = (event) => {
    const r = canvasRef.current.getBoundingClientRect();
    return { dx: event.clientX - r.left - r.width / 2, dy: event.clientY - r.top - r.height / 2 };
  };
  const targetAt = (list, p) => {
    const index = hitTest(list, p, cameraRef.current.zoom, isTarget);
    return index < 0 ? null : list[index];
  };

  const openText = (kind, at, item = null, initial = null) => {
    const title = kind === "sticky" || kind === "text" || kind === "link" ? toolLabel(kind) : "Подпись";
    setDialog({ kind: "text", textKind: kind, title, at, item, initial: initial ?? item?.content ?? {} });
  };

  const submitText = (content) => {
    const { item, at } = dialog;
    const ws = latest.current;
    const list = currentSheet(ws).items;
    if (item) {
      const old = list.find((i) => i.id === item.id);
      if (old) {
        change(replaceItem(list, grow({ ...old, content })));
        setSelection(withGroups(list, [old.id]));
      }
    } else {
      const made = grow(newItem(content.kind, at.x, at.y, content, { color, ...(finish && usesFinish(content.kind) ? { finish } : {}) }));
      change(addItems(list, [made]));
      setSelection([made.id]);
    }
    setDialog(null);
  };

  const openItem = (item) => {
    const content = item.content ?? {};
    const ws = latest.current;
    if (content.kind === "task" || content.kind === "note") {
      const card = cardText(item, ws);
      if (card.missing) return setMessage(MISSING);
      if (content.kind === "note") return props.showNote?.(content.id);
      const found = resolveTask(ws, content.ref);
      return open?.({ kind: "task", item: found.task, col: found.task.col, boardIndex: found.board });
    }
    if (content.kind === "link") {
      if (inside) openNoteLink(content.url).catch((error) => setMessage(error?.message ?? String(error)));
      else window.open(content.url, "_blank", "noopener,noreferrer");
      return undefined;
    }
    if (hasText(item)) openText(content.kind, null, item);
    return undefined;
  };

  const addCard = (content, at = viewCentre()) => {
    const made = newItem(content.kind, at.x, at.y, content, { color: content.kind === "task" ? 1 : 3 });
    change(addItems(currentSheet(latest.current).items, [made]));
    setSelection([made.id]);
  };

  const addPicture = async (file, at = viewCentre()) => {
    setReading(true);
    setMessage(PICTURE_BUSY);
    try {
      const { data, width, height } = await pictureData(file);
      const { w, h } = placedSize(width, height);
      const made = { id: newId(), x: at.x - w / 2, y: at.y - h / 2, w, h, color: 0, content: { kind: "image", data } };
      change(addItems(currentSheet(latest.current).items, [made]));
      setSelection([made.id]);
      setMessage("");
    } catch (error) {
      setMessage(KNOWN.has(error?.message) ? error.message : PICTURE_FAILED);
    } finally {
      setReading(false);
    }
  };

  // Pointer gestures.
  const onPointerDown = (event) => {
    if (dialog || drag.current) return;
    const canvas = canvasRef.current;
    canvas.focus({ preventScroll: true });
    const { dx, dy } = pointOf(event);
    const cam = cameraRef.current;
    const p = toCanvas(cam, dx, dy);
    const base = { pointer: event.pointerId, sx: event.clientX, sy: event.clientY, start: p };
    const begin = (state) => {
      drag.current = { ...base, id: newId(), ...state };
      canvas.setPointerCapture?.(event.pointerId);
      setDragging(true);
    };
    if (event.button === 1 || space.current || tool === "move") {
      event.preventDefault();
      return begin({ kind: "pan", camera: cam });
    }
    if (event.button !== 0) return undefined;
    const list = currentSheet(latest.current).items;
    if (tool === "sticky" || tool === "text" || tool === "link") {
      openText(tool, p);
      setTool("cursor");
      return undefined;
    }
    if (tool === "rect" || tool === "oval") return begin({ kind: "shape", now: p });
    if (tool === "pen") return begin({ kind: "pen", points: [p], last: { x: event.clientX, y: event.clientY } });
    if (tool === "arrow" || tool === "line") return begin({ kind: "connector", now: p, from: targetAt(list, p)?.id ?? null });
    if (selection.length === 1) {
      const only = list.find((i) => i.id === selection[0]);
      const handle = only && handleAt(only, p, cam.zoom);
      if (handle) return begin({ kind: handle === "corner" ? "resize" : "end", end: handle, item: only });
    }
    const index = hitTest(list, p, cam.zoom);
    if (index >= 0) {
      const hit = list[index];
      const next = selection.includes(hit.id) && !event.shiftKey ? selection : clickSelection(list, selection, hit.id, event.shiftKey);
      setSelection(next);
      return begin({ kind: "move", ids: next.filter((id) => list.some((i) => i.id === id)), moved: false });
    }
    return begin({ kind: "frame", shift: event.shiftKey, keep: event.shiftKey ? selection : [] });
  };

  const onPointerMove = (event) => {
    const d = drag.current;
    if (!d || d.pointer !== event.pointerId) return;
    const { dx, dy } = pointOf(event);
    const cam = cameraRef.current;
    const p = toCanvas(cam, dx, dy);
    const list = currentSheet(latest.current).items;
    if (d.kind === "pan") {
      cameraRef.current = { ...d.camera, x: d.camera.x - (event.clientX - d.sx) / cam.zoom, y: d.camera.y - (event.clientY - d.sy) / cam.zoom };
      requestDraw();
      return;
    }
    d.now = p;
    if (d.kind === "move") {
      if (!d.moved && Math.hypot(event.clientX - d.sx, event.clientY - d.sy) < 2) return;
      if (!d.moved) follow(d, list, d.ids);
      d.moved = true;
      setPreview(moveItems(list, d.ids, p.x - d.start.x, p.y - d.start.y));
    } else if (d.kind === "frame") {
      setFrame({ x0: d.start.x, y0: d.start.y, x1: p.x, y1: p.y });
    } else if (d.kind === "pen") {
      if (Math.hypot(event.clientX - d.last.x, event.clientY - d.last.y) < 1) return;
      d.last = { x: event.clientX, y: event.clientY };
      d.points.push(p);
      if (!d.live) follow(d, list, []);
      setPreview([...list, penItem(d.points, d.id)]);
    } else {
      if (!d.live) follow(d, list, d.item ? [d.item.id] : []);
      const made = madeBy(d, list);
      if (made) setPreview(routeConnectors(d.kind === "resize" || d.kind === "end" ? replaceItem(list, made) : [...list, made]));
    }
  };

  // The items a drag redraws each frame over the still layer: the moving ones, the one being
  // made, and the connectors attached to any of them.
  const follow = (d, list, ids) => {
    const live = new Set([...ids, d.id]);
    for (const i of list) if ((i.content?.kind === "line" || i.content?.kind === "arrow") && (live.has(i.content.from) || live.has(i.content.to))) live.add(i.id);
    d.live = live;
    d.liveKey = [...live].join(",");
  };

  const penItem = (points, id = newId()) => {
    const xs = points.map((q) => q.x);
    const ys = points.map((q) => q.y);
    const x = Math.min(...xs);
    const y = Math.min(...ys);
    return { id, x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y, color, content: { kind: "pen", points: points.map((q) => ({ x: q.x - x, y: q.y - y })) } };
  };

  // The item a shape, connector, resize or end drag makes at its current point.
  function madeBy(d, list) {
    const p = d.now;
    if (d.kind === "shape") {
      const w = Math.abs(p.x - d.start.x);
      const h = Math.abs(p.y - d.start.y);
      const fields = { color, ...(finish ? { finish } : {}) };
      if (w < 10 || h < 10) return { ...newItem(tool, d.start.x, d.start.y, { text: "" }, fields), id: d.id };
      return { id: d.id, x: Math.min(p.x, d.start.x), y: Math.min(p.y, d.start.y), w, h, ...fields, content: { kind: tool, text: "" } };
    }
    if (d.kind === "connector") {
      let to = targetAt(list, p)?.id ?? null;
      if (to && to === d.from) to = null;
      const content = { kind: tool, ...(d.from ? { from: d.from } : {}), ...(to ? { to } : {}) };
      return { id: d.id, x: d.start.x, y: d.start.y, w: p.x - d.start.x, h: p.y - d.start.y, color, content };
    }
    if (d.kind === "resize") return grow(resizeItem(d.item, p.x - d.item.x, p.y - d.item.y));
    if (d.kind === "end") {
      const others = list.filter((i) => i.id !== d.item.id);
      let target = targetAt(others, p)?.id ?? null;
      const other = d.end === "start" ? d.item.content.to : d.item.content.from;
      if (target && target === other) target = null;
      return moveEnd(d.item, d.end, p, target);
    }
    return null;
  }

  const finishDrag = (event, cancel = false) => {
    const d = drag.current;
    if (!d || (event && d.pointer !== event.pointerId)) return;
    drag.current = null;
    setDragging(false);
    setPreview(null);
    setFrame(null);
    const list = currentSheet(latest.current).items;
    if (d.kind === "pan") setCamera(cameraRef.current);
    else if (!cancel) {
      const travelled = event ? Math.hypot(event.clientX - d.sx, event.clientY - d.sy) : 0;
      if (d.kind === "move" && d.moved) {
        const p = d.now;
        change(moveItems(list, d.ids, p.x - d.start.x, p.y - d.start.y));
      } else if (d.kind === "frame") {
        if (d.now) setSelection([...new Set([...d.keep, ...frameSelection(list, { x0: d.start.x, y0: d.start.y, x1: d.now.x, y1: d.now.y })])]);
        else if (!d.shift) setSelection([]);
      } else if (d.kind === "pen") {
        change(addItems(list, [penItem(d.points)]));
      } else if (d.kind === "shape" || ((d.kind === "connector") && travelled >= 2)) {
        d.now ??= d.start;
        const made = madeBy(d, list);
        change(addItems(list, [made]));
        setSelection([made.id]);
        setTool("cursor");
      } else if ((d.kind === "resize" || d.kind === "end") && d.now) {
        change(replaceItem(list, madeBy(d, list)));
      }
    }
    if (cameraLate.current) {
      cameraLate.current = false;
      clearTimeout(cameraTimer.current);
      cameraTimer.current = setTimeout(saveCamera, 300);
    }
  };

  const onDoubleClick = (event) => {
    if (tool !== "cursor" || dialog) return;
    const { dx, dy } = pointOf(event);
    const p = toCanvas(cameraRef.current, dx, dy);
    const list = currentSheet(latest.current).items;
    const index = hitTest(list, p, cameraRef.current.zoom);
    if (index >= 0) openItem(list[index]);
    else openText("sticky", p);
  };

  // The wheel zooms around the pointer (a listener that may prevent the page's scrolling).
  useEffect(() => {
    const canvas = canvasRef.current;
    const onWheel = (event) => {
      event.preventDefault();
      const { dx, dy } = pointOf(event);
      // While the wheel turns the drawn layer is scaled; it is drawn again once it stops.
      rough.current = true;
      clearTimeout(roughTimer.current);
      roughTimer.current = setTimeout(() => {
        rough.current = false;
        requestDraw();
      }, 150);
      setCamera(zoomAt(cameraRef.current, wheelFactor(event.deltaY), dx, dy));
    };
    canvas.addEventListener("wheel", onWheel, { passive: false });
    return () => canvas.removeEventListener("wheel", onWheel);
  }, [setCamera, requestDraw]);
  useEffect(() => () => clearTimeout(roughTimer.current), []);

  const fitAll = () => setCamera(fitCamera(currentSheet(latest.current).items, size.width, size.height));
  const zoomBy = (factor) => setCamera(zoomAt(cameraRef.current, factor));

  const removeSelected = () => {
    if (!selection.length) return;
    change(removeItems(currentSheet(latest.current).items, selection));
    setSelection([]);
  };
  const editSelection = (operation, ...args) => change(operation(currentSheet(latest.current).items, selection, ...args));

  // Keys of the page, given by the main window while no dialog is open.
  const keyState = useRef(null);
  keyState.current = { dialog, selection, step, removeSelected, editSelection, openItem };
  useEffect(() => registerKeys?.((event) => {
    const k = keyState.current;
    if (k.dialog || inField(event.target) || event.target?.closest?.("[inert]")) return false;
    const ctrl = event.ctrlKey || event.metaKey;
    const list = currentSheet(latest.current).items;
    if (event.key === " " && !ctrl) {
      if (event.target?.closest?.("button")) return false;
      event.preventDefault();
      space.current = true;
      return true;
    }
    if (event.key === "Escape") {
      if (drag.current) finishDrag(null, true);
      setSelection([]);
      setTool("cursor");
      return true;
    }
    if (ctrl && event.code === "KeyZ") {
      event.preventDefault();
      k.step(!event.shiftKey);
      return true;
    }
    if (ctrl && event.code === "KeyY") {
      event.preventDefault();
      k.step(false);
      return true;
    }
    if (ctrl && event.code === "KeyA") {
      event.preventDefault();
      setSelection(list.map((i) => i.id));
      return true;
    }
    if (ctrl && event.code === "KeyG") {
      event.preventDefault();
      k.editSelection(toggleGroup);
      return true;
    }
    if ((event.key === "Delete" || event.key === "Backspace") && k.selection.length) {
      event.preventDefault();
      k.removeSelected();
      return true;
    }
    if (event.key === "Enter" && k.selection.length === 1 && !event.target?.closest?.("button")) {
      const item = list.find((i) => i.id === k.selection[0]);
      if (item) k.openItem(item);
      return true;
    }
    return false;
  }), [registerKeys]);
  useEffect(() => {
    const release = (event) => {
      if (!event || event.key === " ") space.current = false;
    };
    const onBlur = () => release();
    window.addEventListener("keyup", release);
    window.addEventListener("blur", onBlur);
    return () => {
      window.removeEventListener("keyup", release);
      window.removeEventListener("blur", onBlur);
    };
  }, []);

  // Paste outside fields and dialogs: a file becomes a picture, a text a link card or a sticky.
  const pasteState = useRef(null);
  pasteState.current = { dialog, addPicture, openText, viewCentre };
  useEffect(() => {
    const onPaste = async (event) => {
      const k = pasteState.current;
      if (k.dialog || inField(event.target) || document.querySelector("dialog[open]")) return;
      const text = event.clipboardData?.getData("text/plain") ?? "";
      event.preventDefault();
      let files = [];
      try {
        files = await pastedFiles(event, { inside });
      } catch {
        files = [];
      }
      if (files.length) return k.addPicture(files[0]);
      if (text.trim()) {
        const content = pastedContent(text);
        k.openText(content.kind, k.viewCentre(), null, content);
      }
      return undefined;
    };
    document.addEventListener("paste", onPaste);
    return () => document.removeEventListener("paste", onPaste);
  }, [inside]);

  const onDrop = (event) => {
    event.preventDefault();
    const { dx, dy } = pointOf(event);
    const p = toCanvas(cameraRef.current, dx, dy);
    const card = event.dataTransfer?.getData(CARD_TYPE);
    if (card) {
      try {
        addCard(JSON.parse(card), p);
      } catch {
        // Not one of ours.
      }
      return;
    }
    const file = event.dataTransfer?.files?.[0];
    if (file) addPicture(file, p);
  };

  const exportPng = async () => {
    const list = currentSheet(latest.current).items;
    if (!list.length) return;
    try {
      await Promise.all(list.filter((i) => i.content?.kind === "image").map((i) => {
        const image = picture(i.content.data);
        return image.complete ? null : image.decode().catch(() => null);
      }));
      const area = exportArea(list);
      const canvas = document.createElement("canvas");
      canvas.width = area.pixels.width;
      canvas.height = area.pixels.height;
      drawExport(canvas.getContext("2d"), list, area, { workspace: latest.current, images: picture, paper: false });
      const blob = await new Promise((resolve) => canvas.toBlob(resolve, "image/png"));
      if (!blob) throw new Error("no blob");
      download(blob, exportName(currentSheet(latest.current).name));
    } catch {
      setMessage("Не удалось сохранить холст в PNG.");
    }
  };

  // Search of the host's query.
  const query = page?.filter?.query ?? "";
  const found = query.trim() ? searchItems(items, workspace, query) : [];
  const chooseFound = (item) => {
    setCamera(fitCamera([item], size.width, size.height));
    setSelection(withGroups(items, [item.id]));
    setPage?.((p) => ({ ...p, filter: { ...p.filter, query: "" } }));
  };

  const single = selectedItems.length === 1 ? selectedItems[0] : null;
  const contextShown = (CREATION.has(tool) || selectedItems.length > 0) && !side && !dragging;
  const finishShown = selectedItems.some((i) => usesFinish(i.content?.kind)) || (!selectedItems.length && usesFinish(tool === "sticky" ? "sticky" : tool));
  const pictureOnly = single?.content?.kind === "image";
  const shared = selectedItems.length > 0 && selectedItems[0].group && selectedItems.every((i) => i.group === selectedItems[0].group);
  const currentColor = selectedItems.find((i) => i.content?.kind !== "image")?.color ?? color;
  const currentFinish = selectedItems.find((i) => usesFinish(i.content?.kind))?.finish ?? (selectedItems.length ? "" : finish);
  const pickColor = (value) => {
    setCurrentColor(value);
    if (selectedItems.length) editSelection(setColor, value);
  };
  const pickFinish = (value) => {
    setCurrentFinish(value);
    if (selectedItems.length) editSelection(setFinish, value);
  };
  const hint = HINTS[tool] ?? (selection.length ? "Выделено · " + selection.length + "   /   Shift для выбора нескольких"
    : "Колесо — масштаб   ·   Пробел + мышь — сдвиг   ·   Ctrl+V — вставка");
  const intro = !items.length && tool === "cursor" && !dialog && !side && !found.length;

  return (
    <section className="page freeCanvas" data-page="canvas" aria-label="Свободный холст" data-grid={ui.grid} data-reading-image={reading ? "" : undefined}>
      <header className="canvasHeader row">
        <select aria-label="Выбрать холст" value={sheet.id} onChange={(event) => showSheet(chooseSheet(latest.current, event.target.value, cameraRef.current))}>
          {sheets.length ? sheets.map((s) => <option key={s.id} value={s.id}>{s.name}</option>) : <option value="">{sheet.name}</option>}
        </select>
        <button type="button" onClick={() => setDialog({ kind: "new" })}><Icon name="plus" />Новый холст</button>
        <IconButton name="edit" label="Переименовать холст" action={() => setDialog({ kind: "rename" })} />
        {sheets.length ? <IconButton name="trash" label="Удалить холст" action={() => setDialog({ kind: "remove" })} /> : null}
        <span className="fill" />
        <button type="button" title="Экспортировать весь холст в PNG" disabled={!items.length} onClick={exportPng}><Icon name="download" />PNG</button>
      </header>
      <div className="canvasTools row" role="toolbar" aria-label="Инструменты">
        {TOOLS.map(([id, label]) => (
          <IconButton key={id} name={TOOL_ICONS[id]} label={label} aria-pressed={tool === id} action={() => setTool(id)} />
        ))}
        <IconButton name="image" label="Изображение или снимок" disabled={reading} action={() => fileRef.current?.click()} />
        <input ref={fileRef} type="file" accept="image/png,image/jpeg,image/webp,image/gif,image/bmp,image/avif" className="canvasFile" tabIndex={-1} aria-hidden="true"
          onChange={(event) => {
            const file = event.target.files?.[0];
            event.target.value = "";
            if (file) addPicture(file);
          }} />
        <IconButton name="list" label="Задачи и заметки" aria-pressed={!!side} action={() => setSide((s) => (s ? null : "task"))} />
      </div>
      <div className="canvasSpace" ref={spaceRef} onDragOver={(event) => event.preventDefault()} onDrop={onDrop}>
        <canvas ref={canvasRef} tabIndex={0} role="img" aria-label={sheet.name + " · Объектов " + items.length}
          className={tool === "move" || dragging && drag.current?.kind === "pan" ? "panning" : ""}
          onPointerDown={onPointerDown} onPointerMove={onPointerMove} onPointerUp={(event) => finishDrag(event)}
          onPointerCancel={(event) => finishDrag(event, true)} onDoubleClick={onDoubleClick} onContextMenu={(event) => event.preventDefault()} />
        {intro ? (
          <div className="canvasIntro">
            <div className="canvasArt" aria-hidden="true"><Icon name="canvas" /></div>
            <h2>С чего начнём?</h2>
            <p>Добавьте стикер, свяжите задачи стрелками или вставьте снимок через Ctrl+V.</p>
            <div className="row">
              <button type="button" className="primary" onClick={() => openText("sticky", viewCentre())}>Добавить стикер</button>
              <button type="button" onClick={() => setSide("task")}>Задачи и заметки</button>
            </div>
          </div>
        ) : null}
        {found.length || query.trim() ? (
          <div className="canvasPanel canvasFound" aria-label="Результаты поиска">
            <h3>Найдено · {found.length}</h3>
            <div className="canvasList">
              {found.slice(0, 40).map((item) => {
                const card = cardText(item, workspace);
                return <button type="button" key={item.id} onClick={() => chooseFound(item)}>{card.label ? <span>{card.label}</span> : null}<strong>{card.text || "Без текста"}</strong></button>;
              })}
            </div>
          </div>
        ) : null}
        {side ? <CardsPanel workspace={workspace} tab={side} setTab={setSide} add={(content) => addCard(content)} close={() => setSide(null)} /> : null}
        {contextShown ? (
          <div className="canvasContext" role="group" aria-label="Свойства">
            {!pictureOnly ? (
              <div className="canvasPalette row">
                <div className="canvasSwatches row">
                  {CANVAS_COLORS.map(([hex, name], index) => (
                    <button type="button" key={hex} className="canvasColor" title={name} aria-label={name} aria-pressed={currentColor === index}
                      style={{ "--swatch": hex }} onClick={() => pickColor(index)} />
                  ))}
                </div>
                <label className="canvasCustom" title="Свой цвет">
                  <Icon name="paint" />
                  <input type="color" aria-label="Свой цвет" value={colorOf(currentColor)} onChange={(event) => pickColor(event.target.value)} />
                </label>
              </div>
            ) : null}
            {finishShown ? (
              <div className="canvasFinishes row">
                {FINISHES.map(([id, label]) => <button type="button" key={label} aria-pressed={(currentFinish ?? "") === id} onClick={() => pickFinish(id)}>{label}</button>)}
              </div>
            ) : null}
            {selectedItems.length ? (
              <div className="row canvasActions">
                {single && hasText(single) ? <button type="button" onClick={() => openText(single.content.kind, null, single)}>Изменить текст</button> : null}
                {single && ["link", "note", "task"].includes(single.content?.kind) ? <button type="button" onClick={() => openItem(single)}>Открыть</button> : null}
                <button type="button" onClick={() => editSelection(toggleGroup)}>{shared ? "Разгруппировать" : "Сгруппировать"}</button>
                <button type="button" onClick={() => editSelection(toFront)}>На передний план</button>
                <button type="button" onClick={() => editSelection(toBack)}>На задний план</button>
                <button type="button" className="danger" onClick={removeSelected}>Убрать с холста</button>
              </div>
            ) : null}
          </div>
        ) : null}
        {message ? (
          <div className="canvasMessage" role="status">
            <span>{message}</span>
            {message !== PICTURE_BUSY ? <IconButton name="close" label="Скрыть сообщение" action={() => setMessage("")} /> : null}
          </div>
        ) : null}
      </div>
      <footer className="canvasFooter row">
        <span className="hint">{hint}</span>
        <span className="fill" />
        <IconButton name="minus" label="Уменьшить" action={() => zoomBy(1 / 1.2)} />
        <button type="button" title="Масштаб 100 %" aria-label="Масштаб 100 %" onClick={() => setCamera({ ...cameraRef.current, zoom: 1 })}>
          {Math.round(camera.zoom * 100)} %
        </button>
        <IconButton name="plus" label="Увеличить" action={() => zoomBy(1.2)} />
        <IconButton name="expand" label="Показать весь холст" action={fitAll} />
      </footer>
      {dialog?.kind === "text" ? (
        <TextDialog title={dialog.title} kind={dialog.textKind} initial={dialog.initial} submit={submitText} close={() => setDialog(null)} />
      ) : null}
      {dialog?.kind === "new" ? (
        <NameDialog title="Новый холст" action="Создать" close={() => setDialog(null)} submit={(name) => {
          setDialog(null);
          showSheet(addSheet(latest.current, name, currentSheet(latest.current).id ? cameraRef.current : undefined));
        }} />
      ) : null}
      {dialog?.kind === "rename" ? (
        <NameDialog title="Название холста" action="Сохранить" initial={sheet.name} close={() => setDialog(null)} submit={(name) => {
          setDialog(null);
          showSheet(renameSheet(latest.current, name), false);
        }} />
      ) : null}
      {dialog?.kind === "remove" ? (
        <RemoveDialog sheet={sheet} close={() => setDialog(null)} submit={() => {
          setDialog(null);
          showSheet(removeSheet(latest.current, sheet.id));
        }} />
      ) : null}
    </section>
  );
}
