// Moving and copying tasks, lanes and boards, and the task list across boards. An operation
// that cannot apply returns its input unchanged, so callers compare identities.
import { newId } from "./ids.js";
import { defaultColumns, makeColumn } from "./records.js";
import { compareTasks, dateContext, matchesFilter, queryWords } from "./search.js";

const sameItems = (a, b) => a.length === b.length && a.every((x, i) => x === b[i]);

export function firstOpenLane(board) {
  for (const stage of ["todo", "doing", "done"]) {
    const index = board.cols.findIndex((lane) => !lane.bin && lane.stage === stage);
    if (index >= 0) return index;
  }
  return -1;
}

export function moveTask(board, taskId, laneIndex, beforeId) {
  const task = board.items.find((t) => t.id === taskId);
  if (!task || task.bin || beforeId === taskId) return board;
  const own = board.cols[task.col];
  const target = board.cols[laneIndex];
  if (!own || own.bin || !target || target.bin) return board;
  const moved = task.col === laneIndex ? task : { ...task, col: laneIndex };
  const items = board.items.filter((t) => t !== task);
  const at = items.findIndex((t) => t.id === beforeId && t.col === laneIndex);
  if (at >= 0) items.splice(at, 0, moved);
  else items.push(moved);
  return sameItems(items, board.items) ? board : { ...board, items };
}

function firstLiveBoard(boards) {
  return boards.findIndex((b) => !b.bin);
}

export function replaceBoard(workspace, index, board) {
  if (!workspace.boards[index] || workspace.boards[index] === board) return workspace;
  const boards = workspace.boards.map((b, i) => (i === index ? board : b));
  let current = workspace.current;
  if (boards[current]?.bin) {
    const live = firstLiveBoard(boards);
    if (live >= 0) current = live;
  }
  return { ...workspace, boards, current };
}

function renumbered(list, position) {
  if (!list) return list;
  let changed = false;
  const next = list.map((item) => {
    if (!(item.board >= 0) || position[item.board] === undefined || position[item.board] === item.board) return item;
    changed = true;
    return { ...item, board: position[item.board] };
  });
  return changed ? next : list;
}

// `position[old index]` = new index; rules and saved views follow their boards.
function renumberDesign(design, position) {
  const rules = renumbered(design.rules, position);
  const views = renumbered(design.views, position);
  return rules === design.rules && views === design.views ? design : { ...design, rules, views };
}

const inRange = (list, i) => Number.isInteger(i) && i >= 0 && i < list.length;

export function moveBoard(workspace, from, to) {
  const { boards } = workspace;
  if (!inRange(boards, from) || !inRange(boards, to) || from === to) return workspace;
  if (boards[from].bin || boards[to].bin) return workspace;
  const moved = boards[from].fav === boards[to].fav ? boards[from] : { ...boards[from], fav: boards[to].fav };
  const order = boards.map((_, i) => i).filter((i) => i !== from);
  order.splice(to, 0, from);
  const position = [];
  order.forEach((old, i) => {
    position[old] = i;
  });
  return {
    ...workspace,
    boards: order.map((old) => (old === from ? moved : boards[old])),
    current: position[workspace.current] ?? workspace.current,
    design: renumberDesign(workspace.design, position),
  };
}

export function updateLane(board, index, fields) {
  const lane = board.cols[index];
  if (!lane || Object.entries(fields).every(([key, value]) => lane[key] === value)) return board;
  return { ...board, cols: board.cols.map((l, i) => (i === index ? { ...lane, ...fields } : l)) };
}

export function reorderLanes(board, lanes) {
  if (lanes.length !== board.cols.length || sameItems(lanes, board.cols)) return board;
  const position = board.cols.map((lane) => lanes.indexOf(lane));
  if (position.some((i) => i < 0) || new Set(position).size !== position.length) return board;
  const items = board.items.map((task) =>
    position[task.col] === undefined || position[task.col] === task.col ? task : { ...task, col: position[task.col] },
  );
  return { ...board, cols: lanes, items };
}

export function moveLane(board, from, to) {
  const { cols } = board;
  if (!inRange(cols, from) || !inRange(cols, to) || from === to || cols[from].bin || cols[to].bin) return board;
  const lanes = cols.filter((_, i) => i !== from);
  lanes.splice(to, 0, cols[from]);
  return reorderLanes(board, lanes);
}

// Lanes at or after `position` move one place right, and so do their tasks.
function withLaneAt(board, lane, position, extraItems = []) {
  const cols = [...board.cols];
  cols.splice(position, 0, lane);
  const items = board.items.map((task) => (task.col >= position ? { ...task, col: task.col + 1 } : task));
  return { ...board, cols, items: [...items, ...extraItems] };
}

export function insertLane(board, laneOrName, position) {
  const lane = typeof laneOrName === "string" ? makeColumn(laneOrName) : laneOrName;
  let at = position;
  if (at === undefined || at === null) {
    at = board.cols.findIndex((l) => !l.bin && l.stage === "done");
    if (at < 0) at = board.cols.length;
  }
  at = Math.max(0, Math.min(at, board.cols.length));
  return withLaneAt(board, lane, at);
}

const copyTask = (task, col) => ({ ...structuredClone(task), id: newId(), col });

export function duplicateLane(board, index) {
  const lane = board.cols[index];
  if (!lane || lane.bin) return board;
  const copies = board.items.filter((t) => t.col === index && !t.bin).map((t) => copyTask(t, index + 1));
  return withLaneAt(board, { ...lane, name: lane.name + " · Копия", collapsed: false }, index + 1, copies);
}

export function collapseAll(board, collapsed) {
  if (board.cols.every((lane) => lane.bin || lane.collapsed === collapsed)) return board;
  return {
    ...board,
    cols: board.cols.map((lane) => (lane.bin || lane.collapsed === collapsed ? lane : { ...lane, collapsed })),
  };
}

export function duplicateBoard(board) {
  const { bin, ...rest } = board;
  let count = 0;
  const kept = board.cols.map((lane) => (lane.bin ? -1 : count++));
  const live = board.cols.filter((lane) => !lane.bin);
  if (!live.length) return { ...rest, id: newId(), name: board.name + " · Копия", cols: defaultColumns(), items: [] };
  const items = board.items.filter((t) => !t.bin && kept[t.col] >= 0).map((t) => copyTask(t, kept[t.col]));
  return { ...rest, id: newId(), name: board.name + " · Копия", cols: live, items };
}

export function moveInList(list, index, delta) {
  const to = index + delta;
  if (!inRange(list, index) || !inRange(list, to) || to === index) return list;
  const next = list.filter((_, i) => i !== index);
  next.splice(to, 0, list[index]);
  return next;
}

export function taskList(workspace, allBoards, filter, now, dueOrder = true, remindersOnly = false) {
  const rows = [];
  const words = filter ? queryWords(filter.query) : [];
  const context = filter?.deadline ? dateContext(now) : undefined;
  workspace.boards.forEach((board, index) => {
    if (board.bin || (!allBoards && index !== workspace.current)) return;
    for (const task of board.items) {
      const lane = board.cols[task.col];
      if (task.bin || !lane || lane.bin) continue;
      const finished = lane.stage === "done";
      if (remindersOnly && (finished || !task.due || !task.details?.reminder?.at)) continue;
      if (filter && !matchesFilter(task, filter, finished, now, lane, board.name, words, context)) continue;
      rows.push({ task, board: index, finished });
    }
  });
  if (filter?.sort) {
    rows.sort((a, b) => compareTasks(a.task, b.task, filter.sort, a.finished, b.finished));
  } else if (dueOrder) {
    const text = (a, b) => (a < b ? -1 : a > b ? 1 : 0);
    rows.sort(
      (a, b) =>
        text(a.task.due, b.task.due) ||
        Number(a.finished) - Number(b.finished) ||
        text(a.task.details?.time || "24", b.task.details?.time || "24") ||
        b.task.p - a.task.p,
    );
  } else {
    rows.sort((a, b) => a.board - b.board || a.task.col - b.task.col);
  }
  return rows;
}

export function replaceTask(workspace, row, task) {
  const board = workspace.boards[row.board];
  const at = board ? board.items.findIndex((t) => t.id === row.task.id) : -1;
  if (at < 0 || board.items[at] === task) return workspace;
  return replaceBoard(workspace, row.board, { ...board, items: board.items.map((t, i) => (i === at ? task : t)) });
}

// Whether a change finished a task: in a board present and unbinned before and after, a task
// that was shown and not done before is shown in a done lane after.
export function finishedTaskIn(previous, next) {
  const earlier = new Map(previous.boards.map((board) => [board.id, board]));
  const shownIn = (board, task) => !task.bin && board.cols[task.col] && !board.cols[task.col].bin;
  for (const board of next.boards) {
    const before = earlier.get(board.id);
    if (board.bin || !before || before.bin || before === board) continue;
    const open = new Set(
      before.items.filter((t) => shownIn(before, t) && before.cols[t.col].stage !== "done").map((t) => t.id),
    );
    if (open.size === 0) continue;
    if (board.items.some((t) => open.has(t.id) && shownIn(board, t) && board.cols[t.col].stage === "done")) return true;
  }
  return false;
}

// The shown cards of every lane: filtered in `items` order, sorted when the filter sorts
// (a done lane keeps its manual order under the progress sort).
export function laneContents(board, filter, now) {
  const words = queryWords(filter?.query);
  const context = dateContext(now);
  const lanes = board.cols.map(() => []);
  for (const task of board.items) {
    const lane = board.cols[task.col];
    if (!lane || task.bin || lane.bin) continue;
    if (filter && !matchesFilter(task, filter, lane.stage === "done", now, lane, board.name, words, context)) continue;
    lanes[task.col].push(task);
  }
  if (filter?.sort) {
    lanes.forEach((list, i) => {
      const done = board.cols[i].stage === "done";
      if (done && filter.sort === "progress") return;
      list.sort((a, b) => compareTasks(a, b, filter.sort, done, done));
    });
  }
  return lanes;
}

// A deep copy of the card with a new id, right after the card it copies.
export function duplicateTask(board, taskId) {
  const at = board.items.findIndex((t) => t.id === taskId);
  if (at < 0 || board.items[at].bin) return board;
  const source = board.items[at];
  const copy = { ...structuredClone(source), id: newId(), name: source.name + " · Копия" };
  const items = [...board.items];
  items.splice(at + 1, 0, copy);
  return { ...board, items };
}

// One step among the unbinned boards with the same `fav` value; -1 when there is none.
export function boardStepTarget(workspace, index, delta) {
  const board = workspace.boards[index];
  if (!board || board.bin) return -1;
  const group = workspace.boards.map((b, i) => (!b.bin && !!b.fav === !!board.fav ? i : -1)).filter((i) => i >= 0);
  return group[group.indexOf(index) + delta] ?? -1;
}

// One step among the unbinned lanes; -1 when there is none.
export function laneStepTarget(board, index, delta) {
  const live = board.cols.map((l, i) => (l.bin ? -1 : i)).filter((i) => i >= 0);
  if (!live.includes(index)) return -1;
  return live[live.indexOf(index) + delta] ?? -1;
}
