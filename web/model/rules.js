// Board automation rules, task repeats and templates. Records are compared by identity:
// a task record that was not replaced counts as unchanged.
import { newId } from "./ids.js";
import { dayDiff, dayParts, shiftDay, addDays } from "./dates.js";
import { checklistCount, makeBoard, taskDetails, withTaskDetails } from "./records.js";
import { duplicateBoard, firstOpenLane } from "./board.js";
import { normalizeText } from "./search.js";
import { catchUpDue, repeatDue, repeatRecord, setDue } from "./due.js";

export const RULE_EVENTS = {
  created: "Создана задача",
  todo: "Переход в «К выполнению»",
  doing: "Переход в «В работе»",
  done: "Переход в «Готово»",
  checked: "Завершены все чек-листы",
};

export const RULE_ACTIONS = {
  priority: "Изменить приоритет",
  label: "Добавить метку",
  deadline: "Назначить срок",
  move: "Переместить по статусу",
  check: "Завершить чек-листы",
  mute: "Снять напоминание",
};

export function newRule(workspace) {
  const current = workspace.boards[workspace.current];
  return {
    id: newId(),
    name: "",
    enabled: true,
    board: current && !current.bin ? workspace.current : -1,
    event: "checked",
    condition: "",
    action: "move",
    value: "done",
  };
}

export function allChecked(task) {
  const { total, done } = checklistCount(taskDetails(task).lists);
  return total > 0 && done === total;
}

export function applyRuleAction(task, board, rule, today, defaultOffset = -1) {
  const details = taskDetails(task);
  switch (rule.action) {
    case "priority": {
      const p = Number(rule.value);
      return Number.isInteger(p) && p >= 0 && p <= 3 && p !== task.p ? { ...task, p } : task;
    }
    case "label": {
      const name = String(rule.value ?? "").trim();
      if (!name || details.labels.some((label) => normalizeText(label.name) === normalizeText(name))) return task;
      const labels = [...details.labels, { name, color: "" }];
      return { ...withTaskDetails(task, { ...details, labels }), tag: labels[0].name };
    }
    case "deadline": {
      const days = Number(rule.value);
      if (!Number.isInteger(days) || days < 0) return task;
      return setDue(task, shiftDay(today, days), defaultOffset);
    }
    case "move": {
      const col = board.cols.findIndex((lane) => !lane.bin && lane.stage === rule.value);
      return col < 0 || col === task.col ? task : { ...task, col };
    }
    case "check": {
      if (details.lists.every((list) => list.steps.every((step) => step.ok))) return task;
      const lists = details.lists.map((list) => ({
        ...list,
        steps: list.steps.map((step) => ({ ...step, ok: true })),
      }));
      return withTaskDetails(task, { ...details, lists });
    }
    case "mute": {
      if (!details.reminder) return task;
      const { reminder: _, ...rest } = details;
      return withTaskDetails(task, rest);
    }
    default:
      return task;
  }
}

export function freshCopy(task, col) {
  const { bin: _, ...rest } = task;
  const { history: _h, percent: _p, ...details } = structuredClone(taskDetails(task));
  details.comments = [];
  details.lists = details.lists.map((list) => ({ ...list, steps: list.steps.map((step) => ({ ...step, ok: false })) }));
  return { ...rest, id: newId(), col, steps: [], details };
}

export function shiftTask(task, day) {
  if (!day) return setDue(task, "");
  const delta = task.due ? dayDiff(task.due, day) : 0;
  const moved = setDue(task, day);
  const details = moved.details;
  if (!delta || !details) return moved;
  const next = { ...details };
  if (details.reminder?.minutes === -2 && details.reminder.at) {
    const at = details.reminder.at;
    next.reminder = { ...details.reminder, at: shiftDay(at.slice(0, 10), delta) + at.slice(10) };
  }
  if (details.repeat?.until) next.repeat = { ...details.repeat, until: shiftDay(details.repeat.until, delta) };
  return next.reminder === details.reminder && next.repeat === details.repeat ? moved : { ...moved, details: next };
}

export function nextCopy(task, board, repeat, day) {
  const lane = firstOpenLane(board);
  if (lane < 0 || board.cols[lane].stage === "done") return null;
  const copy = shiftTask(freshCopy(task, lane), day);
  const { repeat: _, ...details } = copy.details;
  if (repeatDue(day, repeat, 1)) details.repeat = repeatRecord(repeat);
  return { ...copy, details };
}

const stageOf = (board, task) => board.cols[task.col]?.stage;

function withoutRepeat(task) {
  const { repeat: _, ...details } = task.details;
  return { ...task, details };
}

export function applyRulesAndRepeats(previous, next, today, catchUp = false) {
  const earlier = new Map(previous.boards.map((board) => [board.id, board]));
  const allRules = (next.design.rules ?? []).filter((rule) => rule.enabled);
  const defaultOffset = next.design.defaultReminder ?? -1;
  let repeats = 0;
  let applied = 0;
  let changed = false;
  const boards = next.boards.map((board, index) => {
    const before = earlier.get(board.id);
    if (board.bin || before?.bin) return board;
    if (!catchUp && (board === before || (before && board.items === before.items))) return board;
    if (catchUp && !board.items.some((t) => t.details?.repeat?.mode === "calendar" && t.due && t.due < today))
      return board;
    const rules = allRules.filter((rule) => rule.board === -1 || rule.board === index);
    const listensChecked = rules.some((rule) => rule.event === "checked");
    const oldTasks = new Map((before?.items ?? []).map((task) => [task.id, task]));
    const copies = [];
    let touched = false;
    const items = board.items.map((task) => {
      const lane = board.cols[task.col];
      const old = oldTasks.get(task.id);
      const oldLane = old && before.cols[old.col];
      if (task.bin || !lane || lane.bin || old?.bin || oldLane?.bin) return task;
      let result = task;
      if (!catchUp && (!old || task !== old || lane.stage !== oldLane?.stage)) {
        const events = [];
        if (!old) events.push("created");
        else {
          if (lane.stage !== oldLane?.stage) events.push(lane.stage);
          if (listensChecked && !allChecked(old) && allChecked(task)) events.push("checked");
        }
        const labels = new Set(taskDetails(task).labels.map((label) => normalizeText(label.name)));
        for (const rule of rules) {
          if (!events.includes(rule.event)) continue;
          if (rule.condition && !labels.has(normalizeText(rule.condition))) continue;
          const after = applyRuleAction(result, board, rule, today, defaultOffset);
          if (after !== result) applied += 1;
          result = after;
        }
      }
      const repeat = result.details?.repeat;
      if (repeat && result.due) {
        const wasDone = (old ? oldLane?.stage : lane.stage) === "done";
        const due = catchUp
          ? repeat.mode === "calendar" && result.due < today
          : repeat.mode === "done" && !wasDone && stageOf(board, result) === "done";
        if (due) {
          const day = catchUpDue(result.due, repeat, today);
          const copy = day ? nextCopy(result, board, repeat, day) : null;
          if (copy) {
            copies.push(copy);
            repeats += 1;
          }
          const keep = !copy && (!!day || (repeat.mode === "calendar" && !!repeatDue(result.due, repeat, 1)));
          if (!keep) result = withoutRepeat(result);
        }
      }
      if (result !== task) touched = true;
      return result;
    });
    if (!touched && !copies.length) return board;
    changed = true;
    return { ...board, items: [...items, ...copies] };
  });
  return { workspace: changed ? { ...next, boards } : next, repeats, applied };
}

export function templateFrom(board, name, card, withTasks = true) {
  let base;
  if (card) base = makeBoard(board.name, board.symbol, withTasks ? [freshCopy(card, 0)] : []);
  else {
    const copy = duplicateBoard(board);
    base = { ...copy, items: withTasks ? copy.items.map((task) => freshCopy(task, task.col)) : [] };
  }
  return { id: newId(), name, kind: card ? "card" : "board", board: { ...base, name: board.name, fav: false } };
}

export function boardFromTemplate(template, name, start = addDays(0)) {
  const board = { ...duplicateBoard(template.board), name };
  const dated = board.items.filter((task) => task.due);
  if (!dated.length) return board;
  const earliest = dated.reduce((min, task) => (task.due < min ? task.due : min), dated[0].due);
  const items = board.items.map((task) => {
    if (!task.due) return task;
    const moved = shiftTask(task, shiftDay(start, dayDiff(earliest, task.due)));
    const repeat = moved.details?.repeat;
    if (!repeat) return moved;
    return { ...moved, details: { ...moved.details, repeat: { ...repeat, anchor: dayParts(moved.due).day } } };
  });
  return { ...board, items };
}

// The notice shown after a commit that applied rules or created repeats.
export function rulesNotice(applied, repeats) {
  const parts = [];
  if (applied) parts.push("Применено правил · " + applied);
  if (repeats) parts.push("Создано повторов · " + repeats);
  return parts.join("  /  ");
}

const STAGE_WORDS = { todo: "К выполнению", doing: "В работе", done: "Готово" };
const LEVEL_WORDS = ["Без приоритета", "Низкий", "Средний", "Высокий"];

// The one-line text of a rule: event, condition, arrow, action and its value.
export function ruleText(rule) {
  let text =
    (RULE_EVENTS[rule.event] ?? rule.event) +
    (rule.condition ? " · " + rule.condition : "") +
    " → " +
    (RULE_ACTIONS[rule.action] ?? rule.action);
  const value = rule.value ?? "";
  if (rule.action === "move" && value) text += " · " + (STAGE_WORDS[value] ?? value);
  else if (rule.action === "priority" && value !== "") text += " · " + (LEVEL_WORDS[Number(value)] ?? value);
  else if (rule.action === "deadline" && value !== "")
    text += " · " + (Number(value) === 0 ? "сегодня" : "через " + Number(value) + " дн.");
  else if (rule.action === "label" && value) text += " · " + value;
  return text;
}

export const RULE_DEFAULT_VALUES = { priority: "3", deadline: "1", move: "done" };

// A rule as saved: trimmed name and condition, a deadline value as its number's text; null
// when it cannot be saved.
export function cleanRule(rule) {
  const name = String(rule.name ?? "").trim();
  let value = String(rule.value ?? "").trim();
  if (rule.action === "deadline") {
    const n = Number(value);
    if (!/^\d+$/.test(value) || n > 3650) return null;
    value = String(n);
  }
  if (!name || (rule.action === "label" && !value)) return null;
  return { ...rule, name, condition: String(rule.condition ?? "").trim(), value };
}

// A template name already used by another template of the same kind, ignoring case.
export function templateClash(templates, kind, name, ownId) {
  const key = String(name).trim().toLowerCase();
  return (
    (templates ?? []).find((t) => t.kind === kind && t.id !== ownId && t.name.trim().toLowerCase() === key) ?? null
  );
}
