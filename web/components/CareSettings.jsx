// The care tab of the settings: care reminders on or off, how often, how many a day, the
// topics with their reasons and sources, a test banner and today's counter.
import { useState } from "react";
import { Icon } from "./Icon.jsx";
import { CARE_INTERVALS, CARE_TOPICS, DEFAULT_CARE, LAST_TOPIC, careSample } from "../model/care.js";
import { errorMessage } from "../model/calendars.js";
import { normalizeLook } from "../model/kest.js";
import { KestFigure } from "./Kest.jsx";
import "./careSettings.css";

export function CareSettings({ value, change, theme, alerts, kest, status, commands }) {
  const care = { ...DEFAULT_CARE, ...value };
  const [example, setExample] = useState(care.water ? "water" : "walk");
  const [error, setError] = useState("");
  const shownTopic = care[example] ? example : care.water ? "water" : "walk";
  const [title, text] = CARE_TOPICS[shownTopic].lines[0];
  const set = (fields) => change({ ...care, ...fields });
  const petShown = alerts?.showPet !== false;
  const toggleTopic = (topic, on) => {
    const other = topic === "water" ? "walk" : "water";
    if (!on && !care[other]) {
      setError(LAST_TOPIC);
      return;
    }
    setError("");
    set({ [topic]: on });
    if (on) setExample(topic);
  };
  const testBanner = () => {
    setError("");
    const { sounds: _s, ...options } = alerts ?? {};
    const prompt = { topic: shownTopic, at: Date.now(), variant: 0 };
    Promise.resolve(
      commands?.previewSend?.(
        careSample({ look: normalizeLook(kest ?? null), theme, options, prompt, test: true }),
        false,
      ),
    ).catch((e) => setError(errorMessage(e)));
  };
  const openSource = (url) => Promise.resolve(commands?.openNoteLink?.(url)).catch((e) => setError(errorMessage(e)));
  const counter = status?.counter;
  return (
    <section className="careSettings">
      <label className="check">
        <input
          type="checkbox"
          name="careEnabled"
          checked={care.enabled}
          onChange={(event) => set({ enabled: event.target.checked })}
        />
        Заботливые напоминания
      </label>
      <div className="careExample">
        {petShown ? <KestFigure look={kest ?? null} reaction="rest" motion={alerts?.animation !== false} /> : null}
        <small>{"Пример · " + (petShown ? normalizeLook(kest ?? null).name : "Sorvik")}</small>
        <b>{title}</b>
        <span>{text}</span>
        {care.water && care.walk ? (
          <button type="button" onClick={() => setExample(shownTopic === "water" ? "walk" : "water")}>
            Другой пример
          </button>
        ) : null}
      </div>
      <p className="hint">
        {alerts?.mode === "inside"
          ? "Подсказки появляются только в активном окне Sorvik."
          : "Тихие подсказки появятся в баннере Sorvik, в том числе при работе в трее."}
        {" Частоту подсказок выбираете вы. Исследования не задают интервал для таймера Sorvik."}
      </p>
      {alerts?.mode !== "inside" ? (
        <button type="button" onClick={testBanner}>
          Показать пробный баннер
        </button>
      ) : null}
      {care.enabled ? (
        <>
          <label className="field">
            <span>Интервал</span>
            <select
              name="careInterval"
              value={care.interval}
              onChange={(event) => set({ interval: Number(event.target.value) })}
            >
              {CARE_INTERVALS.map((m) => (
                <option key={m} value={m}>
                  {m + " мин"}
                </option>
              ))}
            </select>
          </label>
          <label className="field">
            <span>Максимум за день</span>
            <select
              name="careLimit"
              value={care.limit}
              onChange={(event) => set({ limit: Number(event.target.value) })}
            >
              {Array.from({ length: 12 }, (_, i) => i + 1).map((n) => (
                <option key={n} value={n}>
                  {n}
                </option>
              ))}
            </select>
          </label>
          {counter ? (
            <div className="row careCount">
              <span className="fill">
                {counter.paused ? "Пауза до завтра" : "Сегодня показано · " + counter.shown + " из " + care.limit}
              </span>
              <button type="button" onClick={() => status.pause(!counter.paused)}>
                {counter.paused ? "Возобновить" : "Пауза до завтра"}
              </button>
            </div>
          ) : null}
          <p className="hint">
            Во время работы в «Фокусе» подсказка подождёт перерыва. Полноэкранный режим и бездействие от 5 минут
            приостанавливают отсчёт.
          </p>
          <p className="hint">
            {alerts?.quiet
              ? "Тихие часы · " + alerts.from + " – " + alerts.to + "."
              : "Тихие часы можно включить в «Уведомлениях»."}
          </p>
        </>
      ) : null}
      <h3>Темы и источники</h3>
      {Object.entries(CARE_TOPICS).map(([id, topic]) => (
        <div key={id} className="careTopic">
          <label className="check">
            <input
              type="checkbox"
              name={id}
              checked={care[id]}
              onChange={(event) => toggleTopic(id, event.target.checked)}
            />
            <Icon name={topic.icon} />
            {topic.name}
          </label>
          <p className="hint">{topic.reason}</p>
          {topic.sources.map(([label, url]) => (
            <button key={url} type="button" className="careLink" onClick={() => openSource(url)}>
              <Icon name="link" />
              {label}
            </button>
          ))}
        </div>
      ))}
      {error ? (
        <p role="alert" className="danger">
          {error}
        </p>
      ) : null}
    </section>
  );
}
