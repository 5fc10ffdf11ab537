// The screens around the one filter: the condition row, the sort control, the filter dialog and
// the saved view dialog.
import { useState } from "react";
import { Icon, IconButton } from "./Icon.jsx";
import { DialogFrame } from "./DialogFrame.jsx";
import { DateField } from "./pickers.jsx";
import { newId } from "../model/ids.js";
import { taskDetails } from "../model/records.js";
import {
  CHECKLIST_NAMES,
  DEADLINE_NAMES,
  LEVEL_NAMES,
  PRESENCE_NAMES,
  SORT_NAMES,
  STAGE_FILTER_NAMES,
  emptyFilter,
  filterChips,
  filterCount,
  normalizeText,
  rangeProblem,
  viewCopyName,
  viewNameTaken,
} from "../model/search.js";

const OWN_ORDER = { calendar: "По времени", search: "По доскам" };
const sortName = (sort, mode) => (sort ? SORT_NAMES[sort] : (OWN_ORDER[mode] ?? SORT_NAMES[""]));
const PAGE_NAMES = { search: "Поиск", board: "Доска", calendar: "Календарь" };

export function FilterBar({ filter, mode, view, openFilter, reset, openSave }) {
  const chips = filterChips(filter);
  // A search text alone still hides cards: it shows here like any condition.
  const query = filter?.query?.trim() ?? "";
  if (query) chips.unshift("«" + query + "»");
  if (!view && !filterCount(filter) && !filter?.sort && !query) return null;
  return (
    <div className="row conditions">
      {view ? (
        <button type="button" className="viewName" onClick={openSave}>
          <Icon name="bookmark" />
          {view.name}
        </button>
      ) : null}
      {chips.map((chip, i) => (
        <button key={i} type="button" className="chip" onClick={openFilter}>
          {chip}
        </button>
      ))}
      {filter?.sort ? (
        <button type="button" className="chip" onClick={openFilter}>
          {sortName(filter.sort, mode)}
        </button>
      ) : null}
      <button type="button" className="clearFilters" onClick={reset}>
        Сбросить
      </button>
    </div>
  );
}

export function SortControl({ filter, mode, set }) {
  const sort = filter?.sort ?? "";
  return (
    <span className={"sortControl" + (sort ? " chosen" : "")}>
      <select
        aria-label="Сортировка задач"
        title={"Сортировка · " + sortName(sort, mode)}
        value={sort}
        onChange={(event) => set(event.target.value)}
      >
        {Object.keys(SORT_NAMES).map((key) => (
          <option key={key} value={key}>
            {sortName(key, mode)}
          </option>
        ))}
      </select>
    </span>
  );
}

export function QueryDialog({ title, close, submit, children }) {
  return (
    <DialogFrame
      className="popup queryDialog"
      title={title}
      close={close}
      outside
      onSubmit={(event) => {
        event.preventDefault();
        submit();
      }}
    >
      {children}
    </DialogFrame>
  );
}

function Select({ label, value, options, set }) {
  return (
    <label className="field">
      <span>{label}</span>
      <select value={value ?? ""} onChange={(event) => set(event.target.value)}>
        {(Array.isArray(options) ? options : Object.entries(options)).map(([key, name]) => (
          <option key={key} value={key}>
            {name}
          </option>
        ))}
      </select>
    </label>
  );
}

// Lane names and labels of the boards in scope, with the chosen ones kept.
function filterChoices(workspace, allBoards, filter) {
  const lanes = [];
  const labels = new Map();
  workspace.boards.forEach((board, index) => {
    if (board.bin || (!allBoards && index !== workspace.current)) return;
    for (const lane of board.cols) if (!lane.bin && !lanes.includes(lane.name)) lanes.push(lane.name);
    for (const task of board.items) {
      const lane = board.cols[task.col];
      if (task.bin || !lane || lane.bin) continue;
      for (const label of taskDetails(task).labels) labels.set(normalizeText(label.name), label.name);
    }
  });
  if (filter.column && !lanes.includes(filter.column)) lanes.push(filter.column);
  for (const name of [filter.tag, ...(filter.more ?? [])].filter(Boolean))
    if (!labels.has(normalizeText(name))) labels.set(normalizeText(name), name);
  return { lanes, labels: [...labels.values()] };
}

export function FilterDialog({ workspace, allBoards, filter, mode, apply, close }) {
  const [draft, setDraft] = useState(() => ({ ...emptyFilter(), ...filter }));
  const set = (fields) => setDraft((d) => ({ ...d, ...fields }));
  const { lanes, labels } = filterChoices(workspace, allBoards, filter);
  const chosen = [draft.tag, ...(draft.more ?? [])].filter(Boolean);
  const toggle = (name) => {
    const key = normalizeText(name);
    const next = chosen.some((c) => normalizeText(c) === key)
      ? chosen.filter((c) => normalizeText(c) !== key)
      : [...chosen, name];
    const { more, ...rest } = draft;
    setDraft(next.length > 1 ? { ...rest, tag: next[0], more: next.slice(1) } : { ...rest, tag: next[0] ?? "" });
  };
  const problem = rangeProblem(draft);
  const submit = () => {
    if (!problem) apply(draft);
  };
  return (
    <QueryDialog title="Фильтр задач" close={close} submit={submit}>
      <label className="field">
        <span>Поиск</span>
        <input
          value={draft.query ?? ""}
          placeholder="Слова из карточки, доски или колонки"
          onChange={(event) => set({ query: event.target.value })}
        />
      </label>
      <Select label="Статус" value={draft.stage} options={STAGE_FILTER_NAMES} set={(stage) => set({ stage })} />
      <Select
        label="Колонка"
        value={draft.column}
        options={[["", "Все колонки"], ...lanes.map((name) => [name, name])]}
        set={(column) => set({ column })}
      />
      <Select
        label="Приоритет"
        value={draft.level}
        options={[["", LEVEL_NAMES[""]], ...[0, 1, 2, 3].map((k) => [String(k), LEVEL_NAMES[k]])]}
        set={(level) => set({ level })}
      />
      <Select label="Срок" value={draft.deadline} options={DEADLINE_NAMES} set={(deadline) => set({ deadline })} />
      {draft.deadline === "range" ? (
        <>
          <label className="field">
            <span>С даты</span>
            <DateField
              label="С даты"
              value={draft.from ?? ""}
              onChange={(event) => set({ from: event.target.value })}
            />
          </label>
          <label className="field">
            <span>По дату включительно</span>
            <DateField
              label="По дату включительно"
              value={draft.to ?? ""}
              onChange={(event) => set({ to: event.target.value })}
            />
          </label>
        </>
      ) : null}
      {labels.length ? (
        <div className="labelChoice">
          <h3>Метки</h3>
          {chosen.length >= 2 ? (
            <Select
              label="Совпадение меток"
              value={draft.tagMode || "any"}
              options={{ any: "Любая из выбранных", all: "Все выбранные" }}
              set={(tagMode) => set({ tagMode })}
            />
          ) : null}
          <div className="row chips">
            {labels.map((name) => {
              const on = chosen.some((c) => normalizeText(c) === normalizeText(name));
              return (
                <button key={name} type="button" className="chip" aria-pressed={on} onClick={() => toggle(name)}>
                  {on ? <Icon name="check" /> : null}
                  {name}
                </button>
              );
            })}
          </div>
        </div>
      ) : null}
      <Select
        label="Чек-лист"
        value={draft.checklist}
        options={CHECKLIST_NAMES}
        set={(checklist) => set({ checklist })}
      />
      <Select
        label="Напоминание"
        value={draft.reminder}
        options={PRESENCE_NAMES}
        set={(reminder) => set({ reminder })}
      />
      <Select label="Вложения" value={draft.files} options={PRESENCE_NAMES} set={(files) => set({ files })} />
      <Select
        label="Комментарии"
        value={draft.comments}
        options={PRESENCE_NAMES}
        set={(comments) => set({ comments })}
      />
      <Select
        label="Сортировка задач"
        value={draft.sort}
        options={Object.keys(SORT_NAMES).map((k) => [k, sortName(k, mode)])}
        set={(sort) => set({ sort })}
      />
      {problem ? (
        <p className="error" role="alert">
          {problem}
        </p>
      ) : null}
      <div className="row actions">
        <button type="button" onClick={() => apply(emptyFilter())}>
          Сбросить
        </button>
        <button type="button" onClick={close}>
          Отмена
        </button>
        <button type="submit" className="primary" disabled={!!problem}>
          Применить
        </button>
      </div>
    </QueryDialog>
  );
}

export function viewSummary(workspace, source) {
  const where = source.board === -1 ? "Все доски" : (workspace.boards[source.board]?.name ?? "");
  const head = (PAGE_NAMES[source.mode] ?? PAGE_NAMES.board) + " · " + where;
  const filter = source.filter ?? {};
  const parts = [];
  if (filter.query) parts.push("«" + filter.query + "»");
  parts.push(...filterChips(filter));
  if (filter.sort) parts.push("Порядок · " + sortName(filter.sort, source.mode));
  return { head, line: parts.join("  ·  ") };
}

export function SavedViewDialog({ workspace, source, view, close, save, remove }) {
  const views = workspace.design.views ?? [];
  const [name, setName] = useState(view?.name ?? "");
  const [asking, setAsking] = useState(false);
  const trimmed = name.trim();
  const taken = !!trimmed && viewNameTaken(views, trimmed, view?.id);
  const summary = viewSummary(workspace, source);
  const record = (id, viewName) => ({
    id,
    name: viewName,
    mode: source.mode,
    board: source.board,
    filter: source.filter,
  });
  const submit = () => {
    if (!trimmed || taken) return;
    save(record(view?.id ?? newId(), trimmed));
  };
  const copy = () => {
    const own = normalizeText(trimmed) === normalizeText(view.name.trim());
    const copyName = own ? viewCopyName(views, trimmed) : trimmed;
    if (!copyName || viewNameTaken(views, copyName)) return;
    save(record(newId(), copyName));
  };
  if (asking) {
    return (
      <QueryDialog title="Удалить представление?" close={() => setAsking(false)} submit={() => remove(view)}>
        <p>{"«" + view.name + "» исчезнет из меню. Все задачи сохранятся."}</p>
        <div className="row actions">
          <button type="button" onClick={() => setAsking(false)}>
            Отмена
          </button>
          <button type="submit" className="danger">
            Удалить
          </button>
        </div>
      </QueryDialog>
    );
  }
  return (
    <QueryDialog title={view ? "Изменить представление" : "Сохранить представление"} close={close} submit={submit}>
      <label className="field">
        <span>Название</span>
        <input
          value={name}
          required
          maxLength={90}
          placeholder="Например, важные на неделю"
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      {taken ? (
        <p className="error" role="alert">
          Это название уже занято.
        </p>
      ) : null}
      <div className="viewSummary">
        <strong>{summary.head}</strong>
        {summary.line ? <p>{summary.line}</p> : null}
      </div>
      <div className="row actions">
        {view ? (
          <IconButton name="trash" label="Удалить представление" className="danger" action={() => setAsking(true)} />
        ) : null}
        {view ? (
          <button type="button" disabled={!trimmed} onClick={copy}>
            Создать копию
          </button>
        ) : null}
        <button type="button" onClick={close}>
          Отмена
        </button>
        <button type="submit" className="primary" disabled={!trimmed || taken}>
          {view ? "Обновить" : "Сохранить"}
        </button>
      </div>
    </QueryDialog>
  );
}
