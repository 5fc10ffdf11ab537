// The dialogs of an open note: moving it to a folder, linking tasks, a task from the selected
// text, and the wait while pictures are read.
import { useState } from "react";
import { DayDialog } from "../../components/confirm.jsx";
import { TargetPicker } from "../../components/TargetPicker.jsx";
import { taskList } from "../../model/board.js";
import { defaultTarget, quickChoices, taskFromFragment } from "../../model/capture.js";
import { folderTree, toggleNoteLink } from "../../model/entries.js";
import { sameTask } from "../../model/refs.js";
import { errorText } from "../../model/errors.js";

const SLICE = 40;
export function MoveDialog({ personal, note, close, choose }) {
  const rows = [{ folder: { id: "", name: "Без папки" }, level: 0 }, ...folderTree(personal.folders)];
  return (
    <DayDialog title="Переместить заметку" close={close} className="noteMove">
      <div className="choiceList">
        {rows.map(({ folder, level }) => (
          <label key={folder.id || "none"} className="row">
            <input
              type="radio"
              name="noteFolder"
              checked={(note.folder ?? "") === folder.id}
              onChange={() => choose(folder.id)}
            />
            {"— ".repeat(folder.id ? level : 0) + folder.name}
          </label>
        ))}
      </div>
    </DayDialog>
  );
}

export function LinkDialog({ workspace, note, close, toggle, clock = Date.now }) {
  const [query, setQuery] = useState("");
  const [shown, setShown] = useState(SLICE);
  const rows = taskList(workspace, true, { query, tag: "", level: "" }, clock(), false);
  const links = note.links ?? [];
  return (
    <DayDialog title="Связать с задачами" close={close} className="noteLinks">
      <input
        aria-label="Найти задачу"
        placeholder="Название задачи, доска или метка…"
        value={query}
        autoFocus
        onChange={(event) => {
          setQuery(event.target.value);
          setShown(SLICE);
        }}
      />
      <div className="choiceList">
        {rows.length ? (
          rows.slice(0, shown).map(({ task, board }) => {
            const b = workspace.boards[board];
            const ref = { board: b.id, task: task.id };
            const linked = links.some((l) => sameTask(l, ref));
            return (
              <div key={b.id + "/" + task.id} className="row linkRow">
                <span className="fill">
                  {task.name}
                  <span className="dim">{" · " + b.name + " · " + b.cols[task.col].name}</span>
                </span>
                <button type="button" aria-pressed={linked} onClick={() => toggle(toggleNoteLink(note, ref))}>
                  {linked ? "Связано" : "Связать"}
                </button>
              </div>
            );
          })
        ) : (
          <p className="dim">Задач не найдено</p>
        )}
        {rows.length > shown ? (
          <button type="button" className="more" onClick={() => setShown(shown + SLICE)}>
            Показать ещё
          </button>
        ) : null}
      </div>
      <div className="row dialogFoot">
        <span className="fill dim">{"Связано · " + links.length}</span>
        <button type="button" className="primary" onClick={close}>
          Готово
        </button>
      </div>
    </DayDialog>
  );
}

export function FragmentDialog({ workspace, note, fragment, save, close, clock = Date.now }) {
  const choices = quickChoices(workspace);
  const [target, setTarget] = useState(() => defaultTarget(choices));
  const [saving, setSaving] = useState(false);
  const [failure, setFailure] = useState("");
  const trimmed = fragment.trim();
  const [head, ...rest] = trimmed.split("\n");
  const create = async () => {
    setSaving(true);
    setFailure("");
    try {
      await save(taskFromFragment(workspace, note.id, fragment, target, clock()));
      close();
    } catch (error) {
      setFailure(errorText(error));
      setSaving(false);
    }
  };
  return (
    <DayDialog title="Задача из выделения" close={() => !saving && close()} className="noteFragment">
      <p>
        <strong>{head}</strong>
      </p>
      {rest.length ? <p className="dim fragmentRest">{rest.join("\n")}</p> : null}
      <TargetPicker choices={choices} target={target} setTarget={setTarget} disabled={saving} />
      {failure ? (
        <p role="alert" className="alertLine">
          {failure}
        </p>
      ) : null}
      <div className="row dialogFoot">
        <span className="fill" />
        <button type="button" disabled={saving} onClick={close}>
          Отмена
        </button>
        <button type="button" className="primary" disabled={saving || !target.board} onClick={create}>
          Создать задачу
        </button>
      </div>
    </DayDialog>
  );
}

export function ReadingDialog() {
  return (
    <DayDialog title="Добавляю вложение…" close={() => {}} className="noteReading">
      <p data-reading-image="">Подготовка изображения</p>
    </DayDialog>
  );
}
