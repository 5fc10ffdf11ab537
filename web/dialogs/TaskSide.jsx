// The side blocks of the task editor: lane and priority, dates and reminders, labels, progress
// and the cover choice.
import { IconButton } from "../components/Icon.jsx";
import { DateField } from "../components/pickers.jsx";
import { addDays, isFutureMinute, nowMinute, shiftDay } from "../model/dates.js";
import { formatMoment } from "../model/dateTexts.js";
import { REMINDER_OFFSETS, REPEAT_UNITS, catchUpDue, repeatDue } from "../model/due.js";
import { labelColor } from "../model/look.js";
import { PRIORITY_NAMES, boardLabels, checklistCount, taskProgress } from "../model/records.js";
import { isOverdue } from "../model/search.js";
import { fullDay } from "../model/stats.js";
import { draftReminder } from "../model/taskDraft.js";

const REPEAT_WORDS = { day: "дн.", week: "нед.", month: "мес.", year: "лет" };
export const COVER_TYPES = "image/png,image/jpeg,image/gif,image/webp,image/bmp,image/avif";

export function Field({ label, children }) {
  return (
    <label className="field">
      <span>{label}</span>
      {children}
    </label>
  );
}

export function LaneAndPriority({ board, task, dispatch }) {
  const set = (fields) => dispatch({ type: "task", fields });
  return (
    <>
      <Field label="Колонка">
        <select value={task.col} onChange={(e) => set({ col: Number(e.target.value) })}>
          {board.cols.map((l, i) =>
            l.bin ? null : (
              <option key={i} value={i}>
                {l.name}
              </option>
            ),
          )}
        </select>
      </Field>
      <Field label="Приоритет">
        <select value={task.p} onChange={(e) => set({ p: Number(e.target.value) })}>
          {PRIORITY_NAMES.map((name, i) => (
            <option key={i} value={i}>
              {name}
            </option>
          ))}
        </select>
      </Field>
    </>
  );
}

function RepeatFields({ repeat, due, nextLine, now, setRepeat }) {
  return (
    <>
      <Field label="Когда создавать">
        <select value={repeat.mode} onChange={(e) => setRepeat({ mode: e.target.value })}>
          <option value="done">После завершения</option>
          <option value="calendar">По календарю</option>
        </select>
      </Field>
      {repeat.unit !== "weekday" ? (
        <Field label={"Интервал, " + REPEAT_WORDS[repeat.unit]}>
          <input
            type="number"
            min={1}
            max={365}
            value={repeat.step}
            onChange={(e) => setRepeat({ step: e.target.value === "" ? 0 : Number(e.target.value) })}
          />
        </Field>
      ) : null}
      <Field label="Повторять до включительно">
        <DateField
          type="date"
          label="Повторять до включительно"
          min={due}
          value={repeat.until ?? ""}
          now={now}
          onChange={(e) => setRepeat({ until: e.target.value })}
        />
      </Field>
      <p
        className={nextLine === STEP_PROBLEM ? "fieldProblem" : "dim"}
        role={nextLine === STEP_PROBLEM ? "alert" : undefined}
      >
        {nextLine}
      </p>
    </>
  );
}

const STEP_PROBLEM = "Выберите интервал от 1 до 365.";

function ReminderSection({ state, dispatch, finished, notifications, now, today }) {
  const { task: draft, details, offset, moment, sectionOpen } = state;
  const reminder = draftReminder(state);
  const repeat = details.repeat;
  const nextDue =
    repeat && draft.due
      ? repeat.mode === "calendar"
        ? repeatDue(draft.due, repeat)
        : catchUpDue(draft.due, repeat, today)
      : "";
  // An interval out of range says so at once, where the next due day would stand.
  const badStep = repeat && !(Number.isInteger(repeat.step) && repeat.step >= 1 && repeat.step <= 365);
  const nextLine = !repeat
    ? ""
    : badStep
      ? STEP_PROBLEM
      : nextDue
        ? "Следующий срок · " + fullDay(nextDue)
        : "Следующих повторов нет";
  const status = finished
    ? "Для завершённых задач напоминания отключены."
    : reminder
      ? formatMoment(reminder.at) +
        (isFutureMinute(reminder.at, now) ? "" : " · время наступило") +
        (notifications ? "" : " · Только в Sorvik")
      : "Укажите время напоминания";
  const shown = reminder && !finished;
  return (
    <div className="reminderSection">
      <button
        type="button"
        aria-expanded={sectionOpen}
        onClick={() => dispatch({ type: "section", open: !sectionOpen })}
      >
        Напоминание и повтор
      </button>
      {sectionOpen ? (
        <>
          <Field label="Напомнить">
            <select value={offset} onChange={(e) => dispatch({ type: "offset", value: Number(e.target.value) })}>
              {REMINDER_OFFSETS.map(([value, name]) => (
                <option key={value} value={value}>
                  {value === 0 && !details.time ? "В день срока в 09:00" : name}
                </option>
              ))}
              <option value={-2}>Выбрать дату и время</option>
            </select>
          </Field>
          {offset === -2 ? (
            <Field label="Когда напомнить">
              <DateField
                type="datetime-local"
                label="Когда напомнить"
                value={moment}
                now={now}
                onChange={(e) => dispatch({ type: "moment", value: e.target.value })}
              />
            </Field>
          ) : null}
          <p className="dim" role="status">
            {status}
          </p>
          <Field label="Повторять">
            <select value={repeat?.unit ?? ""} onChange={(e) => dispatch({ type: "repeat", unit: e.target.value })}>
              <option value="">Не повторять</option>
              {Object.entries(REPEAT_UNITS).map(([unit, name]) => (
                <option key={unit} value={unit}>
                  {name}
                </option>
              ))}
            </select>
          </Field>
          {repeat ? (
            <RepeatFields
              repeat={repeat}
              due={draft.due}
              nextLine={nextLine}
              now={now}
              setRepeat={(fields) => dispatch({ type: "details", fields: { repeat: { ...repeat, ...fields } } })}
            />
          ) : null}
        </>
      ) : (
        <p className="dim">
          {(shown ? "Напомнить · " + status : "") + (nextLine ? (shown ? " · " : "") + nextLine : "")}
        </p>
      )}
    </div>
  );
}

export function DatesBlock({ state, dispatch, finished, notifications, now }) {
  const { task: draft, details } = state;
  const today = addDays(0, now);
  const late = isOverdue(draft, finished, today, nowMinute(now).slice(11));
  const due = (day) => dispatch({ type: "due", day });
  return (
    <>
      <div className="due">
        <div className="row">
          <span className="fill">Срок</span>
          {late ? <span className="red">Просрочено</span> : null}
          {draft.due ? (
            <button type="button" onClick={() => due("")}>
              Убрать срок
            </button>
          ) : null}
        </div>
        {/* Their reasons' room is kept, so a reason never moves the controls below. */}
        <DateField
          type="date"
          label="Срок"
          value={draft.due}
          now={now}
          keepRoom
          onChange={(e) => due(e.target.value)}
        />
        {draft.due ? (
          <DateField
            type="time"
            keepRoom
            label="Время"
            value={details.time ?? ""}
            now={now}
            onChange={(e) => dispatch({ type: "details", fields: { time: e.target.value } })}
          />
        ) : null}
        <div className="row">
          <button type="button" onClick={() => due(today)}>
            Сегодня
          </button>
          <button type="button" onClick={() => due(shiftDay(today, 1))}>
            Завтра
          </button>
          <button type="button" onClick={() => due(shiftDay(today, 7))}>
            +7 дней
          </button>
        </div>
      </div>
      {!draft.due ? (
        <p className="dim">Чтобы настроить повторы и напоминания, укажите срок.</p>
      ) : (
        <ReminderSection
          state={state}
          dispatch={dispatch}
          finished={finished}
          notifications={notifications}
          now={now}
          today={today}
        />
      )}
    </>
  );
}

export function LabelsBlock({ board, labels, label, dispatch, applyLabel }) {
  const setLabel = (next) => dispatch({ type: "label", label: next });
  const setLabels = (next) => dispatch({ type: "details", fields: { labels: next } });
  const catalogue = boardLabels(board).filter(
    (l) => !labels.some((c) => c.name.toLowerCase() === l.name.toLowerCase()),
  );
  return (
    <div className="labels">
      <div className="row">
        <span className="fill">Метки</span>
        <button type="button" onClick={() => setLabel({ name: "", color: "", index: -1 })}>
          Новая
        </button>
      </div>
      <div className="row chips">
        {labels.map((l, i) => (
          <span key={i} className="badge" style={{ "--tag": labelColor(l) }}>
            <button type="button" title="Изменить метку в карточке" onClick={() => setLabel({ ...l, index: i })}>
              {l.name}
            </button>
            <IconButton
              name="close"
              label={"Снять метку «" + l.name + "»"}
              action={() => setLabels(labels.filter((_, k) => k !== i))}
            />
          </span>
        ))}
      </div>
      {label ? (
        <div className="labelEdit">
          <input
            aria-label="Название метки"
            maxLength={36}
            value={label.name}
            onChange={(e) => setLabel({ ...label, name: e.target.value })}
            onKeyDown={(e) => {
              if (e.key === "Enter") {
                e.preventDefault();
                applyLabel();
              }
            }}
          />
          <input
            type="color"
            aria-label="Цвет"
            value={label.color || "#8062ee"}
            onChange={(e) => setLabel({ ...label, color: e.target.value })}
          />
          <button type="button" onClick={() => setLabel(null)}>
            Отмена
          </button>
          <button type="button" onClick={applyLabel}>
            {label.index < 0 ? "Добавить метку" : "Применить"}
          </button>
        </div>
      ) : (
        <div className="row chips">
          {catalogue.map((l) => (
            <button
              key={l.name}
              type="button"
              className="badge"
              style={{ "--tag": labelColor(l) }}
              onClick={() => setLabels([...labels, l])}
            >
              {l.name}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

export function ProgressBlock({ details, finished, dispatch }) {
  const { total, done } = checklistCount(details.lists);
  const percent = taskProgress(details, finished);
  return (
    <div className="progress">
      <div className="row">
        <span className="fill">Прогресс</span>
        <span>{percent}%</span>
      </div>
      {finished || total ? (
        <span className="track">
          <i style={{ width: percent + "%" }} />
        </span>
      ) : (
        <input
          type="range"
          min={0}
          max={100}
          aria-label="Прогресс задачи"
          value={details.percent ?? 0}
          onChange={(e) => dispatch({ type: "details", fields: { percent: Number(e.target.value) } })}
        />
      )}
      <small className="dim">
        {finished
          ? "Статус «Готово»"
          : total
            ? "Выполнено пунктов · " + done + " из " + total
            : "Ручная оценка без чек-листа"}
      </small>
    </div>
  );
}

export function CoverChoice({ art, dispatch, addFiles }) {
  return (
    <div className="coverChoice">
      <span>Обложка</span>
      <label className="button">
        Загрузить изображение
        <input
          type="file"
          accept={COVER_TYPES}
          hidden
          onChange={(event) => addFiles([...event.target.files].slice(0, 1), true)}
        />
      </label>
      {[
        ["valley", "Долина"],
        ["loot", "Предметы"],
      ].map(([id, name]) => (
        <button
          key={id}
          type="button"
          aria-pressed={art === id}
          onClick={() => dispatch({ type: "task", fields: { art: art === id ? "" : id } })}
        >
          {name}
        </button>
      ))}
    </div>
  );
}
