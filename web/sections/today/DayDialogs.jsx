// The dialogs of my day: the task picker, finishing into a done lane, the day's review and a
// meeting of the schedule.
import { useMemo, useState } from "react";
import { DayDialog } from "../../components/confirm.jsx";
import { Icon } from "../../components/Icon.jsx";
import { longDate } from "../../model/dateTexts.js";
import { pickerRows } from "../../model/day.js";
import { dayLabel } from "../../model/search.js";
import { FocusMinutesToday } from "./DayRows.jsx";

const PAGE = 30;

export function FinishDialog({ lanes, finish, close }) {
  return (
    <DayDialog title="Завершить задачу" close={close}>
      {lanes.length ? (
        <>
          <p>Выберите колонку со статусом «Готово».</p>
          <div className="row">
            {lanes.map((lane) => (
              <button key={lane.index} type="button" onClick={() => finish(lane.index)}>
                {lane.name}
              </button>
            ))}
          </div>
        </>
      ) : (
        <>
          <p>На доске нет открытой колонки со статусом «Готово».</p>
          <button type="button" className="primary" onClick={() => finish("create")}>
            Создать «Готово» и завершить
          </button>
        </>
      )}
      <div className="row actions">
        <button type="button" onClick={close}>
          Отмена
        </button>
      </div>
    </DayDialog>
  );
}

export function ReviewDialog({ day, isToday, model, personal, tomorrow, unplan, close }) {
  return (
    <DayDialog title="Итоги дня" close={close}>
      <p className="dim">
        {longDate(day) + " · "}
        <FocusMinutesToday personal={personal} day={day} unit=" фокуса" />
      </p>
      <h3>{"Выполнено · " + model.done.length}</h3>
      {model.done.map((row) => (
        <p key={row.task.id}>{row.task.name}</p>
      ))}
      <h3>{"Осталось · " + model.remaining.length}</h3>
      {model.remaining.map((row) => (
        <div key={row.task.id} className="row">
          <span className="fill">{row.task.name}</span>
          <button type="button" onClick={() => tomorrow(row)}>
            {isToday ? "На завтра" : "На следующий день"}
          </button>
          <button type="button" onClick={() => unplan(row)}>
            Убрать из плана
          </button>
        </div>
      ))}
    </DayDialog>
  );
}

export function MeetingDialog({ day, item, close }) {
  const event = item.event ?? {};
  const when = event.end ? ` ${item.time} – ${event.end}` : item.time ? " " + item.time : " Весь день";
  return (
    <DayDialog title="Встреча" close={close}>
      <h3>{item.title}</h3>
      <p>{longDate(day) + " ·" + when}</p>
      {event.place ? <p>{event.place}</p> : null}
      {event.description ? <p className="dayDescription">{event.description}</p> : null}
      <p className="dim">{item.source + " · Только чтение"}</p>
    </DayDialog>
  );
}

export function Picker({ workspace, byId, day, main, context, close, choose }) {
  const [query, setQuery] = useState("");
  const [shown, setShown] = useState(PAGE);
  const rows = useMemo(() => pickerRows(workspace, byId, day, main, query), [workspace, byId, day, main, query]);
  const total = workspace.personal.days[day]?.length ?? 0;
  return (
    <DayDialog title={main ? "Выбрать главное" : "Добавить в план"} close={close} className="taskPicker">
      <input
        type="search"
        aria-label="Поиск по доскам"
        placeholder="Название задачи, доска или метка…"
        value={query}
        autoFocus
        onChange={(e) => {
          setQuery(e.target.value);
          setShown(PAGE);
        }}
      />
      <div className="pickerRows">
        {rows.slice(0, shown).map(({ key, row, planned }) => {
          const board = workspace.boards[row.board];
          const line =
            [board.name, board.cols[row.task.col]?.name].filter(Boolean).join(" · ") +
            (planned ? " · В плане" : "") +
            (row.task.due ? " · " + dayLabel(row.task.due, context) : "");
          return (
            <button key={key} type="button" className="row pickerRow" onClick={() => choose(row)}>
              <span className="fill">
                <strong>{row.task.name}</strong>
                <span className="line">{line}</span>
              </span>
              <Icon name={main ? "star" : "plus"} />
            </button>
          );
        })}
        {rows.length ? null : (
          <p className="dim">{query.trim() ? "Нет подходящих задач." : "Нет других незавершённых задач."}</p>
        )}
        {rows.length > shown ? (
          <button type="button" onClick={() => setShown(shown + PAGE)}>
            Показать ещё
          </button>
        ) : null}
      </div>
      <div className="row actions">
        <span className="fill dim">{longDate(day) + " · В плане " + total}</span>
        <button type="button" className="primary" onClick={close}>
          Готово
        </button>
      </div>
    </DayDialog>
  );
}
