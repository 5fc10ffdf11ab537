// The report of focused time, by board and task, for today or this week.
import { useState } from "react";
import { addDays } from "../model/dates.js";
import { focusReport, formatClock } from "../model/focus.js";
import { taskKey } from "../model/refs.js";

// Rows of the report grouped by the task's board, keeping the report's order.
function reportGroups(workspace, rows) {
  const groups = new Map();
  for (const row of rows) {
    const boardId = row.task?.board ?? "";
    const board = row.task ? workspace.boards.find((b) => b.id === boardId) : null;
    const name = !row.task ? "Без задачи" : board ? board.name : "Удалённая доска";
    const task = board?.items.find((t) => t.id === row.task.task);
    const group = groups.get(boardId) ?? { key: boardId, name, ms: 0, rows: [] };
    group.ms += row.ms;
    group.rows.push({
      key: row.task ? taskKey(row.task) : "",
      name: !row.task ? "Свободная сессия" : task ? task.name : "Удалённая задача",
      runs: row.runs,
      ms: row.ms,
    });
    groups.set(boardId, group);
  }
  return [...groups.values()];
}

// Props: `workspace`, `all` (every board, else the current board's tasks), `expanded`, `clock`.
export function FocusReport({ workspace, all = true, expanded = true, clock = Date.now }) {
  const [week, setWeek] = useState(false);
  const personal = workspace.personal;
  const now = clock();
  const day = addDays(0, now);
  const board = all ? undefined : workspace.boards[workspace.current]?.id;
  const today = focusReport(personal, day, now, false, board);
  const thisWeek = focusReport(personal, day, now, true, board);
  const shown = week ? thisWeek : today;
  const groups = reportGroups(workspace, shown.rows);
  return (
    <details className="focusReport" open={expanded}>
      <summary>
        <span>Фокус</span>
        <span>{"Сегодня · " + today.minutes + " мин · сессий " + today.count}</span>
        <span>{"Эта неделя · " + thisWeek.minutes + " мин · сессий " + thisWeek.count}</span>
      </summary>
      <div className="row segmented" role="group" aria-label="Период">
        <button type="button" aria-pressed={!week} onClick={() => setWeek(false)}>
          Сегодня
        </button>
        <button type="button" aria-pressed={week} onClick={() => setWeek(true)}>
          Эта неделя
        </button>
      </div>
      {groups.length ? (
        groups.map((group) => (
          <div key={group.key} className="reportGroup">
            <div className="row groupHead">
              <strong className="fill">{group.name}</strong>
              <span>{formatClock(Math.floor(group.ms / 1000))}</span>
            </div>
            {group.rows.map((row) => (
              <div key={row.key} className="row reportRow">
                <span className="fill clip">{row.name}</span>
                <small>{"Сессий · " + row.runs}</small>
                <span>{formatClock(Math.floor(row.ms / 1000))}</span>
              </div>
            ))}
          </div>
        ))
      ) : (
        <p className="empty">Пока нет времени работы за этот период.</p>
      )}
      <p className="hint">
        С понедельника по воскресенье. Паузы и отдых исключены. Для записей до Alpha 7 каждый отрезок считается
        отдельно.
      </p>
    </details>
  );
}
