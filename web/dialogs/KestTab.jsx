// The mascot tab of the settings: the look editor and the banner lab that sends a sample banner
// to the reminder popup.
import { useState } from "react";
import { LookEditor } from "../components/Kest.jsx";
import { taskList } from "../model/board.js";
import { testSample } from "../model/banner.js";
import { taskRef } from "../model/refs.js";
import { errorText } from "../model/errors.js";

// Props: `workspace`, `look`, `options` (the alert options), `theme`, `commands` (previewSend),
// `onSent`.
export function BannerTestLab({ workspace, look, options, theme, commands, onSent }) {
  const [opened] = useState(() => Date.now());
  const rows = taskList(workspace, true, null, opened).filter((row) => !row.finished);
  const [chosen, setChosen] = useState(0);
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);
  const send = async (tray) => {
    const row = rows[Math.min(chosen, rows.length - 1)];
    const sample = testSample({
      look,
      options,
      theme,
      row: row ? { ...row, ref: taskRef(workspace, row) } : null,
      boardName: row ? workspace.boards[row.board].name : "",
    });
    setBusy(true);
    setError("");
    try {
      await commands.previewSend(sample, tray);
      onSent?.();
    } catch (failure) {
      setError(errorText(failure));
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="kestLab">
      <label className="field">
        <span>Пробное напоминание</span>
        <select
          disabled={!rows.length}
          value={rows.length ? String(chosen) : ""}
          onChange={(event) => setChosen(Number(event.target.value))}
        >
          {rows.length ? (
            rows.map((row, i) => (
              <option key={row.task.id + row.board} value={String(i)}>
                {row.task.name + " · " + workspace.boards[row.board].name}
              </option>
            ))
          ) : (
            <option value="">Пример · Проверить управление</option>
          )}
        </select>
      </label>
      <div className="row actions">
        <button type="button" disabled={busy} onClick={() => send(false)}>
          Показать сейчас
        </button>
        <button type="button" disabled={busy} onClick={() => send(true)}>
          В трей · через 5 с
        </button>
      </div>
      {error ? (
        <p role="alert" className="danger">
          {error}
        </p>
      ) : null}
      <p className="hint">Тест применит настройки и покажет баннер даже в тихие часы.</p>
    </div>
  );
}

// Props as the settings dialog gives them: `value` (the look), `change`, `animation`, `submit`,
// and `workspace`, `alerts`, `theme`, `commands` for the banner lab.
export default function KestTab({ value, change, animation, submit, workspace, alerts, theme, commands }) {
  return (
    <>
      <LookEditor look={value} onChange={change} motion={animation} />
      {workspace ? (
        <BannerTestLab
          workspace={workspace}
          look={value}
          options={alerts}
          theme={theme}
          commands={commands}
          onSent={submit}
        />
      ) : null}
    </>
  );
}
