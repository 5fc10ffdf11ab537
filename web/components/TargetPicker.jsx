// The board and lane a task goes to: boards with an open lane, and their open lanes.
import { defaultTarget, optionName } from "../model/capture.js";

export function TargetPicker({ choices, target, setTarget, disabled = false }) {
  const boards = choices?.boards ?? [];
  if (!boards.length) return <p className="dim">Сначала откройте доску с незавершённой колонкой.</p>;
  const board = boards.find((b) => b.id === target.board);
  return (
    <div className="row targetPicker">
      <select
        aria-label="Доска"
        value={target.board}
        disabled={disabled}
        onChange={(event) => setTarget(defaultTarget(choices, event.target.value))}
      >
        {board ? null : <option value="">—</option>}
        {boards.map((b) => (
          <option key={b.id} value={b.id}>
            {optionName(b.name)}
          </option>
        ))}
      </select>
      <select
        aria-label="Колонка"
        value={target.col}
        disabled={disabled || !board}
        onChange={(event) => setTarget(defaultTarget(choices, target.board, Number(event.target.value)))}
      >
        {(board?.cols ?? []).map((c) => (
          <option key={c.index} value={c.index}>
            {optionName(c.name)}
          </option>
        ))}
      </select>
    </div>
  );
}
