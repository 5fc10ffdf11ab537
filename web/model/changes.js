// The named workspace changes the views hand to the commit path. Each returns a new workspace
// (or board), or the one it was given when nothing changes.
import { replaceBoard, updateLane } from "./board.js";
import { setPlanned } from "./day.js";
import { markReview, startTimer } from "./focus.js";
import { isLightTheme } from "./look.js";
import { normalizeLook } from "./kest.js";

// The current board is part of the workspace; switching to a missing board changes nothing.
export function setCurrent(workspace, index) {
  if (workspace.current === index || !workspace.boards[index]) return workspace;
  return { ...workspace, current: index };
}

// Appends a board and makes it the current one.
export function addBoard(workspace, board) {
  return { ...workspace, boards: [...workspace.boards, board], current: workspace.boards.length };
}

export function setDesign(workspace, fields) {
  return { ...workspace, design: { ...workspace.design, ...fields } };
}

export function setPersonal(workspace, personal) {
  return personal === workspace.personal ? workspace : { ...workspace, personal };
}

// The end of the first meeting with the mascot: its chosen look, or null when put off, and the
// welcome never shown again.
export function finishWelcome(workspace, look) {
  return setDesign(setPersonal(workspace, { ...workspace.personal, kest: look ? normalizeLook(look) : null }), {
    intro: "done",
  });
}

// Board fields (name, symbol, colour, favourite, bin) of the board at `index`.
export function setBoardFields(workspace, index, fields) {
  const board = workspace.boards[index];
  if (!board) return workspace;
  return replaceBoard(workspace, index, { ...board, ...fields });
}

export function toggleFavourite(workspace, index) {
  const board = workspace.boards[index];
  return board ? setBoardFields(workspace, index, { fav: !board.fav }) : workspace;
}

// Takes a board out of the archive or the trash and opens it.
export function restoreBoard(workspace, index) {
  const board = workspace.boards[index];
  if (!board) return workspace;
  const { bin: _, ...rest } = board;
  return { ...workspace, boards: workspace.boards.map((b, i) => (i === index ? rest : b)), current: index };
}

// A lane back from the bin comes back unfolded.
export function restoreLane(board, index) {
  const lane = board.cols[index];
  if (!lane) return board;
  const { bin: _, ...rest } = lane;
  return { ...board, cols: board.cols.map((l, i) => (i === index ? { ...rest, collapsed: false } : l)) };
}

// A task back from the bin, with its lane unfolded so it is seen.
export function restoreTask(board, taskId) {
  const task = board.items.find((t) => t.id === taskId);
  if (!task) return board;
  const { bin: _, ...rest } = task;
  return updateLane({ ...board, items: board.items.map((t) => (t === task ? rest : t)) }, task.col, {
    collapsed: false,
  });
}

// `bin` is "archive", "trash", or empty to take the task out of the bin.
export function binTask(board, taskId, bin) {
  if (!board.items.some((t) => t.id === taskId)) return board;
  return {
    ...board,
    items: board.items.map((t) => {
      if (t.id !== taskId) return t;
      if (bin) return { ...t, bin };
      const { bin: _, ...rest } = t;
      return rest;
    }),
  };
}

export function saveReminder(workspace, reminder) {
  const reminders = workspace.reminders ?? [];
  const list = reminders.some((r) => r.id === reminder.id)
    ? reminders.map((r) => (r.id === reminder.id ? reminder : r))
    : [...reminders, reminder];
  return { ...workspace, reminders: list };
}

export function removeReminder(workspace, id) {
  const reminders = workspace.reminders ?? [];
  if (!reminders.some((r) => r.id === id)) return workspace;
  return { ...workspace, reminders: reminders.filter((r) => r.id !== id) };
}

export function planTask(workspace, day, ref, on) {
  return setPersonal(workspace, setPlanned(workspace.personal, day, ref, on));
}

// Writes an edited or new task into its board. A live task opens its folded lane (so the user
// sees it) and is put on or off the day's plan.
export function saveTask(workspace, boardIndex, task, { isNew = false, planDay, plan = false } = {}) {
  const board = workspace.boards[boardIndex];
  if (!board) return workspace;
  const items = isNew ? [...board.items, task] : board.items.map((t) => (t.id === task.id ? task : t));
  let next = { ...board, items };
  if (!task.bin && next.cols[task.col]?.collapsed) next = updateLane(next, task.col, { collapsed: false });
  const saved = replaceBoard(workspace, boardIndex, next);
  if (task.bin || !planDay) return saved;
  return planTask(saved, planDay, { board: board.id, task: task.id }, plan);
}

export function startTaskFocus(workspace, ref, now = Date.now()) {
  return setPersonal(workspace, startTimer(workspace.personal, ref, now));
}

// A focus session left running when the program ended waits for its review.
export function reviewOnStart(workspace, now = Date.now()) {
  return setPersonal(workspace, markReview(workspace.personal, now));
}

export function saveViews(workspace, views) {
  return setDesign(workspace, { views });
}

export function chooseTheme(workspace, theme, key) {
  return setDesign(workspace, { theme, key, light: isLightTheme(theme) });
}

// The workspace the applied form makes.
export function settingsWorkspace(workspace, form, inside) {
  const design = workspace.design;
  const next = {
    ...design,
    ui: {
      grid: form.grid === "off" || form.grid === "lines" ? form.grid : "dots",
      paper: form.paper,
      noteSize: Number(form.noteSize),
      notePreview: form.notePreview,
      reduceMotion: form.reduceMotion,
      weekends: form.weekends,
    },
    defaultReminder: Number(form.defaultReminder),
    alerts: form.alerts,
    notifications: form.alerts.mode !== "inside",
    intro: "done",
    cardWidth: form.cardWidth,
    theme: form.theme,
    key: form.key,
    light: isLightTheme(form.theme),
    compact: form.compact,
    covers: form.covers,
  };
  if (inside) {
    next.shortcut = form.shortcut;
    next.screenshot = { shortcut: form.shotShortcut, delay: Number(form.shotDelay), mode: form.shotMode };
    next.care = form.care;
    next.closeToTray = form.closeToTray;
  }
  const personal = { ...workspace.personal, start: form.start };
  if (inside) personal.kest = form.kest ? normalizeLook(form.kest) : form.kest;
  return { ...workspace, personal, design: next };
}
