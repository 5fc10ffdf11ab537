// Task references {board: board id, task: task id} and resolved tasks {board: index, task, finished}.

export const taskKey = (ref) => JSON.stringify([ref.board, ref.task]);

export const sameTask = (a, b) => !!a && !!b && a.board === b.board && a.task === b.task;

export function resolveTask(workspace, ref) {
  if (!ref) return null;
  const index = workspace.boards.findIndex((b) => b.id === ref.board);
  const board = workspace.boards[index];
  if (!board || board.bin) return null;
  const task = board.items.find((t) => t.id === ref.task);
  const lane = task && board.cols[task.col];
  if (!task || task.bin || !lane || lane.bin) return null;
  return { board: index, task, finished: lane.stage === "done" };
}

export function taskRef(workspace, resolved) {
  return { board: workspace.boards[resolved.board].id, task: resolved.task.id };
}
