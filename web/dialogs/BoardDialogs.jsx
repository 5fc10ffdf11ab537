// Board, lane, removal and bin dialogs.
import { useState } from "react";
import { ColorField, ColorPicker } from "../components/ColorPicker.jsx";
import { Icon } from "../components/Icon.jsx";
import { insertLane, replaceBoard, updateLane } from "../model/board.js";
import {
  addBoard,
  restoreBoard as restoredBoard,
  restoreLane as restoredLane,
  restoreTask as restoredTask,
  setBoardFields,
} from "../model/changes.js";
import { BOARD_SYMBOLS, boardSymbol } from "../model/look.js";
import { STAGE_NAMES, makeBoard, makeColumn } from "../model/records.js";
import { FormDialog } from "./FormDialog.jsx";

const liveTasks = (board, lane) => board.items.filter((t) => !t.bin && (lane === undefined || t.col === lane)).length;

export function RemoveDialog({ panel, workspace, commit, close }) {
  const board = workspace.boards[panel.board ? panel.index : workspace.current];
  if (!board) return null;
  const lane = panel.board ? null : board.cols[panel.index];
  if (!panel.board && !lane) return null;
  const trash = panel.bin === "trash";
  const name = panel.board ? board.name : lane.name;
  const count = panel.board ? liveTasks(board) : liveTasks(board, panel.index);
  const submit = () => {
    if (panel.board) commit(setBoardFields(workspace, panel.index, { bin: panel.bin }));
    else commit(replaceBoard(workspace, workspace.current, updateLane(board, panel.index, { bin: panel.bin })));
  };
  return (
    <FormDialog
      kind="remove"
      title={panel.board ? "Переместить доску?" : "Переместить колонку?"}
      close={close}
      submit={submit}
      submitText={trash ? "В корзину" : "В архив"}
    >
      <p>{"«" + name + "» · задач внутри " + count}</p>
      <p>
        {"Все задачи сохранятся. Вернуть " +
          (panel.board ? "доску" : "колонку") +
          " можно через раздел «" +
          (trash ? "Корзина" : "Архив") +
          "»."}
      </p>
    </FormDialog>
  );
}

export function BinDialog({ panel, workspace, commit, close, clearFilter }) {
  const bin = panel.kind;
  const title = bin === "trash" ? "Корзина" : "Архив";
  const boards = workspace.boards.map((b, index) => ({ b, index })).filter(({ b }) => b.bin === bin);
  const current = workspace.boards[workspace.current];
  const lanes = current
    ? current.cols.map((lane, index) => ({ lane, index })).filter(({ lane }) => lane.bin === bin)
    : [];
  const tasks = current
    ? current.items.filter((t) => t.bin === bin && current.cols[t.col] && !current.cols[t.col].bin)
    : [];
  const done = (next) => {
    commit(next);
    clearFilter?.();
    close();
  };
  const restoreBoard = (index) => done(restoredBoard(workspace, index));
  const restoreLane = (index) => done(replaceBoard(workspace, workspace.current, restoredLane(current, index)));
  const restoreTask = (task) => done(replaceBoard(workspace, workspace.current, restoredTask(current, task.id)));
  const back = (action) => (
    <button type="button" onClick={action}>
      <Icon name="undo" />
      Вернуть
    </button>
  );
  return (
    <FormDialog kind={bin} title={title} close={close}>
      <ul className="binList">
        {boards.map(({ b, index }) => (
          <li key={b.id} className="row">
            <Icon name={boardSymbol(b.symbol)} />
            <span className="fill">
              <strong>{b.name}</strong>
              <small>{"Доска · задач " + liveTasks(b)}</small>
            </span>
            {back(() => restoreBoard(index))}
          </li>
        ))}
      </ul>
      {current ? (
        <>
          <h3>{"Колонки и задачи доски «" + current.name + "»"}</h3>
          {!lanes.length && !tasks.length ? (
            <p className="empty">Здесь пока пусто</p>
          ) : (
            <ul className="binList">
              {lanes.map(({ lane, index }) => (
                <li key={"l" + index} className="row">
                  <Icon name="board" />
                  <span className="fill">
                    <strong>{lane.name}</strong>
                    <small>{"Колонка · " + current.name}</small>
                  </span>
                  {back(() => restoreLane(index))}
                </li>
              ))}
              {tasks.map((task) => (
                <li key={task.id} className="row">
                  <Icon name="list" />
                  <span className="fill">
                    <strong>{task.name}</strong>
                    <small>{"Задача · " + current.cols[task.col].name}</small>
                  </span>
                  {back(() => restoreTask(task))}
                </li>
              ))}
            </ul>
          )}
        </>
      ) : null}
    </FormDialog>
  );
}

export function BoardSettings({ panel, workspace, commit, close, open, clearFilter }) {
  const isNew = panel.kind === "newBoard";
  const board = isNew ? null : workspace.boards[panel.index ?? workspace.current];
  const [symbol, setSymbol] = useState(board ? boardSymbol(board.symbol) : "board");
  const [color, setColor] = useState(board?.color ?? "");
  const templates = (workspace.design.templates ?? []).filter((t) => t.kind === "board");
  const symbolName = BOARD_SYMBOLS.find(([id]) => id === symbol)?.[1] ?? "";
  const submit = (record) => {
    const name = record.name.trim();
    if (!name) return false;
    const fields = { name, symbol: record.symbol || symbol, fav: record.fav, color: record.color ?? "" };
    if (isNew) {
      const made = { ...makeBoard(name, fields.symbol), ...fields };
      commit(addBoard(workspace, made));
      clearFilter?.();
    } else {
      commit(setBoardFields(workspace, panel.index ?? workspace.current, fields));
    }
    return true;
  };
  return (
    <FormDialog
      kind={panel.kind}
      title={isNew ? "Новая доска" : "Настройки доски"}
      close={close}
      submit={submit}
      submitText={isNew ? "Создать" : "Сохранить"}
      extra={
        isNew && templates.length ? (
          <button type="button" onClick={() => open({ kind: "templates", type: "board" })}>
            Из шаблона
          </button>
        ) : null
      }
    >
      <label className="field">
        <span>Название</span>
        <input name="name" required maxLength={90} defaultValue={board?.name ?? ""} autoFocus />
      </label>
      <fieldset className="symbols">
        <legend>Значок</legend>
        <span className="chosenSymbol" style={{ color: color || "var(--accent-text)" }}>
          <Icon name={symbol} />
          {symbolName}
        </span>
        <div
          className="symbolGrid"
          onChange={(event) => event.target.name === "symbol" && setSymbol(event.target.value)}
        >
          {BOARD_SYMBOLS.map(([id, name]) => (
            <label key={id} title={name}>
              <input type="radio" name="symbol" value={id} aria-label={name} defaultChecked={id === symbol} />
              <Icon name={id} />
            </label>
          ))}
        </div>
      </fieldset>
      <div className="field colorField">
        <span>Цвет</span>
        <ColorPicker value={color} onChange={setColor} />
        <input type="hidden" name="color" value={color} />
      </div>
      <label className="check">
        <input type="checkbox" name="fav" defaultChecked={!!board?.fav} />В избранном
      </label>
    </FormDialog>
  );
}

export function LaneSettings({ panel, workspace, commit, close }) {
  const board = workspace.boards[workspace.current];
  if (!board) return null;
  const isNew = panel.index === undefined || panel.index === null;
  const lane = isNew ? null : board.cols[panel.index];
  const submit = (record) => {
    const name = record.name.trim();
    if (!name) return false;
    const made = { ...makeColumn(name, record.stage, record.color ?? ""), collapsed: record.collapsed };
    if (isNew) commit(replaceBoard(workspace, workspace.current, insertLane(board, made, panel.at)));
    else {
      const { bin, ...fields } = made;
      commit(replaceBoard(workspace, workspace.current, updateLane(board, panel.index, fields)));
    }
    return true;
  };
  return (
    <FormDialog
      kind="column"
      title={isNew ? "Новая колонка" : "Настройки колонки"}
      close={close}
      submit={submit}
      submitText={isNew ? "Создать" : "Сохранить"}
    >
      <label className="field">
        <span>Название</span>
        <input name="name" required defaultValue={lane?.name ?? ""} autoFocus />
      </label>
      <label className="field">
        <span>Статус задач</span>
        <select name="stage" defaultValue={lane?.stage ?? "doing"}>
          {Object.entries(STAGE_NAMES).map(([id, name]) => (
            <option key={id} value={id}>
              {name}
            </option>
          ))}
        </select>
      </label>
      <ColorField initial={lane?.color ?? ""} />
      <label className="check">
        <input type="checkbox" name="collapsed" defaultChecked={!!lane?.collapsed} />
        Свернуть колонку
      </label>
    </FormDialog>
  );
}
