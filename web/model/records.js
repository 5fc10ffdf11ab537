// Record factories and the derived views of tasks: details, labels, checklists, progress.
import { newId } from "./ids.js";
import { addDays } from "./dates.js";
import { ACCENTS, DEFAULT_ALERTS, PRESET_LABELS } from "./look.js";

export const STAGE_NAMES = { todo: "К выполнению", doing: "В работе", done: "Готово" };
export const PRIORITY_NAMES = ["Без приоритета", "Низкий", "Средний", "Высокий"];
export const PRIORITY_CLASSES = ["dim", "cyan", "gold", "red"];
export function makeColumn(name, stage = "doing", color = "") {
  return { name, stage, color, collapsed: false };
}

export function makeTask(
  name,
  col,
  tag = "",
  p = 2,
  offset = null,
  desc = "",
  art = "",
  steps = [],
  done = 0,
  now = Date.now(),
) {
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
  return [
    makeColumn(STAGE_NAMES.todo, "todo"),
    makeColumn(STAGE_NAMES.doing, "doing"),
    makeColumn(STAGE_NAMES.done, "done"),
  ];
}

export function makeBoard(name, symbol, tasks = [], fav = false) {
  return { id: newId(), name, symbol, fav, color: "", cols: defaultColumns(), items: tasks };
}

export function makePersonal(start = "board") {
  return { start, days: {}, notes: [], inbox: [], focus: null, sessions: [], kest: null };
}

export function makeDesign() {
  return {
    intro: "new",
    alerts: { ...DEFAULT_ALERTS },
    cardWidth: 300,
    light: false,
    compact: false,
    covers: true,
    key: ACCENTS[0],
    hidden: false,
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
