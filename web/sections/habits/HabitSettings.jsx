// The dialog that creates or changes a habit.
import { useState } from "react";
import { DayDialog, confirmAction, confirmDiscard } from "../../components/confirm.jsx";
import { DateField, refusedDate } from "../../components/pickers.jsx";
import {
  GOAL_LABELS,
  HABIT_COLORS,
  HABIT_COLOR_NAMES,
  HABIT_EXAMPLES,
  HABIT_KINDS,
  habitForm,
  habitGroups,
  habitReminderTime,
  habitColorStyle,
  saveHabit,
  saveHabitForm,
  showsGoal,
  showsUnit,
  withKind,
} from "../../model/habits.js";
import { errorText } from "../../model/errors.js";

const WEEK = ["Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"];
const NOTES = {
  steps: "Вводите итог вручную. Дни без данных не влияют на серию.",
  avoid: "Каждый день отмечайте, удалось ли воздержаться.",
};

const clock = () => Date.now();

export function HabitSettings({ workspace, habit, example, today, commit, close }) {
  const initial = useState(() => habitForm(habit, habit ? habitReminderTime(workspace, habit) : "", today, example))[0];
  const [form, setForm] = useState(initial);
  const [error, setError] = useState("");
  const marked = !!habit && Object.keys(habit.log).length > 0;
  const set = (fields) => setForm((f) => ({ ...f, ...fields }));
  const changed = JSON.stringify(form) !== JSON.stringify(initial);
  const requestClose = async () => {
    if (!changed || (await confirmDiscard())) close();
  };
  const submit = (event) => {
    event.preventDefault();
    const typed = refusedDate(event.currentTarget);
    if (typed) return typed.field.focus();
    try {
      const saved = saveHabitForm(workspace, habit, form, today, clock());
      commit(saved.workspace, saved.id);
    } catch (e) {
      setError(errorText(e));
    }
  };
  const remove = async () => {
    if (await confirmAction("Удалить привычку «" + habit.name + "», всю её историю и напоминания?"))
      commit(saveHabit(workspace, habit, null, clock(), true), "");
  };
  const groups = habitGroups(workspace.personal.habits ?? []);
  const kind = form.kind;
  return (
    <DayDialog
      title={habit ? "Настроить привычку" : "Новая привычка"}
      close={requestClose}
      unsaved={changed}
      className="habitSettings"
    >
      <form className="habitSettingsForm" onSubmit={submit} noValidate>
        {!habit && !form.name ? (
          <label className="field">
            <span>Заполнить по примеру…</span>
            <select
              aria-label="Заполнить по примеру…"
              value=""
              onChange={(e) => {
                const chosen = HABIT_EXAMPLES.find((x) => x.name === e.target.value);
                if (chosen) setForm(habitForm(null, "", today, chosen));
              }}
            >
              <option value="">Заполнить по примеру…</option>
              {HABIT_EXAMPLES.map((x) => (
                <option key={x.name} value={x.name}>
                  {x.name}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        <label className="field">
          <span>Название</span>
          <input
            name="name"
            required
            placeholder="Например, читать перед сном"
            value={form.name}
            onChange={(e) => set({ name: e.target.value })}
          />
        </label>
        <label className="field">
          <span>Как отслеживать</span>
          <select
            name="kind"
            value={kind}
            disabled={marked}
            onChange={(e) => setForm((f) => withKind(f, e.target.value, habit))}
          >
            {Object.entries(HABIT_KINDS).map(([id, k]) => (
              <option key={id} value={id}>
                {k.name}
              </option>
            ))}
          </select>
        </label>
        <label className="field">
          <span>Группа</span>
          <input
            name="group"
            list="habitGroups"
            placeholder="Без группы"
            value={form.group}
            onChange={(e) => set({ group: e.target.value })}
          />
          <datalist id="habitGroups">
            {groups.map((g) => (
              <option key={g} value={g} />
            ))}
          </datalist>
        </label>
        <GoalFields form={form} set={set} kind={kind} marked={marked} />
        <ScheduleFields form={form} set={set} habit={habit} today={today} />
        <label className="check">
          <input
            type="checkbox"
            name="remind"
            checked={form.remind}
            onChange={(e) => set({ remind: e.target.checked })}
          />
          Напоминать в дни выполнения
        </label>
        {form.remind ? (
          <label className="field">
            <span>Время напоминания</span>
            <DateField
              name="time"
              type="time"
              label="Время напоминания"
              value={form.time}
              onChange={(e) => set({ time: e.target.value })}
            />
          </label>
        ) : null}
        <p className="alert" role="alert">
          {error}
        </p>
        <div className="row actions">
          {habit ? (
            <button type="button" className="danger" onClick={remove}>
              Удалить привычку
            </button>
          ) : null}
          <span className="fill" />
          <button type="button" onClick={requestClose}>
            Отмена
          </button>
          <button type="submit" className="primary">
            {habit ? "Сохранить" : "Создать"}
          </button>
        </div>
      </form>
    </DayDialog>
  );
}

function ScheduleFields({ form, set, habit, today }) {
  return (
    <fieldset>
      <legend>Расписание</legend>
      <div className="row schedule">
        {[
          ["daily", "Каждый день"],
          ["weekly", "По дням недели"],
          ["interval", "С интервалом"],
        ].map(([id, text]) => (
          <label key={id} className="check">
            <input type="radio" name="schedule" checked={form.schedule === id} onChange={() => set({ schedule: id })} />
            {text}
          </label>
        ))}
      </div>
      {form.schedule === "weekly" ? (
        <div className="row weekdays">
          {WEEK.map((w, i) => (
            <button
              key={w}
              type="button"
              aria-pressed={form.days.includes(i)}
              onClick={() =>
                set({ days: form.days.includes(i) ? form.days.filter((d) => d !== i) : [...form.days, i] })
              }
            >
              {w}
            </button>
          ))}
        </div>
      ) : null}
      {form.schedule === "interval" ? (
        <label className="field">
          <span>Интервал в днях</span>
          <input
            name="step"
            type="number"
            min="2"
            max="365"
            step="1"
            value={form.step}
            onChange={(e) => set({ step: e.target.value })}
          />
        </label>
      ) : null}
      {habit ? null : (
        <label className="field">
          <span>Дата начала</span>
          <DateField
            name="start"
            type="date"
            label="Дата начала"
            min="1900-01-01"
            max={today}
            value={form.start}
            onChange={(e) => set({ start: e.target.value })}
          />
        </label>
      )}
    </fieldset>
  );
}

function GoalFields({ form, set, kind, marked }) {
  return (
    <>
      {showsGoal(kind) ? (
        <label className="field">
          <span>{GOAL_LABELS[kind]}</span>
          <input
            name="goal"
            type="number"
            min={kind === "limit" || kind === "steps" ? 0 : 0.01}
            max="99999999"
            step={kind === "steps" ? 1 : 0.01}
            required={kind !== "steps"}
            placeholder={kind === "steps" ? "Без цели" : undefined}
            value={form.goal}
            onChange={(e) => set({ goal: e.target.value })}
          />
        </label>
      ) : null}
      {showsUnit(kind) ? (
        <label className="field">
          <span>Единица</span>
          <input
            name="unit"
            required
            readOnly={marked}
            value={form.unit}
            onChange={(e) => set({ unit: e.target.value })}
          />
        </label>
      ) : null}
      {NOTES[kind] ? <p className="note">{NOTES[kind]}</p> : null}
      <fieldset className="colors">
        <legend>Цвет</legend>
        <div className="row">
          {HABIT_COLORS.map((c) => (
            <button
              key={c}
              type="button"
              className="colorDot"
              style={habitColorStyle(c)}
              aria-label={HABIT_COLOR_NAMES[c]}
              title={HABIT_COLOR_NAMES[c]}
              aria-pressed={form.color === c}
              onClick={() => set({ color: c })}
            />
          ))}
        </div>
      </fieldset>
    </>
  );
}
