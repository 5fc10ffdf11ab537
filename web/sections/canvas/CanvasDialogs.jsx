// The canvas page's dialogs (text and link, sheet name, sheet removal) and its side panel of
// task and note cards.
import { useState } from "react";
import { DialogFrame } from "../../components/DialogFrame.jsx";
import { confirmDiscard } from "../../components/confirm.jsx";
import { ADDRESS_LIMIT } from "../../model/links.js";
import {
  SHEET_NAME_LIMIT,
  filterCards,
  noteCards,
  removeQuestion,
  sheetNameProblem,
  taskCards,
  textContent,
} from "../../model/canvas.js";
import { TEXT_LIMIT } from "../../model/canvasGeometry.js";
import { CARD_TYPE } from "./controller.js";

// Closing with changes asks to discard them first.
const closer = (changed, close) => async () => {
  if (!changed || (await confirmDiscard())) close();
};

export function TextDialog({ title, kind, initial, submit, close }) {
  const [text, setText] = useState(initial.text ?? "");
  const [address, setAddress] = useState(initial.url ?? "");
  const [error, setError] = useState("");
  const changed = text !== (initial.text ?? "") || address !== (initial.url ?? "");
  const onSubmit = (event) => {
    event.preventDefault();
    const result = textContent(kind, text, address);
    if (result.error) setError(result.error);
    else submit(result.content);
  };
  return (
    <DialogFrame
      title={title}
      close={closer(changed, close)}
      className="popup canvasForm"
      unsaved={changed}
      onSubmit={onSubmit}
    >
      {kind === "link" ? (
        <>
          <label className="field">
            <span>Веб-адрес</span>
            <input
              name="url"
              required
              maxLength={ADDRESS_LIMIT}
              placeholder="https://"
              value={address}
              autoFocus
              onChange={(event) => setAddress(event.target.value)}
            />
          </label>
          <label className="field">
            <span>Подпись (необязательно)</span>
            <input name="text" value={text} maxLength={TEXT_LIMIT} onChange={(event) => setText(event.target.value)} />
          </label>
        </>
      ) : (
        <label className="field">
          <span>Текст</span>
          <textarea
            name="text"
            rows={6}
            maxLength={TEXT_LIMIT}
            value={text}
            autoFocus
            onChange={(event) => setText(event.target.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
                event.preventDefault();
                event.currentTarget.form.requestSubmit();
              }
            }}
          />
        </label>
      )}
      <p className="message" role="alert">
        {error}
      </p>
      <div className="row actions">
        <button type="button" onClick={closer(changed, close)}>
          Отмена
        </button>
        <button type="submit" className="primary">
          Готово
        </button>
      </div>
    </DialogFrame>
  );
}

export function NameDialog({ title, action, initial = "", submit, close }) {
  const [name, setName] = useState(initial);
  const [error, setError] = useState("");
  const changed = name !== initial;
  const onSubmit = (event) => {
    event.preventDefault();
    const problem = sheetNameProblem(name);
    if (problem) setError(problem);
    else submit(name);
  };
  return (
    <DialogFrame
      title={title}
      close={closer(changed, close)}
      className="popup canvasForm"
      unsaved={changed}
      onSubmit={onSubmit}
    >
      <label className="field">
        <span>Название</span>
        <input
          name="name"
          maxLength={SHEET_NAME_LIMIT}
          value={name}
          autoFocus
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      <p className="message" role="alert">
        {error}
      </p>
      <div className="row actions">
        <button type="button" onClick={closer(changed, close)}>
          Отмена
        </button>
        <button type="submit" className="primary">
          {action}
        </button>
      </div>
    </DialogFrame>
  );
}

export function RemoveDialog({ sheet, submit, close }) {
  return (
    <DialogFrame title="Удалить холст?" close={close} className="popup canvasForm">
      <p>{removeQuestion(sheet)}</p>
      <div className="row actions">
        <button type="button" onClick={close}>
          Отмена
        </button>
        <button type="button" className="danger" onClick={submit}>
          Удалить
        </button>
      </div>
    </DialogFrame>
  );
}

export function CardsPanel({ workspace, tab, setTab, add, close }) {
  const [query, setQuery] = useState("");
  const cards = filterCards(tab === "task" ? taskCards(workspace) : noteCards(workspace), query);
  const contentOf = (card) => (tab === "task" ? { kind: "task", ref: card.ref } : { kind: "note", id: card.id });
  return (
    <aside className="canvasPanel" aria-label="Задачи и заметки">
      <div className="row">
        <h3>Задачи и заметки</h3>
        <button type="button" className="ic" aria-label="Закрыть панель" title="Закрыть панель" onClick={close}>
          ×
        </button>
      </div>
      <div className="row canvasChoices" role="tablist">
        <button type="button" role="tab" aria-selected={tab === "task"} onClick={() => setTab("task")}>
          Задачи
        </button>
        <button type="button" role="tab" aria-selected={tab === "note"} onClick={() => setTab("note")}>
          Заметки
        </button>
      </div>
      <input
        aria-label="Поиск карточек"
        placeholder="Поиск карточек"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      <p className="note">Перетащите на холст или нажмите, чтобы добавить в центр.</p>
      <div className="canvasList">
        {cards.length ? (
          cards.slice(0, 200).map((card) => (
            <button
              type="button"
              key={tab === "task" ? card.ref.board + card.ref.task : card.id}
              draggable
              onDragStart={(event) => {
                event.dataTransfer.setData(CARD_TYPE, JSON.stringify(contentOf(card)));
                event.dataTransfer.effectAllowed = "copy";
              }}
              onClick={() => add(contentOf(card))}
            >
              <strong>{card.title}</strong>
              {card.subtitle ? <span>{card.subtitle}</span> : null}
            </button>
          ))
        ) : (
          <p className="note">Нет подходящих карточек</p>
        )}
      </div>
    </aside>
  );
}
