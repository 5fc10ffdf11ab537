// The form that creates, changes or deletes a counter with its reminders and cover.
import { useRef, useState } from "react";
import { DayDialog, confirmAction, confirmDiscard } from "../../components/confirm.jsx";
import { Icon } from "../../components/Icon.jsx";
import { DateField, refusedDate } from "../../components/pickers.jsx";
import { readAttachment } from "../../api/attachments.js";
import { addDays } from "../../model/dates.js";
import {
  COUNTER_COLORS,
  COUNTER_COLOR_NAMES,
  COUNTER_ICONS,
  COUNTER_LEADS,
  COUNTER_REPEATS,
  COUNTER_UNITS,
  counterFormProblem,
  daysText,
  saveCounter,
  withCounterDay,
} from "../../model/counters.js";
import { errorText } from "../../model/errors.js";

const clock = () => Date.now();

export function CounterForm({ workspace, draft, close, save, now }) {
  const [counter, setCounter] = useState(draft.counter);
  const [settings, setSettings] = useState(draft.settings);
  const [error, setError] = useState("");
  const [reading, setReading] = useState(false);
  const fileInput = useRef(null);
  const today = addDays(0, now);
  const set = (fields) => setCounter((c) => ({ ...c, ...fields }));
  const setDay = (fields) => setCounter((c) => withCounterDay(c, fields, today));
  const changed = JSON.stringify([counter, settings]) !== JSON.stringify([draft.counter, draft.settings]);
  const requestClose = async () => {
    if (!changed || (await confirmDiscard())) close();
  };
  const submit = (event) => {
    event.preventDefault();
    if (reading) return;
    const typed = refusedDate(event.currentTarget);
    if (typed) return typed.field.focus();
    const problem = counterFormProblem(counter, settings, now);
    if (problem) return setError(problem);
    try {
      save(
        saveCounter(workspace, { ...counter, name: counter.name.trim(), note: counter.note.trim() }, settings, clock()),
      );
    } catch (e) {
      setError(errorText(e));
    }
  };
  const remove = async () => {
    if (await confirmAction("Удалить счётчик «" + counter.name + "» и его напоминания?"))
      save(saveCounter(workspace, draft.counter, null, clock(), true));
  };
  const chooseCover = async (file) => {
    if (!file) return;
    setReading(true);
    setError("");
    try {
      const { attachment } = await readAttachment(file);
      if (!attachment.thumb?.startsWith("data:image/jpeg")) throw new Error("Не удалось открыть изображение.");
      set({ cover: attachment.thumb });
    } catch (e) {
      setError(errorText(e));
    } finally {
      setReading(false);
    }
  };
  const until = counter.mode === "until";
  const alertsOn = settings.day || settings.lead > 0;
  return (
    <DayDialog
      title={draft.isNew ? "Новый счётчик" : "Настроить счётчик"}
      close={requestClose}
      unsaved={changed}
      className="counterDialog"
    >
      <form className="counterForm" onSubmit={submit} noValidate>
        <label className="field">
          <span>Название</span>
          <input
            name="name"
            required
            placeholder="Например, поездка на море"
            value={counter.name}
            onChange={(e) => set({ name: e.target.value })}
          />
        </label>
        <div className="row modes" role="group" aria-label="Режим">
          <button type="button" aria-pressed={until} onClick={() => setDay({ mode: "until" })}>
            До события
          </button>
          <button type="button" aria-pressed={!until} onClick={() => setDay({ mode: "since" })}>
            С события
          </button>
        </div>
        <WhenFields counter={counter} set={set} setDay={setDay} today={today} until={until} />
        <label className="check">
          <input
            type="checkbox"
            name="pinned"
            checked={!!counter.pinned}
            onChange={(e) => set({ pinned: e.target.checked })}
          />
          В избранное и в «Мой день»
        </label>
        <AlertFields settings={settings} setSettings={setSettings} alertsOn={alertsOn} />
        <LooksFields
          counter={counter}
          set={set}
          setCounter={setCounter}
          reading={reading}
          fileInput={fileInput}
          chooseCover={chooseCover}
        />
        <label className="field">
          <span>Заметка</span>
          <textarea
            name="note"
            placeholder="По желанию"
            value={counter.note}
            onChange={(e) => set({ note: e.target.value })}
          />
        </label>
        <p className="alert" role="alert">
          {error}
        </p>
        <div className="row actions">
          {draft.isNew ? null : (
            <button type="button" className="danger" onClick={remove}>
              Удалить счётчик
            </button>
          )}
          <span className="fill" />
          <button type="button" onClick={requestClose}>
            Отмена
          </button>
          <button type="submit" className="primary" disabled={reading}>
            {reading ? "Загрузка…" : draft.isNew ? "Создать" : "Сохранить"}
          </button>
        </div>
      </form>
    </DayDialog>
  );
}

function LooksFields({ counter, set, setCounter, reading, fileInput, chooseCover }) {
  return (
    <details className="looks">
      <summary>Значок, цвет и обложка</summary>
      <div className="row icons" role="group" aria-label="Значок">
        {Object.entries(COUNTER_ICONS).map(([id, name]) => (
          <button
            key={id}
            type="button"
            className="ic"
            aria-label={name}
            title={name}
            aria-pressed={counter.icon === id}
            onClick={() => set({ icon: id })}
          >
            <Icon name={id} />
          </button>
        ))}
      </div>
      <div className="row colours" role="group" aria-label="Цвет">
        {COUNTER_COLORS.map((c, i) => (
          <button
            key={c}
            type="button"
            className="colorDot"
            style={{ "--hc": c }}
            aria-label={COUNTER_COLOR_NAMES[i]}
            title={COUNTER_COLOR_NAMES[i]}
            aria-pressed={counter.color === c}
            onClick={() => set({ color: c })}
          />
        ))}
        <label className="check ownColour">
          Свой цвет
          <input type="color" value={counter.color} onChange={(e) => set({ color: e.target.value })} />
        </label>
      </div>
      {counter.cover ? <img className="coverPreview" src={counter.cover} alt="Обложка" /> : null}
      <div className="row">
        <span className="dim">Обложка · до 20 МБ</span>
        <button type="button" disabled={reading} onClick={() => fileInput.current?.click()}>
          {reading ? "Загрузка…" : counter.cover ? "Заменить обложку" : "Выбрать изображение"}
        </button>
        {counter.cover ? (
          <button
            type="button"
            onClick={() =>
              setCounter((c) => {
                const { cover: _, ...rest } = c;
                return rest;
              })
            }
          >
            Удалить обложку
          </button>
        ) : null}
        <input
          ref={fileInput}
          type="file"
          hidden
          accept="image/png,image/jpeg,image/webp,image/gif,image/bmp,image/avif"
          onChange={(e) => {
            chooseCover(e.target.files?.[0]);
            e.target.value = "";
          }}
        />
      </div>
    </details>
  );
}

function AlertFields({ settings, setSettings, alertsOn }) {
  return (
    <>
      <label className="check">
        <input
          type="checkbox"
          name="alertDay"
          checked={settings.day}
          onChange={(e) => setSettings({ ...settings, day: e.target.checked })}
        />
        Поздравить в день события
      </label>
      <div className="row pair">
        <label className="field fill">
          <span>Напомнить заранее</span>
          <select
            name="lead"
            value={settings.lead}
            onChange={(e) => setSettings({ ...settings, lead: Number(e.target.value) })}
          >
            <option value={0}>Выключено</option>
            {COUNTER_LEADS.map((n) => (
              <option key={n} value={n}>
                {"За " + daysText(n)}
              </option>
            ))}
          </select>
        </label>
        <label className="field fill">
          <span>Время уведомлений</span>
          <DateField
            name="alertTime"
            type="time"
            label="Время уведомлений"
            required={alertsOn}
            value={settings.time}
            onChange={(e) => setSettings({ ...settings, time: e.target.value })}
          />
        </label>
      </div>
    </>
  );
}

function WhenFields({ counter, set, setDay, today, until }) {
  return (
    <>
      <div className="row pair">
        <label className="field fill">
          <span>Дата события</span>
          <DateField
            name="day"
            type="date"
            label="Дата события"
            required
            min="1900-01-01"
            max={until ? "9998-12-31" : today}
            value={counter.day}
            onChange={(e) => e.target.value && setDay({ day: e.target.value })}
          />
        </label>
        <label className="field fill">
          <span>Время · по желанию</span>
          <DateField
            name="time"
            type="time"
            label="Время · по желанию"
            value={counter.time}
            onChange={(e) => set({ time: e.target.value })}
          />
        </label>
      </div>
      <div className="row pair">
        <label className="field fill">
          <span>Показывать</span>
          <select name="unit" value={counter.unit} onChange={(e) => set({ unit: e.target.value })}>
            {Object.entries(COUNTER_UNITS).map(([id, name]) => (
              <option key={id} value={id}>
                {name}
              </option>
            ))}
          </select>
        </label>
        <label className="field fill">
          <span>Повтор</span>
          <select name="repeat" value={counter.repeat} onChange={(e) => set({ repeat: e.target.value })}>
            {Object.entries(COUNTER_REPEATS).map(([id, name]) => (
              <option key={id} value={id}>
                {name}
              </option>
            ))}
          </select>
        </label>
      </div>
      {until && counter.day > today ? (
        <label className="field">
          <span>Начало шкалы прогресса</span>
          <DateField
            name="start"
            type="date"
            label="Начало шкалы прогресса"
            min="1900-01-01"
            max={counter.day}
            value={counter.start}
            onChange={(e) => set({ start: e.target.value })}
          />
        </label>
      ) : null}
      {counter.repeat !== "once" ? (
        <p className="note">
          {(until
            ? "После события начнётся новый отсчёт."
            : "Отсчёт пойдёт с первой даты. Повтор отмечает годовщины или месяцы.") +
            " Если такого числа нет, событие приходится на последний день месяца."}
        </p>
      ) : null}
    </>
  );
}
