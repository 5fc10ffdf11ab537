// Captures from the quick input window and from screenshots, and the processing of inbox entries
// into tasks and notes: what lands where, and why a capture is refused.
import { newId } from "./ids.js";
import { addDays, addMonths, dayParts, isFutureMinute, isMinute } from "./dates.js";
import { makeTask, taskDetails, withTaskDetails } from "./records.js";
import { lookOf } from "./look.js";
import { financeOf } from "./finance.js";
import { quickAmount, syncPlanReminders } from "./financeRules.js";
import { applyRulesAndRepeats } from "./rules.js";
import { recordHistory } from "./history.js";
import { sameTask } from "./refs.js";
import { entryReminders, entryTitle, stripImageLinks } from "./entries.js";

export const CAPTURE_ERRORS = {
  finance: "Укажите сумму со знаком и выберите счёт. Вложения доступны во «Входящих».",
  account: "Счёт больше не доступен.",
  currency: "Счёт изменился. Откройте быстрый ввод заново.",
  empty: "Добавьте текст или вложение.",
  future: "Выберите будущее время.",
  lane: "Выберите доступную доску и колонку.",
  past: "Время уже прошло. Измените напоминание или снимите его.",
  rules: "Правила доски меняют срок или напоминание. Выберите другую доску.",
  choice: "Выберите, что сделать с напоминанием.",
  transfer: "Перенести можно только одно разовое напоминание.",
  note: "Заметка больше недоступна.",
  shot: "Пустой снимок.",
  shotNote: "Заметка уже недоступна.",
  shotTask: "Задача уже недоступна.",
  fragment: "Выделите фрагмент заметки.",
};

export const PROCESS_KINDS = {
  task: "Создать задачу",
  note: "Сохранить в заметках",
  archive: "В архив",
  delete: "Удалить",
  restore: "Вернуть во входящие",
};

const fail = (key) => {
  throw new Error(CAPTURE_ERRORS[key]);
};

export const NO_TARGET = Object.freeze({ board: "", col: -1, column: "" });

const openLanes = (board) =>
  board.cols.map((col, index) => ({ col, index })).filter(({ col }) => !col.bin && col.stage !== "done");

// The boards a capture can go to: unbinned, with at least one unbinned lane that is not done.
function captureBoards(workspace) {
  return workspace.boards
    .filter((b) => !b.bin)
    .map((b) => ({
      id: b.id,
      name: b.name,
      cols: openLanes(b).map(({ col, index }) => ({ index, name: col.name, stage: col.stage })),
    }))
    .filter((b) => b.cols.length);
}

const currentId = (workspace) => workspace.boards[workspace.current]?.id ?? "";

export function quickChoices(workspace) {
  const finance = financeOf(workspace.personal);
  return {
    boards: captureBoards(workspace),
    finance: {
      main: finance.main,
      accounts: finance.accounts.map((a) => ({ id: a.id, name: a.name, currency: a.currency })),
      categories: finance.categories,
      hidden: !!finance.hidden,
    },
    current: currentId(workspace),
    look: lookOf(workspace.design),
  };
}

// A name as a drop-down's option: the toolkit draws the open list as wide as its longest option,
// past the window's edge, so a long name is cut with "…".
export const OPTION_LENGTH = 60;
export function optionName(name) {
  const chars = [...String(name ?? "")];
  return chars.length > OPTION_LENGTH
    ? chars
        .slice(0, OPTION_LENGTH - 1)
        .join("")
        .trimEnd() + "…"
    : chars.join("");
}

export function defaultTarget(choices, boardId = choices?.current, laneIndex) {
  const boards = choices?.boards ?? [];
  const board = boards.find((b) => b.id === boardId) ?? boards[0];
  if (!board) return { ...NO_TARGET };
  const lane =
    (laneIndex === undefined || laneIndex === null || laneIndex < 0
      ? board.cols.find((c) => c.stage === "todo")
      : board.cols.find((c) => c.index === laneIndex)) ?? board.cols[0];
  return { board: board.id, col: lane.index, column: lane.name };
}

// Where a screenshot can go: the capture boards, every live note and every live task.
export function shotChoices(workspace) {
  const tasks = [];
  for (const board of workspace.boards) {
    if (board.bin) continue;
    for (const task of board.items) {
      const lane = board.cols[task.col];
      if (task.bin || !lane || lane.bin) continue;
      tasks.push({ board: board.id, id: task.id, name: board.name + " · " + task.name });
    }
  }
  return {
    boards: captureBoards(workspace),
    current: currentId(workspace),
    notes: (workspace.personal.notes ?? [])
      .filter((n) => !n.deleted)
      .map((n) => ({ id: n.id, name: entryTitle(n).slice(0, 120) })),
    tasks,
  };
}

const minuteOf = (day, time) => day + "T" + time;

export function entryToTask(workspace, entry, target, taskId, minute, now = Date.now()) {
  const index = workspace.boards.findIndex((b) => b.id === target?.board);
  const board = workspace.boards[index];
  const lane = board?.cols[target?.col];
  if (!board || board.bin || !lane || lane.bin || lane.stage === "done" || lane.name !== target.column) fail("lane");
  const text = String(entry.text ?? "");
  const rest = text.includes("\n") ? text.slice(text.indexOf("\n") + 1) : "";
  let task = {
    ...makeTask(entryTitle(entry), target.col, "", 2, null, stripImageLinks(rest), "", [], 0, now),
    id: taskId,
  };
  const files = entry.files ?? [];
  if (files.length) task = withTaskDetails(task, { ...taskDetails(task), files });
  if (minute) {
    if (!isMinute(minute) || !isFutureMinute(minute, now)) fail("past");
    task = withTaskDetails(
      { ...task, due: minute.slice(0, 10) },
      { ...taskDetails(task), time: minute.slice(11), reminder: { minutes: 0, at: minute } },
    );
  }
  const placed = {
    ...workspace,
    boards: workspace.boards.map((b, i) => (i === index ? { ...b, items: [...b.items, task] } : b)),
  };
  const ruled = applyRulesAndRepeats(workspace, placed, addDays(0, now)).workspace;
  if (minute) {
    const after = ruled.boards[index].items.find((t) => t.id === taskId);
    const at = after?.details?.reminder?.at;
    const due = after && after.due ? minuteOf(after.due, after.details?.time ?? "") : "";
    if (!after || at !== minute || due !== minute || ruled.boards[index].cols[after.col]?.stage === "done")
      fail("rules");
  }
  return recordHistory(workspace, ruled, now);
}

// Any entry or task that already carries the id: a repeated message is applied once.
function idTaken(workspace, id) {
  const p = workspace.personal;
  if ([p.inbox, p.notes, p.archive].some((list) => (list ?? []).some((e) => e.id === id))) return true;
  return workspace.boards.some((b) => b.items.some((t) => t.id === id));
}

function applyFinance(workspace, message, now) {
  const parsed = quickAmount(message.text);
  const payment = message.payment;
  if (!parsed || !payment || (message.files ?? []).length) fail("finance");
  const finance = financeOf(workspace.personal);
  const account = finance.accounts.find((a) => a.id === payment.account);
  if (!account) fail("account");
  if (account.currency !== payment.currency) fail("currency");
  const today = addDays(0, now);
  const entry = {
    id: message.id,
    kind: parsed.kind,
    day: today,
    account: account.id,
    amount: parsed.amount,
    note: parsed.note,
    category: payment.category ?? "",
    to: "",
    received: 0,
    plan: "",
    cycle: "",
  };
  let plans = finance.plans;
  if (parsed.monthly) {
    const plan = {
      id: "sub-" + message.id,
      kind: "bill",
      name: parsed.note,
      account: account.id,
      amount: parsed.amount,
      category: entry.category,
      due: addMonths(today, 1),
      frequency: "month",
      anchor: dayParts(today).day,
      remind: 1,
      auto: false,
      paused: false,
    };
    plans = [plan, ...plans];
    entry.plan = plan.id;
    entry.cycle = today;
  }
  return syncPlanReminders(workspace, { ...finance, entries: [entry, ...finance.entries], plans }, today);
}

export function applyCapture(workspace, message, now = Date.now()) {
  const finance = workspace.personal.finance;
  if ((finance?.entries ?? []).some((e) => e.id === message.id)) return workspace;
  if (message.mode === "finance") return applyFinance(workspace, message, now);
  if (idTaken(workspace, message.id)) return workspace;
  const files = message.files ?? [];
  const text = String(message.text ?? "").trim();
  if (!text && !files.length) fail("empty");
  const entry = { id: message.id, text: text || files[0].name, files, links: [], created: now, updated: now };
  if (message.mode === "task") return entryToTask(workspace, entry, message.target, message.id, "", now);
  if (message.mode === "remind" && !(isMinute(message.at) && isFutureMinute(message.at, now))) fail("future");
  const bucket = message.mode === "note" ? "notes" : "inbox";
  const personal = { ...workspace.personal, [bucket]: [entry, ...(workspace.personal[bucket] ?? [])] };
  const next = { ...workspace, personal };
  if (message.mode !== "remind") return next;
  return { ...next, reminders: [...workspace.reminders, { id: message.id, at: message.at, name: entryTitle(entry) }] };
}

// The copy that goes to the archive: a result keeps its words and lets go of its files.
function archivedCopy(entry, result) {
  if (!result) return entry;
  return { ...entry, ...result, text: entry.text || entryTitle(entry), files: [] };
}

function mergeInto(note, entry, now) {
  const text = [note.text ?? "", entry.text ?? ""].filter((part) => String(part).trim()).join("\n\n");
  const links = [...(note.links ?? [])];
  for (const link of entry.links ?? []) if (!links.some((l) => sameTask(l, link))) links.push(link);
  return { ...note, text, files: [...(note.files ?? []), ...(entry.files ?? [])], links, updated: now };
}

export function processEntry(workspace, entryId, action, choice = "", now = Date.now()) {
  const personal = workspace.personal;
  const entry = (personal.inbox ?? []).find((e) => e.id === entryId);
  if (!entry) return workspace;
  const own = entryReminders(workspace.reminders, entryId);
  if (own.length && !choice) fail("choice");
  if (choice === "transfer" && (own.length !== 1 || own[0].repeat || action.kind !== "task")) fail("transfer");
  const mine = new Set(own.map((r) => r.id));
  const base = own.length ? { ...workspace, reminders: workspace.reminders.filter((r) => !mine.has(r.id)) } : workspace;
  let next = base;
  let result = null;
  if (action.kind === "task") {
    const taskId = newId();
    next = entryToTask(base, entry, action.target, taskId, choice === "transfer" ? own[0].at : "", now);
    result = { result_task: { board: action.target.board, task: taskId } };
  } else if (action.kind === "note") {
    const notes = next.personal.notes ?? [];
    let note;
    if (action.note) {
      const old = notes.find((n) => n.id === action.note);
      if (!old || old.deleted) fail("note");
      note = mergeInto(old, entry, now);
    } else {
      const { result_task: _t, result_note: _n, ...fields } = entry;
      note = { ...fields, id: newId(), updated: now };
    }
    next = { ...next, personal: { ...next.personal, notes: [note, ...notes.filter((n) => n.id !== note.id)] } };
    result = { result_note: note.id };
  }
  const p = next.personal;
  const inbox = (p.inbox ?? []).filter((e) => e.id !== entryId);
  const archive = action.kind === "delete" ? (p.archive ?? []) : [archivedCopy(entry, result), ...(p.archive ?? [])];
  return { ...next, personal: { ...p, inbox, archive } };
}

// An archived entry back to the inbox, or gone; one with a result can only be deleted.
export function restoreEntry(workspace, entryId, remove = false) {
  const p = workspace.personal;
  const entry = (p.archive ?? []).find((e) => e.id === entryId);
  if (!entry) return workspace;
  const archive = p.archive.filter((e) => e.id !== entryId);
  const hasResult = !!(entry.result_task || entry.result_note);
  if (remove) return { ...workspace, personal: { ...p, archive } };
  if (hasResult) return workspace;
  return { ...workspace, personal: { ...p, archive, inbox: [entry, ...(p.inbox ?? [])] } };
}

export function applyShot(workspace, message, now = Date.now()) {
  if (!message.existing) return applyCapture(workspace, message, now);
  const file = message.files?.[0];
  if (!file) fail("shot");
  if (message.mode === "note") {
    const notes = workspace.personal.notes ?? [];
    const note = notes.find((n) => n.id === message.existing && !n.deleted);
    if (!note) fail("shotNote");
    if ((note.files ?? []).some((f) => f.id === file.id)) return workspace;
    const next = { ...note, files: [...(note.files ?? []), file], updated: now };
    return { ...workspace, personal: { ...workspace.personal, notes: notes.map((n) => (n === note ? next : n)) } };
  }
  if (message.mode !== "task") fail("shotTask");
  const index = workspace.boards.findIndex((b) => b.id === message.board && !b.bin);
  const board = workspace.boards[index];
  const task = board?.items.find((t) => t.id === message.existing);
  const lane = task && board.cols[task.col];
  if (!task || task.bin || !lane || lane.bin) fail("shotTask");
  const details = taskDetails(task);
  if (details.files.some((f) => f.id === file.id)) return workspace;
  const changed = withTaskDetails(task, { ...details, files: [...details.files, file] });
  const items = board.items.map((t) => (t === task ? changed : t));
  return { ...workspace, boards: workspace.boards.map((b, i) => (i === index ? { ...b, items } : b)) };
}

// A task made of a selected fragment of a note, linked back from the note.
export function taskFromFragment(workspace, noteId, fragment, target, now = Date.now()) {
  const notes = workspace.personal.notes ?? [];
  const note = notes.find((n) => n.id === noteId);
  const text = String(fragment ?? "").trim();
  if (!note || note.deleted || !text) fail("fragment");
  const taskId = newId();
  const { title: _t, ...fields } = note;
  const made = entryToTask(workspace, { ...fields, text, files: [] }, target, taskId, "", now);
  const link = { board: target.board, task: taskId };
  const linked = { ...note, links: [...(note.links ?? []), link] };
  return {
    ...made,
    personal: { ...made.personal, notes: made.personal.notes.map((n) => (n.id === noteId ? linked : n)) },
  };
}
