// Free-form canvases: the sheets in the personal data, the operations on their items, the undo
// history, the texts cards show, the picture limits and the PNG export's name and area.
import { newId } from "./ids.js";
import { resolveTask } from "./refs.js";
import { normalizeText, queryWords } from "./search.js";
import { addressHost, webAddress } from "./links.js";
import { entryTitle, withoutPictures } from "./entries.js";
import { DEFAULT_CAMERA, TEXT_LIMIT, isConnector, itemBox, itemsBox, routeConnectors } from "./canvasGeometry.js";

const FIRST_SHEET = "Мой холст";
export const UNDO_LIMIT = 50;
export const SHEET_NAME_LIMIT = 100;

export const TOOLS = [
  ["cursor", "Выделение"],
  ["move", "Перемещение холста"],
  ["sticky", "Стикер"],
  ["text", "Текст"],
  ["pen", "Карандаш"],
  ["rect", "Прямоугольник"],
  ["oval", "Эллипс"],
  ["arrow", "Стрелка"],
  ["line", "Линия"],
  ["link", "Веб-ссылка"],
];
export const toolLabel = (tool) => TOOLS.find(([id]) => id === tool)?.[1] ?? "Подпись";
export const FINISHES = [
  ["", "Пастель"],
  ["solid", "Яркая"],
  ["outline", "Контур"],
];
const FINISHED_KINDS = new Set(["rect", "oval", "sticky", "note", "task", "link"]);
export const usesFinish = (kind) => FINISHED_KINDS.has(kind);
const TEXT_KINDS = new Set(["sticky", "text", "rect", "oval", "link"]);
export const hasText = (item) => TEXT_KINDS.has(item.content?.kind);

const NEW_SIZES = {
  sticky: [208, 164],
  text: [270, 108],
  link: [270, 108],
  rect: [194, 118],
  oval: [194, 118],
  task: [252, 124],
  note: [252, 124],
};

// Sheets: the first stored one is shown; without any an unsaved "Мой холст".
export const sheetsOf = (workspace) => workspace.personal?.canvases ?? [];
const UNSAVED = Object.freeze({ id: "", name: FIRST_SHEET, camera: DEFAULT_CAMERA, items: Object.freeze([]) });
export const currentSheet = (workspace) => sheetsOf(workspace)[0] ?? UNSAVED;

function withSheets(workspace, canvases) {
  return { ...workspace, personal: { ...workspace.personal, canvases } };
}

// The shown sheet with new fields (items, camera, name), stored at the front.
export function putSheet(workspace, fields) {
  const sheets = sheetsOf(workspace);
  const shown = sheets[0] ?? UNSAVED;
  if (Object.keys(fields).every((key) => shown[key] === fields[key]) && sheets.length) return workspace;
  const sheet = { ...shown, ...fields, id: shown.id || newId() };
  return withSheets(workspace, [sheet, ...sheets.slice(1)]);
}

// Moves the sheet `id` to the front; the one left behind keeps `camera`.
export function chooseSheet(workspace, id, camera) {
  const sheets = sheetsOf(workspace);
  const index = sheets.findIndex((s) => s.id === id);
  if (index <= 0) return workspace;
  const left = camera && sheets[0].camera !== camera ? { ...sheets[0], camera } : sheets[0];
  const rest = sheets.filter((_, i) => i !== 0 && i !== index);
  return withSheets(workspace, [sheets[index], left, ...rest]);
}

export function sheetNameProblem(name) {
  return String(name ?? "").trim() ? "" : "Введите название холста.";
}

export function addSheet(workspace, name, camera) {
  const sheets = sheetsOf(workspace);
  const kept =
    sheets.length && camera && sheets[0].camera !== camera ? [{ ...sheets[0], camera }, ...sheets.slice(1)] : sheets;
  const sheet = {
    id: newId(),
    name: String(name).trim().slice(0, SHEET_NAME_LIMIT),
    camera: DEFAULT_CAMERA,
    items: [],
  };
  return withSheets(workspace, [sheet, ...kept]);
}

export function renameSheet(workspace, name) {
  return putSheet(workspace, { name: String(name).trim().slice(0, SHEET_NAME_LIMIT) });
}

// Removing the last stored sheet leaves the unsaved "Мой холст".
export function removeSheet(workspace, id) {
  const sheets = sheetsOf(workspace);
  if (!sheets.some((s) => s.id === id)) return workspace;
  return withSheets(
    workspace,
    sheets.filter((s) => s.id !== id),
  );
}

export const removeQuestion = (sheet) =>
  "Удалить «" +
  sheet.name +
  "» и все объекты с этого холста? Задачи и заметки сохранятся. Отменить удаление холста нельзя.";

// Items.
export function newItem(kind, x, y, content = {}, fields = {}) {
  const [w, h] = NEW_SIZES[kind] ?? [194, 118];
  return { id: newId(), x: x - w / 2, y: y - h / 2, w, h, color: 0, ...fields, content: { kind, ...content } };
}

// Every item of the groups of the given ids, with the ids themselves.
export function withGroups(items, ids) {
  const chosen = new Set(ids);
  const groups = new Set(items.filter((i) => chosen.has(i.id) && i.group).map((i) => i.group));
  if (!groups.size) return [...chosen];
  for (const item of items) if (item.group && groups.has(item.group)) chosen.add(item.id);
  return [...chosen];
}

// A click on an item: it and its group; with Shift added to or (when already in) removed from the selection.
export function clickSelection(items, selection, id, shift = false) {
  const group = withGroups(items, [id]);
  if (!shift) return group;
  if (selection.includes(id)) return selection.filter((s) => !group.includes(s));
  return [...new Set([...selection, ...group])];
}

// The items whose whole box lies inside the frame, with their groups.
export function frameSelection(items, frame) {
  const x0 = Math.min(frame.x0, frame.x1);
  const x1 = Math.max(frame.x0, frame.x1);
  const y0 = Math.min(frame.y0, frame.y1);
  const y1 = Math.max(frame.y0, frame.y1);
  const inside = items.filter((item) => {
    const b = itemBox(item);
    return b.x0 >= x0 && b.x1 <= x1 && b.y0 >= y0 && b.y1 <= y1;
  });
  return withGroups(
    items,
    inside.map((i) => i.id),
  );
}

// The selection moved by (dx, dy); a moved connector keeps only attachments to items that move with it.
export function moveItems(items, ids, dx, dy) {
  if (!dx && !dy) return items;
  const moving = new Set(ids);
  return routeConnectors(
    items.map((item) => {
      if (!moving.has(item.id)) return item;
      let { content } = item;
      if (isConnector(item)) {
        const kept = { ...content };
        if (kept.from && !moving.has(kept.from)) delete kept.from;
        if (kept.to && !moving.has(kept.to)) delete kept.to;
        content = kept;
      }
      return { ...item, x: item.x + dx, y: item.y + dy, content };
    }),
  );
}

export function removeItems(items, ids) {
  const gone = new Set(ids);
  return routeConnectors(items.filter((item) => !gone.has(item.id)));
}

export function replaceItem(items, item) {
  return routeConnectors(items.map((old) => (old.id === item.id ? item : old)));
}

export function addItems(items, added) {
  return routeConnectors([...items, ...added]);
}

// Resizing from the bottom-right corner: at least 80 × 60; a picture keeps its aspect ratio.
export function resizeItem(item, w, h) {
  let width = Math.max(80, w);
  let height = Math.max(60, h);
  if (item.content?.kind === "image" && item.w > 0 && item.h > 0) {
    const ratio = item.w / item.h;
    if (width / height > ratio) height = width / ratio;
    else width = height * ratio;
  }
  return { ...item, w: width, h: height };
}

// One end of a connector moved to a point, attached to the target there (or left free).
export function moveEnd(item, end, point, targetId) {
  const content = { ...item.content };
  const key = end === "start" ? "from" : "to";
  if (targetId) content[key] = targetId;
  else delete content[key];
  if (end === "start")
    return { ...item, x: point.x, y: point.y, w: item.x + item.w - point.x, h: item.y + item.h - point.y, content };
  return { ...item, w: point.x - item.x, h: point.y - item.y, content };
}

// Grouping: when every selected item shares one group the group goes, otherwise they get a new one.
export function toggleGroup(items, ids) {
  const chosen = new Set(ids);
  const selected = items.filter((i) => chosen.has(i.id));
  if (!selected.length) return items;
  const shared = selected[0].group && selected.every((i) => i.group === selected[0].group);
  const group = shared ? null : newId();
  return items.map((item) => {
    if (!chosen.has(item.id)) return item;
    if (group) return { ...item, group };
    const { group: _gone, ...rest } = item;
    return rest;
  });
}

export function toFront(items, ids) {
  const chosen = new Set(ids);
  return [...items.filter((i) => !chosen.has(i.id)), ...items.filter((i) => chosen.has(i.id))];
}

export function toBack(items, ids) {
  const chosen = new Set(ids);
  return [...items.filter((i) => chosen.has(i.id)), ...items.filter((i) => !chosen.has(i.id))];
}

// A colour (index or own hexadecimal text) for the selection; pictures keep theirs.
export function setColor(items, ids, color) {
  const chosen = new Set(ids);
  return items.map((item) =>
    chosen.has(item.id) && item.content?.kind !== "image" && item.color !== color ? { ...item, color } : item,
  );
}

// A finish ("" = pastel) for the selected items that use one.
export function setFinish(items, ids, finish) {
  const chosen = new Set(ids);
  return items.map((item) => {
    if (!chosen.has(item.id) || !usesFinish(item.content?.kind) || (item.finish ?? "") === finish) return item;
    if (finish) return { ...item, finish };
    const { finish: _gone, ...rest } = item;
    return rest;
  });
}

// Undo history: each change keeps the item list before it; 50 steps at most.
export const emptyHistory = () => ({ undo: [], redo: [] });

export function recordStep(history, previous) {
  return { undo: [...history.undo, previous].slice(-UNDO_LIMIT), redo: [] };
}

export function undoStep(history, current) {
  if (!history.undo.length) return null;
  return { items: history.undo.at(-1), history: { undo: history.undo.slice(0, -1), redo: [...history.redo, current] } };
}

export function redoStep(history, current) {
  if (!history.redo.length) return null;
  return {
    items: history.redo.at(-1),
    history: { undo: [...history.undo, current].slice(-UNDO_LIMIT), redo: history.redo.slice(0, -1) },
  };
}

// What a card shows: {label, text, missing}.
export function cardText(item, workspace) {
  const content = item.content ?? {};
  if (content.kind === "task") {
    const found = resolveTask(workspace, content.ref);
    if (!found) return { label: "Задача", text: "Задача недоступна", missing: true };
    const board = workspace.boards[found.board];
    return {
      label: (found.finished ? "✓ " : "") + board.name + "  ·  " + board.cols[found.task.col].name,
      text: found.task.name,
      missing: false,
    };
  }
  if (content.kind === "note") {
    const note = (workspace.personal?.notes ?? []).find((n) => n.id === content.id && !n.deleted);
    if (!note) return { label: "Заметка", text: "Заметка недоступна", missing: true };
    const title = entryTitle(note);
    const excerpt = noteExcerpt(note);
    return {
      label: "Заметка",
      text: String(note.title ?? "").trim() && excerpt ? title + "\n" + excerpt : title,
      missing: false,
    };
  }
  if (content.kind === "link")
    return { label: addressHost(content.url), text: content.text || content.url, missing: false };
  return { label: "", text: content.text ?? "", missing: false };
}

function noteExcerpt(note) {
  return withoutPictures(note.text).replace(/\s+/g, " ").trim().slice(0, 160);
}

// The cards the side panel offers: every open task, every note that is not deleted.
export function taskCards(workspace) {
  const cards = [];
  workspace.boards.forEach((board) => {
    if (board.bin) return;
    for (const task of board.items) {
      const ref = { board: board.id, task: task.id };
      const found = resolveTask(workspace, ref);
      if (found) cards.push({ ref, title: task.name, subtitle: board.name + "  ·  " + board.cols[task.col].name });
    }
  });
  return cards;
}

export function noteCards(workspace) {
  return (workspace.personal?.notes ?? [])
    .filter((n) => !n.deleted)
    .map((n) => ({ id: n.id, title: entryTitle(n), subtitle: noteExcerpt(n) }));
}

export function filterCards(cards, query) {
  const words = queryWords(query);
  if (!words.length) return cards;
  return cards.filter((card) => {
    const hay = normalizeText(card.title + " " + card.subtitle);
    return words.every((w) => hay.includes(w));
  });
}

// The items whose label, text and (for links) address hold every word of the query.
export function searchItems(items, workspace, query) {
  const words = queryWords(query);
  if (!words.length) return [];
  return items.filter((item) => {
    const card = cardText(item, workspace);
    const hay = normalizeText([card.label, card.text, item.content?.kind === "link" ? item.content.url : ""].join(" "));
    return words.every((w) => hay.includes(w));
  });
}

// The text dialog's check: {content} to write, or {error}.
export function textContent(kind, text, address = "") {
  if (kind === "link") {
    const url = webAddress(address);
    if (!url) return { error: "Нужна ссылка с http:// или https://." };
    return { content: { kind, text: String(text ?? "").trim(), url } };
  }
  const value = String(text ?? "").slice(0, TEXT_LIMIT);
  if ((kind === "sticky" || kind === "text") && !value.trim()) return { error: "Введите текст." };
  return { content: { kind, text: value } };
}

// What a pasted text becomes: a link card for a web address, else a sticky.
export function pastedContent(text) {
  const url = webAddress(text);
  if (url) return { kind: "link", text: "", url };
  return { kind: "sticky", text: String(text ?? "").slice(0, TEXT_LIMIT) };
}

// Pictures.
const PICTURE_TYPES = ["image/png", "image/jpeg", "image/webp", "image/gif", "image/bmp", "image/avif"];
const PICTURE_BYTES = 20971520;
export const PICTURE_HEADER = 262144;
const PICTURE_PIXELS = 24000000;
export const PICTURE_TYPE_TEXT = "Выберите изображение PNG, JPEG, WebP, GIF, BMP или AVIF до 20 МБ.";
export const PICTURE_SIZE_TEXT = "Для холста нужно изображение до 24 Мп с читаемыми размерами.";
export const PICTURE_SHRINK_TEXT = "Не удалось уменьшить изображение.";
export const PICTURE_FAILED =
  "Не удалось вставить изображение. Выберите файл до 20 МБ в формате PNG, JPEG, GIF, BMP, AVIF или WebP.";
export const PICTURE_BUSY = "Добавляю изображение…";
const PICTURE_SIDE = 2048;
export const PICTURE_DATA = 2000000;

// The problem of a file before it is read ("" when it may be read).
export function pictureFileProblem(file) {
  if (!PICTURE_TYPES.includes(String(file?.type ?? "").toLowerCase()) || !(file.size <= PICTURE_BYTES))
    return PICTURE_TYPE_TEXT;
  return "";
}

// The problem of the dimensions its header shows (null when unreadable).
export function pictureSizeProblem(size) {
  if (!size || !(size.width > 0) || !(size.height > 0) || size.width * size.height > PICTURE_PIXELS)
    return PICTURE_SIZE_TEXT;
  return "";
}

// The first scale of the encoding: the longest side at most 2048 pixels.
export const pictureScale = (width, height) => Math.min(1, PICTURE_SIDE / Math.max(width, height));

// The item's size: fitting 440 × 340, never enlarged.
export function placedSize(width, height) {
  if (width <= 440 && height <= 340) return { w: width, h: height };
  return 440 / width <= 340 / height ? { w: 440, h: (height * 440) / width } : { w: (width * 340) / height, h: 340 };
}

// The export: the file name of a sheet and the drawn area with its scale.
export function exportName(name) {
  const safe = String(name ?? "")
    .replace(/[\\/:*?"<>|]/g, "_")
    .trim();
  return (safe || "Холст") + ".png";
}

export function exportArea(items) {
  const box = itemsBox(items);
  if (!box) return null;
  const x = box.x0 - 80;
  const y = box.y0 - 80;
  const width = box.x1 - box.x0 + 160;
  const height = box.y1 - box.y0 + 160;
  const scale = Math.min(2, 8192 / width, 8192 / height, Math.sqrt(24e6 / (width * height)));
  return {
    x,
    y,
    width,
    height,
    scale,
    pixels: { width: Math.max(1, Math.round(width * scale)), height: Math.max(1, Math.round(height * scale)) },
  };
}
