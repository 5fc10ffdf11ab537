// The check and repair of a workspace text from the legacy browser copy.
import { newId } from "./ids.js";
import { ACCENTS } from "./look.js";
import { makeColumn, makePersonal } from "./records.js";

const isObject = (v) => typeof v === "object" && v !== null && !Array.isArray(v);
const isText = (v) => typeof v === "string";
const STAGES = ["todo", "doing", "done"];
const BAD_BOARD_ID = "Неверный идентификатор доски";
const BAD_FORMAT = "Неверный формат данных";

function validTask(task, lanes) {
  return (
    isObject(task) &&
    ["id", "name", "tag", "desc", "art", "due"].every((key) => isText(task[key])) &&
    Number.isInteger(task.col) &&
    task.col >= 0 &&
    task.col < lanes &&
    Number.isInteger(task.p) &&
    task.p >= 0 &&
    task.p <= 3 &&
    Array.isArray(task.steps) &&
    task.steps.every((step) => isObject(step) && isText(step.text) && typeof step.ok === "boolean")
  );
}

function validBoard(board) {
  return (
    isObject(board) &&
    isText(board.name) &&
    Array.isArray(board.cols) &&
    board.cols.length > 0 &&
    board.cols.every((lane) => isObject(lane) && isText(lane.name) && STAGES.includes(lane.stage)) &&
    Array.isArray(board.items) &&
    board.items.every((task) => validTask(task, board.cols.length))
  );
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
          isText(lane) ? makeColumn(lane, i === 0 ? "todo" : i === last ? "done" : "doing") : lane,
        );
      }
      return fixed;
    });
  }
  if (isObject(data.design) && data.design.cardWidth === undefined) data.design = { ...data.design, cardWidth: 300 };
  const ok =
    data.version === 1 &&
    Array.isArray(data.reminders) &&
    Array.isArray(data.boards) &&
    Number.isInteger(data.current) &&
    data.current >= 0 &&
    data.current < data.boards.length &&
    isObject(data.design) &&
    ACCENTS.includes(data.design.key) &&
    Number.isInteger(data.design.cardWidth) &&
    data.design.cardWidth >= 220 &&
    data.design.cardWidth <= 440 &&
    data.boards.every(validBoard);
  if (!ok) throw new Error(BAD_FORMAT);
  return data;
}
