// Task history: one milestone per commit for every task whose state changed.
import { nowMinute } from "./dates.js";
import { checklistCount, taskDetails, taskProgress, withTaskDetails } from "./records.js";

export const HISTORY_KINDS = {
  created: "Создана",
  finished: "Завершена",
  reopened: "Возвращена в работу",
  moved: "Смена колонки",
  progress: "Изменён прогресс",
  deadline: "Изменён срок",
};

export const dueText = (task) => {
  const time = task.details?.time;
  return task.due && time ? `${task.due} ${time}` : task.due;
};

export function startTracking(workspace, now) {
  if (workspace.design.trackingSince) return workspace;
  return { ...workspace, design: { ...workspace.design, trackingSince: nowMinute(now) } };
}

function taskState(task, lane) {
  const details = taskDetails(task);
  const { total, done } = checklistCount(details.lists);
  return { total, done, percent: taskProgress(details, lane.stage === "done"), due: dueText(task) };
}

function milestoneKind(task, lane, index, before, beforeLane, beforeIndex) {
  if (!before || !beforeLane) return "created";
  const doneNow = lane.stage === "done";
  const doneBefore = beforeLane.stage === "done";
  if (doneNow && !doneBefore) return "finished";
  if (doneBefore && !doneNow) return "reopened";
  if (lane.stage !== beforeLane.stage || (lane !== beforeLane && index !== beforeIndex)) return "moved";
  const now = taskState(task, lane);
  const then = taskState(before, beforeLane);
  if (now.total !== then.total || now.done !== then.done || now.percent !== then.percent) return "progress";
  if (now.due !== then.due) return "deadline";
  return null;
}

export function recordHistory(previous, next, now) {
  const minute = nowMinute(now);
  const earlier = new Map(previous.boards.map((board) => [board.id, board]));
  let changed = false;
  const boards = next.boards.map((board) => {
    const before = earlier.get(board.id);
    if (board.bin || before?.bin || board === before) return board;
    if (before && board.items === before.items && board.cols === before.cols) return board;
    const oldTasks = new Map((before?.items ?? []).map((task) => [task.id, task]));
    let touched = false;
    const items = board.items.map((task) => {
      const lane = board.cols[task.col];
      const old = oldTasks.get(task.id);
      const oldLane = old && before.cols[old.col];
      if (task.bin || !lane || lane.bin || old?.bin || oldLane?.bin) return task;
      if (task === old && lane === oldLane) return task;
      const kind = milestoneKind(task, lane, task.col, old, oldLane, old?.col);
      if (!kind) return task;
      const state = taskState(task, lane);
      const milestone = {
        at: minute,
        kind,
        column: lane.name,
        stage: lane.stage,
        percent: state.percent,
        done: state.done,
        total: state.total,
        due: state.due,
      };
      // Built on the previous version's history, so recording twice never doubles a milestone.
      const history = [...((old && taskDetails(old).history) ?? []), milestone];
      touched = true;
      return withTaskDetails(task, { ...taskDetails(task), history });
    });
    if (!touched) return board;
    changed = true;
    return { ...board, items };
  });
  return startTracking(changed ? { ...next, boards } : next, now);
}
