// The task editor's private copy of a task: how it starts, how it changes, what a save checks
// and what a save hands on.
import { dayParts } from "./dates.js";
import { taskReminder } from "./due.js";
import { boardLabels, makeTask, taskDetails } from "./records.js";

// The starting copy: the task, else the seed, else a new task from the lane and the filter.
export function startingTask({ task, seed, col, day, filter, board }) {
  if (task) return task;
  if (seed) return seed;
  const made = {
    ...makeTask("", col ?? 0, filter?.tag ?? "", filter?.level ? Number(filter.level) : 2),
    due: day ?? "",
  };
  if (!made.tag) return made;
  const known = boardLabels(board).find((label) => label.name === made.tag);
  return { ...made, details: { ...taskDetails(made), labels: [{ name: made.tag, color: known?.color ?? "" }] } };
}

export function startingDetails(task) {
  const details = taskDetails(task);
  const lists = details.lists.length ? details.lists : [{ name: "Чек-лист", steps: [] }];
  return { ...details, lists };
}

// Equal records by content: same keys (a key holding undefined counts as absent) with equal
// values, arrays item by item.
export function sameContent(a, b) {
  if (a === b) return true;
  if (!a || !b || typeof a !== "object" || typeof b !== "object" || Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a)) return a.length === b.length && a.every((item, i) => sameContent(item, b[i]));
  const keys = (o) => Object.keys(o).filter((key) => o[key] !== undefined);
  const mine = keys(a);
  return mine.length === keys(b).length && mine.every((key) => b[key] !== undefined && sameContent(a[key], b[key]));
}

// The editor's state from its inputs.
export function initialDraft({ task, details, defaultReminder = -1, isNew, planned }) {
  const offset = task.details?.reminder ? task.details.reminder.minutes : !task.due || isNew ? defaultReminder : -1;
  return {
    task,
    details,
    offset,
    moment: task.details?.reminder?.minutes === -2 ? task.details.reminder.at : "",
    sectionOpen: offset !== -1 || !!details.repeat,
    plan: !!planned,
    comment: { text: "", editing: -1 },
    label: null,
  };
}

// The task's own fields, its details or its reminder differ from the start.
export function draftChanged(state, start) {
  return (
    !sameContent(state.task, start.task) || !sameContent(state.details, start.details) || state.offset !== start.offset
  );
}

export const draftReminder = (state) => taskReminder(state.task.due, state.details.time, state.offset, state.moment);

// A comment written in the editor: a new one, or the edit of the one at `editing`.
export function withComment(comments, { text, editing }, now) {
  const clean = text.trim();
  if (!clean) return comments;
  return editing >= 0
    ? comments.map((c, i) => (i === editing ? { ...c, text: clean, edited: now } : c))
    : [...comments, { text: clean, at: now }];
}

const NO_COMMENT = { text: "", editing: -1 };

function withDue(state, day) {
  const { task, details } = state;
  if (!day) {
    const { repeat: _, ...rest } = details;
    return { ...state, task: { ...task, due: "" }, details: { ...rest, time: "" }, sectionOpen: state.offset !== -1 };
  }
  const next = { ...state, task: { ...task, due: day } };
  return details.repeat
    ? { ...next, details: { ...details, repeat: { ...details.repeat, anchor: dayParts(day).day } } }
    : next;
}

function withRepeat(state, unit) {
  const { details } = state;
  if (!unit) {
    const { repeat: _, ...rest } = details;
    return { ...state, details: rest };
  }
  const anchor = state.task.due ? dayParts(state.task.due).day : 1;
  return {
    ...state,
    details: { ...details, repeat: { mode: "done", until: "", anchor, ...details.repeat, unit, step: 1 } },
  };
}

export function draftReducer(state, action) {
  switch (action.type) {
    case "task":
      return { ...state, task: { ...state.task, ...action.fields } };
    case "details":
      return {
        ...state,
        details:
          typeof action.fields === "function" ? action.fields(state.details) : { ...state.details, ...action.fields },
      };
    case "due":
      return withDue(state, action.day);
    case "repeat":
      return withRepeat(state, action.unit);
    case "offset": {
      const fill = action.value === -2 && !state.moment;
      const moment = fill
        ? (draftReminder(state)?.at ?? `${state.task.due}T${state.details.time || "09:00"}`)
        : state.moment;
      return { ...state, offset: action.value, moment };
    }
    case "moment":
      return { ...state, moment: action.value };
    case "section":
      return { ...state, sectionOpen: action.open };
    case "plan":
      return { ...state, plan: action.on };
    case "comment":
      return { ...state, comment: { ...state.comment, ...action.fields } };
    case "clearComment":
      return { ...state, comment: NO_COMMENT };
    case "applyComment":
      if (!state.comment.text.trim()) return state;
      return {
        ...state,
        details: { ...state.details, comments: withComment(state.details.comments, state.comment, action.now) },
        comment: NO_COMMENT,
      };
    case "removeComment": {
      const index = state.details.comments.indexOf(action.comment);
      const details = { ...state.details, comments: state.details.comments.filter((c) => c !== action.comment) };
      return { ...state, details, comment: state.comment.editing === index ? NO_COMMENT : state.comment };
    }
    case "label":
      return { ...state, label: action.label };
    case "applyLabel": {
      const { labels } = state.details;
      const made = { name: state.label.name.trim(), color: state.label.color };
      const next =
        state.label.index < 0 ? [...labels, made] : labels.map((l, i) => (i === state.label.index ? made : l));
      return { ...state, details: { ...state.details, labels: next }, label: null };
    }
    case "addFiles": {
      const files = [...state.details.files, ...action.files];
      const next = { ...state, details: { ...state.details, files } };
      return action.cover ? { ...next, task: { ...next.task, art: "file:" + action.cover } } : next;
    }
    case "removeFile": {
      const details = { ...state.details, files: state.details.files.filter((f) => f.id !== action.id) };
      const art = state.task.art === "file:" + action.id ? "" : state.task.art;
      return { ...state, details, task: { ...state.task, art } };
    }
    default:
      return state;
  }
}

// The label being edited cannot be applied: a message, or "".
export function labelProblem(labels, label) {
  const name = label.name.trim();
  if (!name) return "Введите название метки";
  if (labels.some((l, i) => i !== label.index && l.name.toLowerCase() === name.toLowerCase()))
    return "Такая метка уже выбрана";
  return "";
}

// The first check a save fails: {field, message}, or null. `field` names what to show the user:
// "name", "repeat", "reminder" or "label".
export function saveProblem({ draft, details, offset, moment, board, binning, isNew, originalLane, labelEditing }) {
  const repeat = details.repeat;
  const fail = (field, message) => ({ field, message });
  if (repeat) {
    if (!Number.isInteger(repeat.step) || repeat.step < 1 || repeat.step > 365)
      return fail("repeat", "Выберите интервал от 1 до 365.");
    if (!binning) {
      if (repeat.until && draft.due && repeat.until < draft.due)
        return fail("repeat", "Дата окончания повторов раньше срока задачи.");
      if (!board.cols.some((l) => !l.bin && l.stage !== "done")) {
        return fail("repeat", "Для повторов нужна открытая колонка со статусом «К выполнению» или «В работе».");
      }
      const chosen = board.cols[draft.col];
      if (repeat.mode === "done" && chosen?.stage === "done" && (isNew || board.cols[originalLane]?.stage === "done")) {
        return fail("repeat", "Чтобы повторять после завершения, сначала выберите незавершённый статус.");
      }
    }
  }
  if (offset === -2 && !moment && draft.due) return fail("reminder", "Укажите дату и время напоминания.");
  if (labelEditing) return fail("label", "Сначала примените изменения метки или отмените их.");
  if (!draft.name.trim()) return fail("name", "Введите название задачи");
  return null;
}

// The cleaned lists of a save: trimmed names ("Чек-лист" when blank), blank steps dropped.
function cleanLists(lists) {
  return lists.map((list) => ({
    ...list,
    name: list.name.trim() || "Чек-лист",
    steps: list.steps.filter((s) => s.text.trim()).map((s) => ({ ...s, text: s.text.trim() })),
  }));
}

// The task a save hands on: trimmed texts, cleaned lists, the comment being written, the
// reminder, the first label as the tag, and the bin when it is binned.
export function savedTask(state, now, bin) {
  const reminder = draftReminder(state);
  const { reminder: _old, ...rest } = state.details;
  const comments = withComment(state.details.comments, state.comment, now);
  const details = { ...rest, lists: cleanLists(state.details.lists), comments, ...(reminder ? { reminder } : {}) };
  const task = state.task;
  return {
    ...task,
    name: task.name.trim(),
    desc: task.desc.trim(),
    tag: details.labels[0]?.name ?? "",
    steps: [],
    details,
    ...(bin ? { bin } : {}),
  };
}

export function moveItem(items, i, delta) {
  const next = [...items];
  const [item] = next.splice(i, 1);
  next.splice(i + delta, 0, item);
  return next;
}
