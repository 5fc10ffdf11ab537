// The editor of a stand-alone reminder: name, first moment, recurrence and a preview.
import { useId, useState } from "react";
import { Icon, IconButton } from "../components/Icon.jsx";
import { confirmAction, confirmDiscard } from "../components/confirm.jsx";
import { useModalDialog } from "../components/useModalDialog.js";
import { ClockPicker, DayPicker } from "../components/pickers.jsx";
import { addDays, weekdayOf } from "../model/dates.js";
import { WEEKDAY_SHORT, shortDay } from "../model/dateTexts.js";
import { removeReminder, saveReminder } from "../model/changes.js";
import { newId } from "../model/ids.js";
import { postponeRecord } from "../model/due.js";
import { recurrenceName } from "../model/recurrence.js";
import { useNow } from "../components/useNow.js";
import {
  REPEAT_MODES,
  draftProblem,
  draftRecurrence,
  firstMoment,
  previewMoments,
  startDraft,
} from "../model/reminderDraft.js";

// The repeat choice of a reminder, with its fields and a preview of the next moments.
function RepeatPanel({ draft, set, picker, setPicker, chooseMode, rule, problem, first, short }) {
  return (
    <div className="repeatPanel">
      <span>Повторять</span>
      <div className="row segmented">
        {Object.entries(REPEAT_MODES).map(([mode, name]) => (
          <button key={mode} type="button" aria-pressed={draft.mode === mode} onClick={() => chooseMode(mode)}>
            {name}
          </button>
        ))}
      </div>
      {draft.mode === "daily" ? (
        <div className="row">
          <span>Раз в</span>
          <input
            type="number"
            aria-label="Интервал в днях"
            min={1}
            max={365}
            required
            value={draft.step}
            onChange={(e) => set({ step: e.target.value })}
          />
          <span>{draft.step === "1" ? "день" : "дн."}</span>
        </div>
      ) : null}
      {draft.mode === "weekly" ? (
        <div className="row weekdays">
          {WEEKDAY_SHORT.map((name, i) => (
            <button
              key={name}
              type="button"
              aria-pressed={draft.weekdays.includes(i)}
              onClick={() =>
                set({
                  weekdays: draft.weekdays.includes(i)
                    ? draft.weekdays.filter((d) => d !== i)
                    : [...draft.weekdays, i].sort(),
                })
              }
            >
              {name}
            </button>
          ))}
          <button type="button" onClick={() => set({ weekdays: [0, 1, 2, 3, 4] })}>
            По будням
          </button>
          <button type="button" onClick={() => set({ weekdays: [5, 6] })}>
            По выходным
          </button>
        </div>
      ) : null}
      {draft.mode === "monthly" && Number(draft.day.slice(8)) > 28 ? (
        <p className="dim">В коротком месяце напомним в его последний день.</p>
      ) : null}
      {draft.mode === "dates" && picker !== "start" ? (
        <button type="button" onClick={() => setPicker("start")}>
          Выбрать даты в календаре
        </button>
      ) : null}
      {draft.mode !== "once" && draft.mode !== "dates" ? (
        <button type="button" onClick={() => setPicker(picker === "end" ? "" : "end")}>
          {draft.until ? "До " + shortDay(draft.until, true) + " включительно" : "Без даты окончания"}
        </button>
      ) : null}
      {rule && !problem ? (
        <p className="preview">
          <strong>{recurrenceName(rule)}</strong>
          {" · " +
            previewMoments(first, rule)
              .map((m) => short(m.slice(0, 10)))
              .join("  ·  ") +
            " в " +
            first.slice(11)}
        </p>
      ) : null}
    </div>
  );
}

// The draft and the picker open over it. Choosing a mode, a day or a quick time keeps the day,
// the weekdays and the dates in step with each other.
function useReminderDraft(reminder, seed, now) {
  const [start] = useState(() => startDraft(reminder, seed, now));
  const [draft, setDraft] = useState(start);
  const [picker, setPicker] = useState("");
  const [submitError, setSubmitError] = useState("");
  const set = (fields) => {
    setSubmitError("");
    setDraft((d) => ({ ...d, ...fields }));
  };
  const changed =
    ["name", "day", "time", "mode", "step", "until"].some((k) => draft[k] !== start[k]) ||
    draft.weekdays.join() !== start.weekdays.join() ||
    draft.dates.join() !== start.dates.join();
  const chooseMode = (mode) => {
    const fields = { mode };
    if (draft.mode === "dates" && mode !== "dates" && draft.dates.length) fields.day = draft.dates[0];
    if (mode === "dates") {
      if (draft.dayChosen && !draft.dates.length) fields.dates = [draft.day];
      setPicker("start");
    } else setPicker("");
    set(fields);
  };
  const chooseDay = (day) => {
    if (picker === "end") {
      set({ until: day });
      setPicker("");
    } else if (draft.mode === "dates") {
      set({ dates: draft.dates.includes(day) ? draft.dates.filter((d) => d !== day) : [...draft.dates, day].sort() });
    } else {
      set({
        day,
        dayChosen: true,
        ...(draft.mode === "weekly" || reminder?.repeat?.kind === "weekly" ? {} : { weekdays: [weekdayOf(day)] }),
      });
      setPicker("");
    }
  };
  const quick = (at) => {
    set({
      day: at.slice(0, 10),
      time: at.slice(11, 16),
      dayChosen: true,
      ...(draft.mode === "weekly" ? {} : { weekdays: [weekdayOf(at.slice(0, 10))] }),
    });
    setPicker("");
  };
  return { start, draft, set, picker, setPicker, submitError, setSubmitError, changed, chooseMode, chooseDay, quick };
}

// The day or time picker open under the schedule, with its own shortcuts.
function PickerArea({ draft, set, picker, setPicker, chooseDay, minDay, today }) {
  return (
    <div className="pickerArea">
      {picker === "time" ? (
        <ClockPicker value={draft.time} choose={(time) => set({ time })} />
      ) : (
        <DayPicker
          days={
            picker === "end" ? (draft.until ? [draft.until] : []) : draft.mode === "dates" ? draft.dates : [draft.day]
          }
          min={minDay}
          initial={picker === "end" ? draft.until || minDay : draft.day}
          select={chooseDay}
          multi={draft.mode === "dates" && picker === "start"}
          today={today}
        />
      )}
      <div className="row">
        {picker === "time" ? (
          <span className="dim fill">Можно ввести с клавиатуры</span>
        ) : picker === "end" ? (
          <button
            type="button"
            onClick={() => {
              set({ until: "" });
              setPicker("");
            }}
          >
            Без окончания
          </button>
        ) : draft.mode === "dates" ? (
          <button type="button" onClick={() => set({ dates: [] })}>
            Очистить
          </button>
        ) : (
          <button type="button" onClick={() => chooseDay(today)}>
            Сегодня
          </button>
        )}
        <button type="button" onClick={() => setPicker("")}>
          Готово
        </button>
      </div>
    </div>
  );
}

// The first day (or the dates chosen) and the time, each opening its picker.
function Schedule({ draft, picker, setPicker }) {
  const dayLabel = draft.mode === "dates" ? "Выбранные даты" : draft.mode === "once" ? "Дата" : "Начало";
  const dayValue =
    draft.mode === "dates"
      ? draft.dates.length
        ? "Выбрано · " + draft.dates.length
        : "Выбрать даты"
      : shortDay(draft.day, true);
  return (
    <div className="row schedule">
      <div className="field fill">
        <span>{dayLabel}</span>
        <button
          type="button"
          className="trigger"
          aria-label="Выбрать дату"
          onClick={() => setPicker(picker === "start" ? "" : "start")}
        >
          {dayValue}
        </button>
      </div>
      <div className="field">
        <span>Время</span>
        <button
          type="button"
          className="trigger"
          aria-label="Выбрать время"
          onClick={() => setPicker(picker === "time" ? "" : "time")}
        >
          {draft.time}
        </button>
      </div>
    </div>
  );
}

// The moments a reminder is most often set for.
function QuickTimes({ quick, now }) {
  return (
    <div className="row quick">
      <button type="button" onClick={() => quick(postponeRecord(10, now).at)}>
        Через 10 мин
      </button>
      <button type="button" onClick={() => quick(postponeRecord(60, now).at)}>
        Через час
      </button>
      <button type="button" onClick={() => quick(addDays(1, now) + "T09:00")}>
        Завтра в 09:00
      </button>
    </div>
  );
}

export function ReminderEditor({ reminder, seed, now, inside = false, close, save, remove }) {
  const { start, draft, set, picker, setPicker, submitError, setSubmitError, changed, chooseMode, chooseDay, quick } =
    useReminderDraft(reminder, seed, now);
  const ref = useModalDialog(() => requestClose());
  const titleId = useId();
  const today = addDays(0, now);
  const thisYear = today.slice(0, 4);
  const first = firstMoment(draft);
  const problem = draftProblem(draft, now);
  const rule = draftRecurrence(draft, reminder?.repeat, start.day);
  async function requestClose() {
    if (picker) {
      setPicker("");
      return;
    }
    if (changed && !(await confirmDiscard())) return;
    close();
  }

  const submit = () => {
    if (!draft.name.trim()) {
      setSubmitError("Введите название напоминания.");
      return;
    }
    if (problem || !first) {
      setSubmitError(problem || "Выберите будущее время.");
      return;
    }
    save({
      id: reminder?.id ?? seed?.id ?? newId(),
      name: draft.name.trim(),
      at: first,
      ...(rule ? { repeat: rule } : {}),
    });
  };
  const hideProblem = draft.mode === "dates" && !draft.dates.length && picker === "start";
  const errorLine = submitError || (hideProblem ? "" : problem);
  const minDay = picker === "end" ? (first ? first.slice(0, 10) : draft.day) : today;
  const short = (d) => shortDay(d, d.slice(0, 4) !== thisYear);

  return (
    <dialog
      ref={ref}
      className="popup reminderEditor"
      aria-labelledby={titleId}
      data-unsaved={changed ? "" : undefined}
      onKeyDown={(event) => {
        if (event.key === "Escape" && !event.isComposing && !event.defaultPrevented) {
          event.preventDefault();
          event.stopPropagation();
          requestClose();
        }
      }}
    >
      <form
        onSubmit={(event) => {
          event.preventDefault();
          submit();
        }}
        onClick={() => submitError && setSubmitError("")}
      >
        <div className="row dialogHead">
          <Icon name="bell" />
          <h2 id={titleId}>{reminder ? "Изменить напоминание" : "Новое напоминание"}</h2>
          <IconButton name="close" label="Закрыть" action={requestClose} />
        </div>
        <label className="field">
          <span>Название</span>
          <input
            required
            autoFocus
            placeholder="О чём напомнить?"
            value={draft.name}
            onChange={(e) => set({ name: e.target.value })}
          />
        </label>
        <Schedule draft={draft} picker={picker} setPicker={setPicker} />
        {picker ? (
          <PickerArea
            draft={draft}
            set={set}
            picker={picker}
            setPicker={setPicker}
            chooseDay={chooseDay}
            minDay={minDay}
            today={today}
          />
        ) : null}
        {draft.mode !== "dates" ? <QuickTimes quick={quick} now={now} /> : null}
        <RepeatPanel
          draft={draft}
          set={set}
          picker={picker}
          setPicker={setPicker}
          chooseMode={chooseMode}
          rule={rule}
          problem={problem}
          first={first}
          short={short}
        />
        <p className="error" role="alert">
          {errorLine}
        </p>
        {inside ? <p className="dim">Напоминание появится только в Sorvik.</p> : null}
        <div className="row actions">
          {reminder?.repeat ? (
            <button
              type="button"
              className="danger"
              onClick={async () => {
                if (await confirmAction("Удалить всю серию напоминаний?")) remove();
              }}
            >
              Удалить серию
            </button>
          ) : null}
          <span className="fill" />
          <button type="button" onClick={requestClose}>
            Отмена
          </button>
          <button type="submit" className="primary">
            {reminder ? "Сохранить" : "Добавить"}
          </button>
        </div>
      </form>
    </dialog>
  );
}

export function ReminderPanel({ panel, workspace, commit, close, setFilter, now: given }) {
  const now = useNow(given);
  const reminder = panel.item ?? panel.reminder ?? null;
  const inside = workspace.design.alerts?.mode === "inside";
  const save = (next) => {
    setFilter?.(null);
    commit(saveReminder(workspace, next));
    close();
  };
  const remove = () => {
    setFilter?.(null);
    commit(removeReminder(workspace, reminder.id));
    close();
  };
  return (
    <ReminderEditor
      reminder={reminder}
      seed={panel.seed}
      now={now}
      inside={inside}
      close={close}
      save={save}
      remove={remove}
    />
  );
}
