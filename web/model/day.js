// My day: the tasks taken into a day, its main tasks, candidate groups, finishing into a
// done lane, the day's agenda and the arrangement of the page's blocks.
import { shiftDay, weekdayOf } from "./dates.js";
import { weekdayDate } from "./dateTexts.js";
import { makeColumn } from "./records.js";
import { insertLane, moveTask, replaceBoard, taskList } from "./board.js";
import { resolveTask, sameTask, taskKey } from "./refs.js";
import { normalizeText, queryWords } from "./search.js";
import { groupMeetings } from "./calendars.js";

export { shiftDay };

const DAY_BLOCKS = [
  { id: "plan", name: "План дня", icon: "list" },
  { id: "important", name: "Главное", icon: "star" },
  { id: "ideas", name: "Предложения", icon: "bulb" },
  { id: "schedule", name: "Расписание", icon: "calendar" },
  { id: "timer", name: "Фокус", icon: "target" },
  { id: "habits", name: "Привычки", icon: "leaf" },
  { id: "counters", name: "Счётчики", icon: "date" },
  { id: "quick", name: "Быстрый ввод", icon: "bolt" },
  { id: "finance", name: "Финансы", icon: "wallet" },
  { id: "review", name: "Итоги дня", icon: "analytics" },
];

export const DEFAULT_LAYOUT = Object.freeze({
  left: Object.freeze(["plan", "important", "ideas"]),
  right: Object.freeze(["schedule", "timer", "habits", "counters", "quick", "finance", "review"]),
});

export const layoutOf = (personal) => personal.layout ?? DEFAULT_LAYOUT;

const has = (list, ref) => list.some((r) => sameTask(r, ref));

// A day map with the day's list replaced; an empty list removes the key.
function withDay(map, day, list) {
  const { [day]: _, ...rest } = map ?? {};
  return list.length ? { ...rest, [day]: list } : rest;
}

export function setPlanned(personal, day, ref, on) {
  const list = personal.days[day] ?? [];
  if (has(list, ref) === on) return personal;
  if (on) return { ...personal, days: withDay(personal.days, day, [...list, ref]) };
  const next = {
    ...personal,
    days: withDay(
      personal.days,
      day,
      list.filter((r) => !sameTask(r, ref)),
    ),
  };
  const important = personal.important?.[day];
  if (important && has(important, ref))
    next.important = withDay(
      personal.important,
      day,
      important.filter((r) => !sameTask(r, ref)),
    );
  return next;
}

export function toggleImportant(personal, day, ref) {
  const list = personal.important?.[day] ?? [];
  if (has(list, ref)) {
    return setPlanned(
      {
        ...personal,
        important: withDay(
          personal.important,
          day,
          list.filter((r) => !sameTask(r, ref)),
        ),
      },
      day,
      ref,
      true,
    );
  }
  if (list.length >= 3) return personal;
  return setPlanned({ ...personal, important: withDay(personal.important, day, [...list, ref]) }, day, ref, true);
}

function moved(list, index, step) {
  const to = index + step;
  if (index < 0 || to < 0 || to >= list.length) return null;
  const next = [...list];
  [next[index], next[to]] = [next[to], next[index]];
  return next;
}

export function moveInDay(personal, day, ref, step) {
  const important = personal.important?.[day] ?? [];
  const at = important.findIndex((r) => sameTask(r, ref));
  if (at >= 0) {
    const next = moved(important, at, step);
    return next ? { ...personal, important: withDay(personal.important, day, next) } : personal;
  }
  const list = personal.days[day] ?? [];
  const main = list.filter((r) => has(important, r));
  const others = list.filter((r) => !has(important, r));
  const next = moved(
    others,
    others.findIndex((r) => sameTask(r, ref)),
    step,
  );
  return next ? { ...personal, days: withDay(personal.days, day, [...main, ...next]) } : personal;
}

export function moveToTomorrow(personal, day, ref) {
  if (!has(personal.days[day] ?? [], ref)) return personal;
  const removed = setPlanned(personal, day, ref, false);
  return setPlanned(removed, shiftDay(day, 1), ref, true);
}

export function allTasksByKey(workspace) {
  const byKey = new Map();
  for (const row of taskList(workspace, true, null, 0)) {
    byKey.set(taskKey({ board: workspace.boards[row.board].id, task: row.task.id }), row);
  }
  return byKey;
}

export function dayModel(workspace, day, byId = allTasksByKey(workspace)) {
  const { personal } = workspace;
  const planned = personal.days[day] ?? [];
  const main = personal.important?.[day] ?? [];
  const plannedKeys = new Set(planned.map(taskKey));
  const yesterday = new Set((personal.days[shiftDay(day, -1)] ?? []).map(taskKey));
  const groups = { late: [], due: [], yesterday: [], other: [] };
  const timed = [];
  for (const [key, row] of byId) {
    const { task } = row;
    if (task.due === day && task.details?.time) timed.push(row);
    if (row.finished || plannedKeys.has(key)) continue;
    if (yesterday.has(key)) groups.yesterday.push(row);
    else if (task.due === day) groups.due.push(row);
    else if (task.due && task.due < day) groups.late.push(row);
    else groups.other.push(row);
  }
  const done = [];
  const remaining = [];
  for (const ref of planned) {
    const row = byId.get(taskKey(ref));
    if (row) (row.finished ? done : remaining).push(row);
  }
  return { main, rest: planned.filter((r) => !has(main, r)), byId, groups, timed, done, remaining };
}

export function doneLanes(workspace, ref) {
  const board = workspace.boards.find((b) => b.id === ref.board);
  if (!board || board.bin) return [];
  return board.cols.flatMap((lane, index) => (!lane.bin && lane.stage === "done" ? [{ name: lane.name, index }] : []));
}

export function finishFromDay(workspace, ref, choice) {
  const resolved = resolveTask(workspace, ref);
  if (!resolved || resolved.finished) return workspace;
  const board = workspace.boards[resolved.board];
  const lanes = doneLanes(workspace, ref);
  let next = board;
  if (choice === "create") {
    if (lanes.length) return workspace;
    const withLane = insertLane(board, makeColumn("Готово", "done"), board.cols.length);
    next = moveTask(withLane, resolved.task.id, withLane.cols.length - 1, null);
  } else if (lanes.some((lane) => lane.index === choice)) {
    next = moveTask(board, resolved.task.id, choice, null);
  } else {
    return workspace;
  }
  return replaceBoard(workspace, resolved.board, next);
}

export function daySchedule(workspace, day, timed, events = []) {
  const items = events.map(({ meeting, feed }) => ({
    time: meeting.time,
    title: meeting.title,
    source: feed?.name ?? "",
    color: feed?.color ?? "",
    event: meeting,
  }));
  for (const row of timed) {
    items.push({
      time: row.task.details?.time ?? "",
      title: (row.finished ? "✓ " : "") + row.task.name,
      source: workspace.boards[row.board].name,
      // A board without its own colour is drawn in the accent, as in the sidebar.
      color: workspace.boards[row.board].color || "var(--key)",
      task: row,
    });
  }
  return items.sort((a, b) => (a.time < b.time ? -1 : a.time > b.time ? 1 : 0));
}

// The calendar events of the day for the agenda: the meetings the feeds group onto that day.
export function dayEvents(rows, day) {
  return (groupMeetings(rows, day.slice(0, 7)).get(day) ?? []).map(({ feed, ...meeting }) => ({ meeting, feed }));
}

export function moveBlock(layout, block, side, position) {
  const oldSide = layout.left.includes(block) ? "left" : layout.right.includes(block) ? "right" : null;
  const oldIndex = oldSide ? layout[oldSide].indexOf(block) : -1;
  const next = { left: layout.left.filter((b) => b !== block), right: layout.right.filter((b) => b !== block) };
  if (side) {
    let at = position ?? next[side].length;
    if (side === oldSide && position !== undefined && position > oldIndex) at -= 1;
    at = Math.max(0, Math.min(at, next[side].length));
    next[side].splice(at, 0, block);
  }
  const same = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);
  return same(next.left, layout.left) && same(next.right, layout.right) ? layout : next;
}

// --- The page's own rules ---

export const blockOf = (id) => DAY_BLOCKS.find((b) => b.id === id);

// Blocks in neither column, in the order of the block table.
export const hiddenBlocks = (layout) =>
  DAY_BLOCKS.filter((b) => !layout.left.includes(b.id) && !layout.right.includes(b.id)).map((b) => b.id);

// A hidden block comes back at the end of the column it has by default.
export function restoreBlock(layout, block) {
  return moveBlock(layout, block, DEFAULT_LAYOUT.left.includes(block) ? "left" : "right");
}

// The layout editor's arrow keys on a block's handle; null for any other key.
export function blockKeyMove(layout, block, key) {
  const side = layout.left.includes(block) ? "left" : layout.right.includes(block) ? "right" : null;
  if (!side) return null;
  const index = layout[side].indexOf(block);
  if (key === "ArrowUp") return index > 0 ? moveBlock(layout, block, side, index - 1) : layout;
  if (key === "ArrowDown") return moveBlock(layout, block, side, index + 2);
  if (key === "ArrowLeft") return side === "left" ? layout : moveBlock(layout, block, "left", index);
  if (key === "ArrowRight") return side === "right" ? layout : moveBlock(layout, block, "right", index);
  return null;
}

// The drop position in a column: the first block whose vertical middle lies below the pointer.
export function dropIndex(middles, y) {
  const at = middles.findIndex((middle) => middle > y);
  return at < 0 ? middles.length : at;
}

export function setDayLayout(personal, layout) {
  return personal.layout === layout
    ? personal
    : { ...personal, layout: { left: [...layout.left], right: [...layout.right] } };
}

// A plan entry dragged within its own list moves by the index difference, one step at a time.
export function moveInDayBy(personal, day, ref, delta) {
  let next = personal;
  const step = Math.sign(delta);
  for (let i = 0; i < Math.abs(delta); i += 1) next = moveInDay(next, day, ref, step);
  return next;
}

export function dayProgress(model) {
  const total = model.done.length + model.remaining.length;
  return { done: model.done.length, total, percent: total ? Math.floor((model.done.length * 100) / total) : 0 };
}

export function dayHeading(progress, isToday) {
  if (progress.total)
    return `${progress.percent === 100 ? "План выполнен" : "Выполнено"} ${progress.done} из ${progress.total}`;
  return isToday ? "Что сделаем сегодня?" : "Что запланируем?";
}

// Weekday, day and month in full; the year only when it is not this year.
export const dayTitle = (day, today) => weekdayDate(day, today);

// Monday to Sunday of the day's week.
export function weekDays(day) {
  const monday = shiftDay(day, -weekdayOf(day));
  return Array.from({ length: 7 }, (_, i) => shiftDay(monday, i));
}

const GROUP_TITLES = {
  late: ["Просрочено", "Просрочено"],
  due: ["Срок сегодня", "Срок в этот день"],
  yesterday: ["Осталось со вчера", "С прошлого дня"],
  other: ["Другие задачи", "Другие задачи"],
};

// The suggestion groups that have tasks, with their titles and the rows shown at first.
export function ideaGroups(groups, isToday) {
  return ["late", "due", "yesterday", "other"]
    .filter((key) => groups[key].length)
    .map((key) => {
      const limit = key === "other" ? 3 : 5;
      return {
        key,
        title: `${GROUP_TITLES[key][isToday ? 0 : 1]} · ${groups[key].length}`,
        rows: groups[key].slice(0, limit),
        more: groups[key].length > limit,
      };
    });
}

// The tasks the picker offers: unfinished, not yet planned (main mode: not yet main, the
// planned ones first), matching every word of the query in the name, board or labels.
export function pickerRows(workspace, byId, day, main, query) {
  const { personal } = workspace;
  const planned = new Set((personal.days[day] ?? []).map(taskKey));
  const important = new Set((personal.important?.[day] ?? []).map(taskKey));
  const words = queryWords(query);
  const rows = [];
  for (const [key, row] of byId) {
    if (row.finished || (main ? important.has(key) : planned.has(key))) continue;
    if (words.length) {
      const board = workspace.boards[row.board];
      const labels = (row.task.details?.labels ?? []).map((l) => l.name).join(" ");
      const text = normalizeText(`${row.task.name} ${board.name} ${board.cols[row.task.col]?.name ?? ""} ${labels}`);
      if (!words.every((w) => text.includes(w))) continue;
    }
    rows.push({ key, row, planned: planned.has(key) });
  }
  if (main) rows.sort((a, b) => Number(b.planned) - Number(a.planned));
  return rows;
}
