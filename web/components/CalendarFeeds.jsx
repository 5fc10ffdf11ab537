// The calendars button, the dialog of subscribed feeds and the notice rules dialog.
import { useState } from "react";
import { ColorPicker } from "./ColorPicker.jsx";
import { DialogFrame } from "./DialogFrame.jsx";
import { Icon, IconButton } from "./Icon.jsx";
import { DateField, refusedDate } from "./pickers.jsx";
import "./calendarFeeds.css";
import {
  OFFSET_CHOICES,
  SYNC_CHOICES,
  errorMessage,
  exampleTimes,
  feedRule,
  feedSync,
  feedUpdated,
  newFeedColor,
  providerName,
  ruleSummary,
  sortOffsets,
  syncChoiceText,
  syncText,
} from "../model/calendars.js";
import { TONES } from "../model/alerts.js";

const GUIDES = {
  google:
    "В Google Календаре откройте «Настройки и общий доступ» → «Интеграция календаря». Скопируйте закрытый адрес в формате iCal.",
  yandex: "В Яндекс Календаре откройте настройки нужного календаря → «Экспорт». Скопируйте ссылку iCal.",
};

export function CalendarButton({ feeds, settings = false }) {
  const [open, setOpen] = useState(false);
  const total = feeds.rows.filter((r) => r.visible).length;
  const warn = feeds.warning();
  return (
    <>
      <button type="button" className={settings ? "navitem" : "action feedButton"} onClick={() => setOpen(true)}>
        <Icon name="calendar" />
        {settings ? "Подключённые календари" : "Календари"}
        {feeds.rows.length ? <span className="feedTotal">{total}</span> : null}
        {warn ? (
          <span className="feedWarning" title="Проверьте подключение календарей">
            !
          </span>
        ) : null}
      </button>
      {open ? <FeedsDialog feeds={feeds} close={() => setOpen(false)} /> : null}
    </>
  );
}

// One operation at a time; its error stays in the dialog.
function useOperation() {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState("");
  const run = async (work) => {
    if (busy) return false;
    setBusy(true);
    setError("");
    try {
      await work();
      return true;
    } catch (error) {
      setError(errorMessage(error));
      return false;
    } finally {
      setBusy(false);
    }
  };
  return { busy, error, run, setError };
}

export function FeedsDialog({ feeds, close }) {
  // The level shown: the list, a form {row?} or the rules {row?}.
  const [form, setForm] = useState(null);
  const [rules, setRules] = useState(null);
  const [asking, setAsking] = useState(null);
  const op = useOperation();
  const back = () => {
    if (asking) setAsking(null);
    else if (form || rules) {
      // What went wrong in a form leaves with it.
      setForm(null);
      setRules(null);
      op.setError("");
    } else close();
  };
  const title = rules
    ? rules.row
      ? rules.row.name
      : "Общие настройки календарей"
    : form
      ? form.row
        ? "Настройки календаря"
        : "Подключить календарь"
      : "Подключённые календари";
  return (
    <DialogFrame title={title} close={back} className="popup feedsDialog">
      {rules ? (
        <RulesForm feeds={feeds} row={rules.row} op={op} done={back} />
      ) : form ? (
        <FeedForm feeds={feeds} row={form.row} op={op} done={back} />
      ) : (
        <FeedList
          feeds={feeds}
          op={op}
          asking={asking}
          setAsking={setAsking}
          edit={(row) => setForm({ row })}
          add={() => setForm({})}
          openRules={(row) => setRules({ row })}
        />
      )}
      {op.error ? (
        <p className="formError" role="alert">
          {op.error}
        </p>
      ) : null}
    </DialogFrame>
  );
}

function FeedList({ feeds, op, asking, setAsking, edit, add, openRules }) {
  const rows = feeds.rows;
  const general = feeds.rules;
  const intervalText = (row) => syncText(feedSync(general, row.id));
  return (
    <div className="feedList">
      {feeds.loaded ? (
        <button type="button" className="feedRules" onClick={() => openRules(null)}>
          <b>Оповещения и обновление</b>
          <span>
            {ruleSummary(general.general)} · {syncText(general.sync)}
          </span>
        </button>
      ) : null}
      {feeds.error ? (
        <p className="feedError" role="alert">
          {feeds.error}{" "}
          <button type="button" onClick={() => feeds.load()}>
            Повторить
          </button>
        </p>
      ) : null}
      {!feeds.loaded && !feeds.error ? <p>Загружаем…</p> : null}
      {feeds.loaded && rows.length === 0 ? (
        <div className="feedEmpty">
          <b>Google и Яндекс Календарь</b>
          <p>Добавьте по одной ссылке iCal на каждый календарь.</p>
        </div>
      ) : null}
      <ul>
        {rows.map((row) => (
          <li key={row.id} className="feedRow">
            <div className="row">
              <input
                type="checkbox"
                aria-label={"Показывать " + row.name}
                checked={row.visible}
                style={{ accentColor: row.color }}
                onChange={(event) => op.run(() => feeds.edit(row, row, event.target.checked))}
              />
              <span className="feedDot" style={{ background: row.color }} />
              <div className="fill">
                <b>{row.name}</b>
                <small>
                  {providerName(row.provider)} ·{" "}
                  {row.busy
                    ? "Обновление…"
                    : !row.visible
                      ? "Скрыт, обновление остановлено"
                      : row.updated
                        ? "Обновлён " + feedUpdated(row.updated)
                        : ""}
                </small>
              </div>
              {row.busy ? null : (
                <IconButton name="undo" label={"Обновить " + row.name} action={() => feeds.sync(row, true)} />
              )}
              <IconButton name="bell" label={"Оповещения и обновление · " + row.name} action={() => openRules(row)} />
              <IconButton name="edit" label={"Изменить " + row.name} action={() => edit(row)} />
              <IconButton name="trash" label={"Отключить " + row.name} action={() => setAsking(row)} />
            </div>
            {row.visible ? (
              <small className="feedRule">
                {general.feeds?.[row.id]?.rule ? "" : "Как у всех · "}
                {ruleSummary(feedRule(general, row.id))} · {intervalText(row)}
              </small>
            ) : null}
            {row.error ? (
              <p className="feedError" role="alert">
                {row.error}
                {row.meetings?.length ? " Показаны данные последнего обновления." : ""}
              </p>
            ) : null}
            {asking === row ? (
              <div className="feedAsk" role="group">
                <p>Удалить подписку и локальную копию событий? В исходном календаре всё сохранится.</p>
                <button
                  type="button"
                  onClick={() => {
                    setAsking(null);
                    op.setError("");
                  }}
                >
                  Отмена
                </button>
                <button
                  type="button"
                  className="danger"
                  onClick={() => op.run(() => feeds.remove(row)).then(() => setAsking(null))}
                >
                  Отключить
                </button>
              </div>
            ) : null}
          </li>
        ))}
      </ul>
      <div className="row actions">
        <button
          type="button"
          disabled={!rows.some((r) => r.visible && !r.busy)}
          onClick={() => rows.forEach((r) => r.visible && feeds.sync(r, true))}
        >
          Обновить
        </button>
        <button type="button" className="primary" disabled={!feeds.loaded} onClick={add}>
          Подключить календарь
        </button>
      </div>
    </div>
  );
}

function FeedForm({ feeds, row, op, done }) {
  const [provider, setProvider] = useState("google");
  const [url, setUrl] = useState("");
  const [name, setName] = useState(row?.name ?? "");
  const [color, setColor] = useState(row?.color ?? newFeedColor(feeds.rows));
  const submit = (event) => {
    event.preventDefault();
    const trimmed = name.trim();
    if (!trimmed) {
      op.setError("Укажите название календаря.");
      return;
    }
    op.run(() =>
      row ? feeds.edit(row, { name: trimmed, color }, row.visible) : feeds.add({ name: trimmed, color }, url.trim()),
    ).then((ok) => ok && done());
  };
  return (
    <form className="feedForm" onSubmit={submit}>
      {row ? null : (
        <>
          <div className="segmented" role="group" aria-label="Календарь">
            <button type="button" aria-pressed={provider === "google"} onClick={() => setProvider("google")}>
              Google
            </button>
            <button type="button" aria-pressed={provider === "yandex"} onClick={() => setProvider("yandex")}>
              Яндекс
            </button>
          </div>
          <p className="hint">{GUIDES[provider]}</p>
          <label>
            Ссылка iCal
            <input
              className="feedSecret"
              autoComplete="off"
              spellCheck={false}
              maxLength={4096}
              value={url}
              placeholder="Вставьте ссылку из настроек календаря"
              onChange={(event) => setUrl(event.target.value)}
            />
          </label>
        </>
      )}
      <label>
        Название в Sorvik
        <input
          maxLength={64}
          value={name}
          placeholder="Например, Рабочие встречи"
          onChange={(event) => setName(event.target.value)}
        />
      </label>
      <div className="field">
        <span>Цвет событий</span>
        <ColorPicker value={color} onChange={setColor} />
      </div>
      {row ? null : (
        <p className="hint">
          Доступ только для чтения. Храните ссылку в секрете. После переноса на другой компьютер подключите календарь
          заново.
        </p>
      )}
      <div className="row actions">
        <button type="button" onClick={done}>
          Отмена
        </button>
        <button type="submit" className="primary" disabled={op.busy || !name || (!row && !url)}>
          {op.busy ? "Сохранение…" : row ? "Сохранить" : "Подключить"}
        </button>
      </div>
    </form>
  );
}

// The notice times of a rule: chosen minutes, a typed one, all-day events and the sound.
function OffsetsFields({ offsets, setOffsets, typed, setTyped, allDay, setAllDay, tone, setTone, customSound }) {
  const typedNumber = Number(typed);
  const typedValid = /^\d+$/.test(typed) && typedNumber >= 1 && typedNumber <= 1440;
  const hint = !typed
    ? ""
    : !typedValid
      ? "Введите целое число от 1 до 1440."
      : offsets.includes(typedNumber)
        ? "Этот интервал уже выбран. Очистите поле."
        : "Нажмите «Добавить» или Enter, чтобы применить интервал.";
  const addTyped = () => {
    if (!typedValid || offsets.includes(typedNumber)) return;
    setOffsets(sortOffsets([...offsets, typedNumber]));
    setTyped("");
  };
  const toggle = (m) => setOffsets(offsets.includes(m) ? offsets.filter((x) => x !== m) : sortOffsets([...offsets, m]));
  const chips = [...new Set([...OFFSET_CHOICES, ...offsets])].sort((a, b) => a - b);
  const example = exampleTimes(offsets);
  return (
    <fieldset className="offsets">
      <legend>За сколько минут до начала</legend>
      {chips.map((m) => (
        <button key={m} type="button" className="chip" aria-pressed={offsets.includes(m)} onClick={() => toggle(m)}>
          {(offsets.includes(m) ? "✓ " : "") + m + " мин"}
        </button>
      ))}
      <div className="row">
        <input
          type="number"
          aria-label="Свой интервал в минутах"
          placeholder="От 1 до 1440 мин"
          value={typed}
          onChange={(event) => setTyped(event.target.value)}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              addTyped();
            }
          }}
        />
        <button type="button" onClick={addTyped}>
          Добавить
        </button>
      </div>
      <p className="hint">
        {hint ||
          "Можно выбрать несколько интервалов. Для встречи в 14:00" +
            (example.length ? " напомним в " + example.join(", ") : " оповещений не будет") +
            "."}
      </p>
      <label className="check">
        <input
          type="checkbox"
          checked={!!allDay}
          onChange={(event) => setAllDay(event.target.checked ? "09:00" : "")}
        />
        События на весь день
      </label>
      {allDay ? (
        <label>
          В первый день события
          <DateField
            type="time"
            label="В первый день события"
            required
            value={allDay}
            onChange={(event) => event.target.value && setAllDay(event.target.value)}
          />
        </label>
      ) : null}
      <label>
        Звук встречи
        <select value={tone} onChange={(event) => setTone(event.target.value)}>
          <option value="">Из настроек уведомлений</option>
          {TONES.filter(([id]) => id !== "custom" || customSound).map(([id, name]) => (
            <option key={id} value={id}>
              {name}
            </option>
          ))}
        </select>
      </label>
    </fieldset>
  );
}

function RulesForm({ feeds, row, op, done }) {
  const rules = feeds.rules;
  const own = row ? (rules.feeds?.[row.id] ?? {}) : null;
  const start = row ? (own.rule ?? rules.general) : rules.general;
  const [sync, setSync] = useState(
    row ? (own.sync === undefined ? "inherit" : String(own.sync)) : String(rules.sync ?? 15),
  );
  const [mode, setMode] = useState(
    row ? (own.rule ? (own.rule.enabled ? "on" : "off") : "inherit") : rules.general.enabled ? "on" : "off",
  );
  const [offsets, setOffsets] = useState(start.offsets ?? []);
  const [allDay, setAllDay] = useState(start.allDay ?? "");
  const [typed, setTyped] = useState("");
  const [tone, setTone] = useState(start.tone ?? "");
  const editable = mode === "on";
  const empty = editable && !offsets.length && !allDay;
  const save = (event) => {
    event.preventDefault();
    const typed = refusedDate(event.currentTarget);
    if (typed) return typed.field.focus();
    const rule = {
      enabled: mode === "on",
      offsets: mode === "on" ? offsets : (start.offsets ?? []),
      allDay: mode === "on" ? allDay : (start.allDay ?? ""),
    };
    const chosen = mode === "on" ? tone : start.tone;
    if (chosen && !(chosen === "custom" && !feeds.customSound)) rule.tone = chosen;
    let next;
    if (row) {
      const entry = {};
      if (sync !== "inherit") entry.sync = Number(sync);
      if (mode !== "inherit") entry.rule = rule;
      const { [row.id]: _old, ...others } = rules.feeds ?? {};
      next = { ...rules, feeds: Object.keys(entry).length ? { ...others, [row.id]: entry } : others };
    } else {
      next = { ...rules, sync: sync === "" ? 15 : Number(sync), general: rule };
    }
    op.run(() => feeds.configure(next)).then((ok) => ok && done());
  };
  return (
    <form className="feedRulesForm" onSubmit={save}>
      <label>
        Обновление событий
        <select value={sync} onChange={(event) => setSync(event.target.value)}>
          {row ? <option value="inherit">{"Как у всех · " + syncChoiceText(rules.sync)}</option> : null}
          {SYNC_CHOICES.map((m) => (
            <option key={m} value={String(m)}>
              {syncChoiceText(m)}
            </option>
          ))}
        </select>
      </label>
      <label>
        Оповещения в Sorvik
        <select value={mode} onChange={(event) => setMode(event.target.value)}>
          {row ? <option value="inherit">{"Как у всех · " + ruleSummary(rules.general)}</option> : null}
          <option value="on">{row ? "Своё расписание" : "Включены"}</option>
          <option value="off">Выключены</option>
        </select>
      </label>
      {editable ? (
        <OffsetsFields
          offsets={offsets}
          setOffsets={setOffsets}
          typed={typed}
          setTyped={setTyped}
          allDay={allDay}
          setAllDay={setAllDay}
          tone={tone}
          setTone={setTone}
          customSound={feeds.customSound}
        />
      ) : null}
      {empty ? (
        <p className="formError" role="alert">
          Выберите интервал или включите события на весь день.
        </p>
      ) : null}
      <p className="hint">
        {row
          ? "Настройки действуют только для этого календаря."
          : "Эти правила действуют для календарей без своих настроек."}{" "}
        Скрытые календари приостановлены. В тихие часы сообщения остаются в Sorvik.
      </p>
      <div className="row actions">
        <button type="button" onClick={done}>
          Отмена
        </button>
        <button type="submit" className="primary" disabled={op.busy || empty || !!typed}>
          Сохранить
        </button>
      </div>
    </form>
  );
}
