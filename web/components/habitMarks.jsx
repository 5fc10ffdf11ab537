// The habit pieces shared by the habits page and my day: the mark dialog, the quick mark and
// the my-day habit widget.
import { memo, useState } from "react";
import "./daily.css";
import { WindowedRows } from "./WindowedRows.jsx";
import { DayDialog, confirmDiscard } from "./confirm.jsx";
import {
  dayStatus,
  habitColorStyle,
  isDue,
  isYesNo,
  markSubmit,
  markText,
  planFor,
  quickMark,
  targetText,
} from "../model/habits.js";
import { longDate } from "../model/dateTexts.js";
import { errorText } from "../model/errors.js";

const dateText = longDate;

// `save(mark or null)` throws with the model's message, which stays in the dialog.
export function MarkDialog({ habit, date, save, close }) {
  const mark = habit.log[date];
  const yesNo = isYesNo(habit.kind);
  const [value, setValue] = useState(
    !yesNo && mark?.value !== undefined && mark?.value !== null ? String(mark.value) : "",
  );
  const [note, setNote] = useState(mark?.note ?? "");
  const [error, setError] = useState("");
  const changed =
    note !== (mark?.note ?? "") ||
    (!yesNo && value !== (mark?.value !== undefined && mark?.value !== null ? String(mark.value) : ""));
  const attempt = (next) => {
    try {
      save(next);
    } catch (e) {
      setError(errorText(e));
    }
  };
  const requestClose = async () => {
    if (!changed || (await confirmDiscard())) close();
  };
  const submit = markSubmit(habit, mark, value);
  const onSubmit = (event) => {
    event.preventDefault();
    if (yesNo || submit.disabled) return;
    if (submit.remove) return attempt(null);
    const number = Number(value.replace(",", "."));
    attempt({ skip: false, value: value.trim() === "" ? NaN : number, note: note.trim() });
  };
  const plan = planFor(habit, date);
  const labels =
    habit.kind === "avoid" ? ["Удалось воздержаться", "Не удалось воздержаться"] : ["Выполнено", "Не выполнено"];
  return (
    <DayDialog title={habit.name} close={requestClose} unsaved={changed} className="habitDialog">
      <form className="habitForm" onSubmit={onSubmit}>
        <p className="dim">
          {dateText(date)}
          {plan ? " · " + targetText(habit, plan) : ""}
        </p>
        {yesNo ? (
          <div className="row yesNo">
            {[1, 0].map((v, i) => (
              <button
                key={v}
                type="button"
                aria-pressed={mark?.value === v && !mark?.skip}
                onClick={() => attempt({ skip: false, value: v, note: note.trim() })}
              >
                {labels[i]}
              </button>
            ))}
          </div>
        ) : (
          <label className="field">
            <span>{"Итого за день · " + habit.unit}</span>
            <input
              type="number"
              min="0"
              max="99999999"
              step={habit.kind === "steps" ? 1 : 0.01}
              placeholder="Нет данных"
              value={value}
              onChange={(e) => setValue(e.target.value)}
            />
          </label>
        )}
        {habit.kind === "steps" ? (
          <p className="note">Введите итог за день. Пустое поле оставит день без данных.</p>
        ) : null}
        <label className="field">
          <span>Заметка</span>
          <textarea maxLength={1000} placeholder="По желанию" value={note} onChange={(e) => setNote(e.target.value)} />
        </label>
        <p className="alert" role="alert">
          {error}
        </p>
        <p className="note">Пропуск исключает день из расчёта серии.</p>
        <div className="row actions">
          {mark ? (
            <button type="button" className="danger" onClick={() => attempt(null)}>
              Удалить отметку
            </button>
          ) : null}
          <button type="button" onClick={() => attempt({ skip: true, note: note.trim() })}>
            Пропустить
          </button>
          <span className="fill" />
          <button type="submit" className="primary" disabled={submit.disabled}>
            {submit.label}
          </button>
        </div>
      </form>
    </DayDialog>
  );
}

// The quick mark of a due day up to today. `mark(value or null)` toggles; `openDialog()` opens
// the mark dialog.
export function QuickMark({ habit, date, mark, openDialog }) {
  const current = habit.log[date];
  const text = markText(habit, current);
  const done = dayStatus(habit, date) === "done";
  const onClick = () => {
    const action = quickMark(habit, date);
    if (action.dialog) openDialog();
    else mark(action.mark);
  };
  const yesNo = isYesNo(habit.kind);
  return (
    <span className="quickMark">
      <button
        type="button"
        className={"habitMark" + (done ? " reached" : "")}
        style={habitColorStyle(habit.color)}
        title={habit.name + " · " + (text || (yesNo ? "Отметить" : "Ввести"))}
        onClick={onClick}
      >
        {text || (yesNo ? "Отметить" : "Ввести")}
      </button>
      {yesNo ? (
        <button
          type="button"
          className="ic editMark"
          aria-label={"Изменить отметку · " + habit.name}
          title={"Изменить отметку · " + habit.name}
          onClick={openDialog}
        >
          …
        </button>
      ) : null}
    </span>
  );
}

// One habit's row: `mark` and `openDialog` stay the same between renders, so marking a habit
// draws only its own row again.
const HabitRow = memo(function HabitRow({ habit, day, today, mark, openDialog }) {
  return (
    <div className="row habitRow" style={habitColorStyle(habit.color)}>
      <span className="fill">
        <strong>{habit.name}</strong>
        <span className="dim">{targetText(habit, planFor(habit, day))}</span>
      </span>
      {day <= today ? (
        <QuickMark habit={habit} date={day} mark={(m) => mark(habit, m)} openDialog={() => openDialog(habit)} />
      ) : null}
    </div>
  );
});

// My day's habits: one row per habit due on the day.
export const HabitWidget = memo(function HabitWidget({ habits, day, today, mark, openDialog, openPage }) {
  const due = habits.filter((h) => isDue(h, day));
  return (
    <div className="habitWidget">
      {due.length ? (
        <WindowedRows
          className="habitRows"
          count={due.length}
          pitch={44}
          gap={6}
          row={(i) => (
            <HabitRow key={due[i].id} habit={due[i]} day={day} today={today} mark={mark} openDialog={openDialog} />
          )}
        />
      ) : null}
      <button type="button" className="link" onClick={openPage}>
        {due.length
          ? "Все привычки"
          : habits.length
            ? "Нет привычек на этот день · Открыть трекер"
            : "Добавить привычку"}
      </button>
    </div>
  );
});
