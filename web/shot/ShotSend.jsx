// Puts the selected picture into the workspace by way of the main window, which answers with the
// dialog's id.
import { useEffect, useState } from "react";
import { destroyWindow } from "../api/window.js";
import * as commands from "../api/commands.js";
import { readAttachment } from "../api/attachments.js";
import { TargetPicker } from "../components/TargetPicker.jsx";
import { defaultTarget } from "../model/capture.js";
import { newId } from "../model/ids.js";
import { shotMessagePayload, shotTitle } from "./editing.js";
import { encodePng } from "./marks.js";
import { errorText } from "../model/errors.js";

const PLACES = [
  ["inbox", "Входящие"],
  ["task", "Задача"],
  ["note", "Заметка"],
];

export function ShotSendDialog({ monitor, makePicture, choices, results, close }) {
  const [place, setPlace] = useState("inbox");
  const [chosen, setChosen] = useState("");
  const [target, setTarget] = useState(null);
  const [sending, setSending] = useState(false);
  const [error, setError] = useState("");
  const [id] = useState(newId);
  const [title, setTitle] = useState(() => shotTitle());

  useEffect(
    () =>
      results.listen((answer) => {
        if (!answer || answer.id !== id) return;
        if (answer.error) {
          setError(answer.error);
          setSending(false);
        } else destroyWindow().catch(() => {});
      }),
    [results, id],
  );

  const list = place === "task" ? (choices?.tasks ?? []) : place === "note" ? (choices?.notes ?? []) : [];
  const item = chosen === "" ? null : (list[Number(chosen)] ?? null);
  const shownTarget = target ?? (choices ? defaultTarget(choices) : null);

  const send = async (event) => {
    event.preventDefault();
    if (!choices || sending) return;
    setSending(true);
    setError("");
    try {
      const png = await encodePng(makePicture());
      const file = new File([png], shotTitle() + ".png", { type: "image/png" });
      const { raw, attachment } = await readAttachment(file);
      await commands.shotMessage(
        "main",
        shotMessagePayload({ id, attachment, raw, title, place, item, target: shownTarget }),
      );
    } catch (e) {
      setSending(false);
      setError(errorText(e));
    }
  };

  const style = { left: monitor.left + monitor.width / 2, top: monitor.top + monitor.height / 2 };
  return (
    <div className="shotModal" onPointerDown={(event) => event.stopPropagation()}>
      <form className="shotSend" role="dialog" aria-label="Добавить в Sorvik" style={style} onSubmit={send}>
        <h2>Добавить в Sorvik</h2>
        {!choices ? (
          <p className="shotWait">Получаем список задач и заметок…</p>
        ) : (
          <>
            <div className="row shotPlaces" role="group" aria-label="Куда добавить">
              {PLACES.map(([key, name]) => (
                <button
                  key={key}
                  type="button"
                  aria-pressed={place === key}
                  disabled={sending}
                  onClick={() => {
                    setPlace(key);
                    setChosen("");
                  }}
                >
                  {name}
                </button>
              ))}
            </div>
            {place !== "inbox" ? (
              <label className="field">
                <span>Куда добавить</span>
                <select value={chosen} disabled={sending} onChange={(event) => setChosen(event.target.value)}>
                  <option value="">{place === "task" ? "Новая задача" : "Новая заметка"}</option>
                  {list.map((x, i) => (
                    <option key={x.id} value={String(i)}>
                      {x.name}
                    </option>
                  ))}
                </select>
              </label>
            ) : null}
            {!item ? (
              <label className="field">
                <span>Название</span>
                <input value={title} disabled={sending} onChange={(event) => setTitle(event.target.value)} />
              </label>
            ) : null}
            {place === "task" && !item && shownTarget ? (
              <TargetPicker choices={choices} target={shownTarget} setTarget={setTarget} disabled={sending} />
            ) : null}
          </>
        )}
        {error ? (
          <p className="shotAlert" role="alert">
            {error}
          </p>
        ) : null}
        <div className="row shotFoot">
          <button type="button" onClick={close}>
            Назад
          </button>
          <button type="submit" className="primary" disabled={!choices || sending}>
            {sending ? "Сохранение…" : "Добавить"}
          </button>
        </div>
      </form>
    </div>
  );
}
