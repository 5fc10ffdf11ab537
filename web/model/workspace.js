// The workspace as the front-end holds and sends it: factories, derived views and the
// check and repair of a workspace text from the legacy browser copy.
import { newId } from "./ids.js";
import { addDays } from "./dates.js";

export const STAGE_NAMES = { todo: "К выполнению", doing: "В работе", done: "Готово" };
export const PRIORITY_NAMES = ["Без приоритета", "Низкий", "Средний", "Высокий"];
export const PRIORITY_CLASSES = ["dim", "cyan", "gold", "red"];
export const ACCENTS = ["#8062ee", "#3574da", "#09876e", "#bd4782"];
export const THEMES = [
  { id: "dark", name: "Тёмная", light: false },
  { id: "ocean", name: "Океан", light: false },
  { id: "pine", name: "Хвоя", light: false },
  { id: "plum", name: "Слива", light: false },
  { id: "light", name: "Светлая", light: true },
  { id: "linen", name: "Лён", light: true },
  { id: "mist", name: "Туман", light: true },
];
export const PRESET_LABELS = ["Дизайн", "Разработка", "Геймдизайн", "Ошибка", "Графика", "Звук", "Личное", "Работа"];

export const DEFAULT_ALERTS = Object.freeze({
  mode: "kest", sound: true, animation: true, private: false, showPet: true, quiet: false, from: "22:00", to: "08:00",
});

export const DEFAULT_UI = Object.freeze({
  grid: "dots", paper: false, noteSize: 15, notePreview: false, reduceMotion: false, weekends: true,
});

export function makeColumn(name, stage = "doing", color = "") {
  return { name, stage, color, collapsed: false };
}

export function makeTask(name, col, tag = "", p = 2, offset = null, desc = "", art = "", steps = [], done = 0, now = Date.now()) {
  return {
    id: newId(),
    name,
    col,
    tag,
    p,
    due: offset === null || offset === undefined ? "" : addDays(offset, now),
    desc,
    art,
    steps: steps.map((text, i) => ({ text, ok: i < done })),
  };
}

export function defaultColumns() {
  return [makeColumn(STAGE_NAMES.todo, "todo"), makeColumn(STAGE_NAMES.doing, "doing"), makeColumn(STAGE_NAMES.done, "done")];
}

export function makeBoard(name, symbol, tasks = [], fav = false) {
  return { id: newId(), name, symbol, fav, color: "", cols: defaultColumns(), items: tasks };
}

export function makePersonal(start = "board") {
  return { start, days: {}, notes: [], inbox: [], focus: null, sessions: [], kest: null };
}

export function makeDesign() {
  return {
    intro: "new", alerts: { ...DEFAULT_ALERTS }, cardWidth: 300, light: false, compact: false,
    covers: true, key: ACCENTS[0], hidden: false,
  };
}

// The interface preferences with all six keys, as the settings write them.
export function uiOf(design) {
  const ui = design?.ui ?? {};
  return {
    grid: ["dots", "lines", "off"].includes(ui.grid) ? ui.grid : DEFAULT_UI.grid,
    paper: ui.paper === true,
    noteSize: [14, 15, 17, 19].includes(ui.noteSize) ? ui.noteSize : DEFAULT_UI.noteSize,
    notePreview: ui.notePreview === true,
    reduceMotion: ui.reduceMotion === true,
    weekends: ui.weekends !== false,
  };
}

const derivedDetails = new WeakMap();

// The task's details, or the view of a task without them built from `tag` and `steps`.
export function taskDetails(task) {
  if (task.details) return task.details;
  let details = derivedDetails.get(task);
  if (!details) {
    details = {
      labels: task.tag ? [{ name: task.tag, color: "" }] : [],
      lists: task.steps?.length ? [{ name: "Чек-лист", steps: task.steps }] : [],
      comments: [],
      files: [],
      time: "",
    };
    derivedDetails.set(task, details);
  }
  return details;
}

// The task with new details; a task that had none keeps its legacy checklist only there.
export function withTaskDetails(task, details) {
  return task.details ? { ...task, details } : { ...task, steps: [], details };
}

// The label catalogue of a board: the presets, then the labels of live tasks in live lanes.
export function boardLabels(board) {
  const byName = new Map();
  for (const name of PRESET_LABELS) byName.set(name.toLowerCase(), { name, color: "" });
  for (const task of board.items) {
    if (task.bin || !board.cols[task.col] || board.cols[task.col].bin) continue;
    for (const label of taskDetails(task).labels) byName.set(label.name.toLowerCase(), label);
  }
  return [...byName.values()];
}

export function checklistCount(lists) {
  let total = 0;
  let done = 0;
  for (const list of lists ?? []) {
    for (const step of list.steps) {
      total += 1;
      if (step.ok) done += 1;
    }
  }
  return { total, done };
}

export function taskProgress(details, finished) {
  if (finished) return 100;
  const { total, done } = checklistCount(details.lists);
  if (total > 0) return Math.round((done * 100) / total);
  return details.percent ?? 0;
}

export function coverAttachment(task) {
  if (!task.art?.startsWith("file:")) return null;
  return taskDetails(task).files.find((file) => "file:" + file.id === task.art) ?? null;
}

export function alertsOf(design) {
  const stored = design?.alerts;
  return {
    ...DEFAULT_ALERTS,
    ...stored,
    mode: design?.notifications === false ? "inside" : stored?.mode ?? "windows",
  };
}

export function lookOf(design) {
  const known = THEMES.some((theme) => theme.id === design.theme);
  return { theme: known ? design.theme : design.light ? "light" : "dark", key: design.key };
}

export function demoWorkspace(now = Date.now()) {
  const t = (name, col, tag, p, offset, extra = {}) =>
    makeTask(name, col, tag, p, offset, extra.desc ?? "", extra.art ?? "", extra.steps ?? [], extra.done ?? 0, now);
  const boards = [
    makeBoard("Разработка игры", "game", [
      t("Нарисовать фон для главного меню", 0, "Графика", 2, 3, { art: "valley" }),
      t("Продумать систему крафта", 0, "Геймдизайн", 1, 5, { desc: "Рецепты, ресурсы и редкость предметов." }),
      t("Добавить звуки шагов", 0, "Звук", 1, 7),
      t("Реализовать инвентарь", 1, "Разработка", 3, 0, {
        steps: ["Сетка слотов", "Подбор предметов", "Подсказки", "Перетаскивание", "Сохранение"], done: 3,
      }),
      t("Иконки предметов", 1, "Дизайн", 2, 1, { art: "loot", steps: ["Оружие", "Зелья", "Сундуки", "Свитки"], done: 3 }),
      t("Исправить двойной прыжок", 1, "Ошибка", 3, 1, { desc: "Персонаж зависает у края платформы." }),
      t("Настроить движение героя", 2, "Разработка", 2, -1, { steps: ["Бег", "Прыжок", "Рывок"], done: 3 }),
      t("Собрать прототип уровня", 2, "Геймдизайн", 1, -2, { desc: "Первая локация с обучением и точкой сохранения." }),
      t("Сделать экран паузы", 2, "Дизайн", 1, -3),
      t("Подключить фоновую музыку", 2, "Звук", 1, -4),
    ], true),
    makeBoard("Работа", "work", [
      t("Обновить план проекта", 0, "Работа", 2, 2),
      t("Подготовить демо", 1, "Работа", 3, 1),
      t("Собрать отзывы", 2, "Работа", 1, -1),
    ]),
    makeBoard("Личные дела", "home", [t("Заказать полки", 0, "Личное", 1, 3), t("Разобрать фотографии", 1, "Личное", 1, 7)]),
    makeBoard("Идеи", "bulb", [t("Игра про смотрителя маяка", 0, "Геймдизайн", 1, null), t("Скетчи острова", 1, "Графика", 2, null)]),
    makeBoard("Обучение", "book", [t("Разобраться с шейдерами", 0, "Разработка", 2, 5), t("Изучить свет и тень", 1, "Графика", 1, 7)]),
  ];
  return { version: 1, boards, current: 0, reminders: [], design: makeDesign(), personal: makePersonal("today") };
}

const isObject = (v) => typeof v === "object" && v !== null && !Array.isArray(v);
const isText = (v) => typeof v === "string";
const STAGES = ["todo", "doing", "done"];
const BAD_BOARD_ID = "Неверный идентификатор доски";
const BAD_FORMAT = "Неверный формат данных";

function validTask(task, lanes) {
  return isObject(task)
    && ["id", "name", "tag", "desc", "art", "due"].every((key) => isText(task[key]))
    && Number.isInteger(task.col) && task.col >= 0 && task.col < lanes
    && Number.isInteger(task.p) && task.p >= 0 && task.p <= 3
    && Array.isArray(task.steps)
    && task.steps.every((step) => isObject(step) && isText(step.text) && typeof step.ok === "boolean");
}

function validBoard(board) {
  return isObject(board) && isText(board.name)
    && Array.isArray(board.cols) && board.cols.length > 0
    && board.cols.every((lane) => isObject(lane) && isText(lane.name) && STAGES.includes(lane.stage))
    && Array.isArray(board.items) && board.items.every((task) => validTask(task, board.cols.length));
}

// The legacy browser copy: parsed, repaired where the old format allowed, then checked.
export function parseLegacyWorkspace(text) {
  const data = JSON.parse(text);
  if (!isObject(data)) throw new Error(BAD_FORMAT);
  if (data.version === 1) {
    if (data.personal === undefined) data.personal = makePersonal();
    if (data.reminders === undefined) data.reminders = [];
  }
  if (Array.isArray(data.boards)) {
    const seen = new Set();
    data.boards = data.boards.map((board) => {
      if (!isObject(board)) return board;
      const fixed = { ...board };
      if (fixed.id === undefined) fixed.id = newId();
      if (!isText(fixed.id) || !fixed.id.trim() || seen.has(fixed.id)) throw new Error(BAD_BOARD_ID);
      seen.add(fixed.id);
      if (fixed.color === undefined) fixed.color = "";
      if (Array.isArray(fixed.cols)) {
        const last = fixed.cols.length - 1;
        fixed.cols = fixed.cols.map((lane, i) =>
          isText(lane) ? makeColumn(lane, i === 0 ? "todo" : i === last ? "done" : "doing") : lane);
      }
      return fixed;
    });
  }
  if (isObject(data.design) && data.design.cardWidth === undefined) data.design = { ...data.design, cardWidth: 300 };
  const ok = data.version === 1
    && Array.isArray(data.reminders) && Array.isArray(data.boards)
    && Number.isInteger(data.current) && data.current >= 0 && data.current < data.boards.length
    && isObject(data.design) && ACCENTS.includes(data.design.key)
    && Number.isInteger(data.design.cardWidth) && data.design.cardWidth >= 220 && data.design.cardWidth <= 440
    && data.boards.every(validBoard);
  if (!ok) throw new Error(BAD_FORMAT);
  return data;
}
