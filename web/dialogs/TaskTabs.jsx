// The tabs of the task editor: checklists, files, comments and history.
import { useState } from "react";
import { Icon, IconButton } from "../components/Icon.jsx";
import { confirmAction } from "../components/confirm.jsx";
import { downloadAttachment, formatSize } from "../api/attachments.js";
import { HISTORY_KINDS } from "../model/history.js";
import { checklistCount } from "../model/records.js";
import { fullDay } from "../model/stats.js";
import { moveItem } from "../model/taskDraft.js";
import { formatMoment } from "../model/dateTexts.js";
import { errorText } from "../model/errors.js";

function NewStep({ add }) {
  const [text, setText] = useState("");
  const commitText = () => {
    if (text.trim()) add([text.trim()]);
    setText("");
  };
  return (
    <div className="row newStep">
      <input
        name="newStep"
        aria-label="Новый пункт"
        placeholder="Добавить пункт · Enter"
        maxLength={500}
        value={text}
        onChange={(e) => setText(e.target.value)}
        onBlur={commitText}
        onPaste={(e) => {
          const pasted = e.clipboardData?.getData("text") ?? "";
          if (text || !/[\r\n]/.test(pasted)) return;
          e.preventDefault();
          add(
            pasted
              .split(/\r?\n|\r/)
              .map((s) => s.trim())
              .filter(Boolean),
          );
        }}
        onKeyDown={(e) => {
          if (e.key === "Enter") {
            e.preventDefault();
            e.stopPropagation();
            commitText();
          }
        }}
      />
      <button type="button" onClick={commitText}>
        Добавить пункт
      </button>
    </div>
  );
}

function Checklist({ list: l, index: li, count: lists, change, move, remove }) {
  const count = checklistCount([l]);
  const steps = (next) => change({ steps: next });
  const setStep = (si, fields) => steps(l.steps.map((x, i) => (i === si ? { ...x, ...fields } : x)));
  return (
    <div className="checklist">
      <div className="row">
        <input
          aria-label="Название чек-листа"
          placeholder="Чек-лист"
          maxLength={90}
          value={l.name}
          onChange={(e) => change({ name: e.target.value })}
        />
        <span className="dim">
          {count.done}/{count.total}
        </span>
        <IconButton name="up" label="Поднять чек-лист" disabled={li === 0} action={() => move(-1)} />
        <IconButton name="down" label="Опустить чек-лист" disabled={li === lists - 1} action={() => move(1)} />
        <IconButton
          name="trash"
          label="Удалить чек-лист"
          action={async () => {
            if (l.steps.length && !(await confirmAction("Удалить чек-лист вместе со всеми пунктами?"))) return;
            remove();
          }}
        />
      </div>
      <span className={"track" + (count.total && count.done === count.total ? " green" : "")}>
        <i style={{ width: (count.total ? Math.round((count.done * 100) / count.total) : 0) + "%" }} />
      </span>
      {l.steps.map((s, si) => (
        <div key={si} className="row step">
          <input
            type="checkbox"
            aria-label={s.text || "Выполнено"}
            checked={!!s.ok}
            onChange={(e) => setStep(si, { ok: e.target.checked })}
          />
          <input
            aria-label={"Пункт " + (si + 1)}
            placeholder="Текст пункта"
            maxLength={500}
            value={s.text}
            onChange={(e) => setStep(si, { text: e.target.value })}
          />
          <IconButton
            name="up"
            label="Поднять пункт"
            disabled={si === 0}
            action={() => steps(moveItem(l.steps, si, -1))}
          />
          <IconButton
            name="down"
            label="Опустить пункт"
            disabled={si === l.steps.length - 1}
            action={() => steps(moveItem(l.steps, si, 1))}
          />
          <IconButton name="trash" label="Удалить пункт" action={() => steps(l.steps.filter((_, i) => i !== si))} />
        </div>
      ))}
      <NewStep add={(texts) => steps([...l.steps, ...texts.map((text) => ({ text, ok: false }))])} />
    </div>
  );
}

export function ChecklistsTab({ lists, dispatch }) {
  const setLists = (fields) => dispatch({ type: "details", fields });
  return (
    <div className="checklists" role="tabpanel">
      {lists.map((l, li) => (
        <Checklist
          key={li}
          list={l}
          index={li}
          count={lists.length}
          change={(fields) => setLists({ lists: lists.map((x, i) => (i === li ? { ...x, ...fields } : x)) })}
          move={(delta) => setLists({ lists: moveItem(lists, li, delta) })}
          remove={() => setLists((d) => ({ ...d, lists: d.lists.filter((x) => x !== l) }))}
        />
      ))}
      <button
        type="button"
        onClick={() => setLists({ lists: [...lists, { name: "Чек-лист " + (lists.length + 1), steps: [] }] })}
      >
        Добавить чек-лист
      </button>
    </div>
  );
}

export function FilesTab({ files, art, reading, local, addFiles, view, setArt, removeFile, setError }) {
  return (
    <div className="files" role="tabpanel">
      <label className="dropZone">
        {reading ? "Чтение файлов…" : "Выбрать файлы или перетащить сюда"}
        <input type="file" multiple onChange={(event) => addFiles([...event.target.files])} />
      </label>
      <p className="dim">До 20 МБ на файл · Изображения можно вставить через Ctrl + V</p>
      {files.map((file) => {
        const cover = art === "file:" + file.id;
        return (
          <div key={file.id} className="row fileRow">
            {file.thumb ? (
              <button
                type="button"
                className="thumb"
                aria-label={"Открыть " + file.name}
                title="Посмотреть изображение"
                onClick={() => view(file)}
              >
                <img src={file.thumb} alt="" />
              </button>
            ) : (
              <Icon name="clip" />
            )}
            <span className="fill">{file.name}</span>
            <span className="dim">{formatSize(file.size)}</span>
            {file.thumb ? (
              <button type="button" onClick={() => setArt(cover ? "" : "file:" + file.id)}>
                {cover ? "Снять обложку" : "На обложку"}
              </button>
            ) : null}
            <IconButton
              name="download"
              label={"Скачать " + file.name}
              action={() =>
                downloadAttachment(file, local).catch((e) => setError("Не удалось сохранить файл. " + errorText(e)))
              }
            />
            {reading ? null : (
              <IconButton name="trash" label={"Убрать " + file.name} action={() => removeFile(file.id)} />
            )}
          </div>
        );
      })}
    </div>
  );
}

export function CommentsTab({ comments, comment, dispatch, now }) {
  const editing = comment.editing >= 0;
  const apply = () => dispatch({ type: "applyComment", now });
  return (
    <div className="comments" role="tabpanel">
      <textarea
        name="comment"
        rows={3}
        maxLength={8000}
        aria-label="Комментарий"
        placeholder="Написать комментарий…  Ctrl + Enter"
        value={comment.text}
        onChange={(e) => dispatch({ type: "comment", fields: { text: e.target.value } })}
        onKeyDown={(e) => {
          if (e.key === "Enter" && (e.ctrlKey || e.metaKey)) {
            e.preventDefault();
            e.stopPropagation();
            apply();
          }
        }}
      />
      <div className="row">
        {editing ? (
          <button type="button" onClick={() => dispatch({ type: "clearComment" })}>
            Отменить правку
          </button>
        ) : null}
        <button type="button" disabled={!comment.text.trim()} onClick={apply}>
          {editing ? "Применить правку" : "Добавить комментарий"}
        </button>
      </div>
      {comments
        .map((c, i) => ({ c, i }))
        .reverse()
        .map(({ c, i }) => (
          <div key={i} className="comment">
            <div className="row">
              <span className="dim fill">{formatMoment(c.at) + (c.edited ? " · изменён" : "")}</span>
              <IconButton
                name="edit"
                label="Изменить комментарий"
                action={async () => {
                  if (
                    comment.text.trim() &&
                    !(await confirmAction("Заменить черновик текстом комментария?", "Заменить"))
                  )
                    return;
                  dispatch({ type: "comment", fields: { editing: i, text: c.text } });
                }}
              />
              <IconButton
                name="trash"
                label="Удалить комментарий"
                action={async () => {
                  if (await confirmAction("Удалить комментарий?")) dispatch({ type: "removeComment", comment: c });
                }}
              />
            </div>
            <p>{c.text}</p>
          </div>
        ))}
    </div>
  );
}

export function HistoryTab({ history = [] }) {
  return (
    <div className="history" role="tabpanel">
      {!history.length ? (
        <p className="dim">Пока нет записей. Изменения отслеживаются с версии 0.9.</p>
      ) : (
        [...history].reverse().map((m, i) => (
          <div key={i} className="row">
            <Icon name={m.kind === "finished" ? "done" : "history"} />
            <span className="fill">
              <strong>{(HISTORY_KINDS[m.kind] ?? m.kind) + " · " + m.percent + "%"}</strong>
              <small>
                {m.column +
                  (m.total ? " · Пункты " + m.done + "/" + m.total : "") +
                  (m.kind === "deadline"
                    ? m.due
                      ? " · Срок " + fullDay(m.due.slice(0, 10)) + m.due.slice(10)
                      : " · Без срока"
                    : "")}
              </small>
            </span>
            <span className="dim">
              {fullDay(m.at.slice(0, 10))}
              <br />
              {m.at.slice(11)}
            </span>
          </div>
        ))
      )}
    </div>
  );
}
