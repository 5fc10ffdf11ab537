// The focus panel at the top of the focus page: the ring with the clock, the cycle, the mascot,
// the timer's buttons, the intervals and today's figures; and the report of focused time.
import { memo, useLayoutEffect, useRef, useState } from "react";
import { DayDialog } from "../../components/confirm.jsx";
import { KestFigure } from "../../components/Kest.jsx";
import { addDays } from "../../model/dates.js";
import {
  DEFAULT_INTERVALS,
  INTERVAL_LIMITS,
  dayRange,
  elapsedNow,
  focusReport,
  focusSnapshot,
  formatClock,
  intervalsOf,
  intervalsValid,
  isBreak,
  isRunning,
  saveIntervals,
  setTimerMode,
  timerClockText,
  timerStateText,
} from "../../model/focus.js";
import { alertsOf } from "../../model/look.js";
import { FocusReport } from "../../components/FocusReport.jsx";
import { FocusButtons, useFocus, useSecondListener, writeText } from "./controller.jsx";
import "./focus.css";

const RING = 2 * Math.PI * 54;

// The arc and the digits are written by the dial itself (`paint`), so that a second's change
// costs two small writes instead of a render.
function Ring({ label, arc, digits }) {
  return (
    <div className="focusRing">
      <svg viewBox="0 0 120 120" aria-hidden="true">
        <circle cx="60" cy="60" r="54" className="track" />
        <circle ref={arc} cx="60" cy="60" r="54" className="arc" transform="rotate(-90 60 60)" />
      </svg>
      <div className="ringText">
        <span>{label}</span>
        <strong ref={digits} />
      </div>
    </div>
  );
}

const dashOf = (share) => `${RING * Math.max(0, Math.min(1, share))} ${RING}`;

function IntervalsDialog({ personal, close, save }) {
  const current = intervalsOf(personal);
  const [fields, setFields] = useState(() =>
    Object.fromEntries(INTERVAL_LIMITS.map(([key]) => [key, String(current[key])])),
  );
  const valid = intervalsValid(fields);
  return (
    <DayDialog title="Настроить интервалы" close={close} className="focusIntervals">
      <div className="intervalFields">
        {INTERVAL_LIMITS.map(([key, label, max]) => (
          <label key={key} className="field">
            <span>{label}</span>
            <input
              type="number"
              min={1}
              max={max}
              step={1}
              name={key}
              value={fields[key]}
              onChange={(e) => setFields({ ...fields, [key]: e.target.value })}
            />
          </label>
        ))}
      </div>
      <p className="hint">
        {valid
          ? "Новые интервалы применятся при следующем запуске работы или отдыха."
          : "Допустимо от 1 до 240 минут работы, до 120 минут отдыха и до 12 сессий в цикле."}
      </p>
      <div className="row actions">
        <button
          type="button"
          onClick={() =>
            setFields(Object.fromEntries(INTERVAL_LIMITS.map(([key]) => [key, String(DEFAULT_INTERVALS[key])])))
          }
        >
          По умолчанию
        </button>
        <button type="button" className="primary" disabled={!valid} onClick={() => save(fields)}>
          Сохранить
        </button>
      </div>
    </DayDialog>
  );
}

function panelTexts(snapshot, personal, intervals, elapsed, session, watch) {
  const timer = snapshot.timer;
  const rest = isBreak(timer);
  const ready = !!timer?.ready;
  const small = rest
    ? "Отдых не входит в статистику"
    : ready
      ? "Пора отдохнуть"
      : "Сессия " + session + " из " + intervals.every;
  const heading = ready && rest ? "Начнём следующую сессию?" : rest ? "Время для себя" : snapshot.title;
  let text;
  if (ready && rest) text = "Таймер запустится по вашей команде.";
  else if (ready)
    text =
      "Отработано " +
      formatClock(elapsed) +
      (personal.focus ? ". Статус задачи не изменён." : ". Можно сделать перерыв.");
  else if (rest) text = "Сделайте паузу и разомнитесь.";
  else if (watch) text = "Время считается до остановки секундомера.";
  else {
    const work = timer?.limit ? Math.floor(timer.limit / 60) : intervals.work;
    text = work + " мин работы · " + (session === intervals.every ? intervals.long : intervals.short) + " мин отдыха";
  }
  return { small, heading, text };
}

// The ring and its digits: the only part of the panel that changes each second. They follow the
// shared ticker by writing the arc's length and the digits when these change, never rendering.
function LiveDial({ personal, timer, watch, limit, label, snapshot, clock = Date.now }) {
  const arc = useRef(null);
  const digits = useRef(null);
  const paint = (now) => {
    const elapsed = elapsedNow(personal, now);
    const share = timer?.ready ? 1 : watch ? (elapsed % 60) / 60 : elapsed / limit;
    const text = timerClockText(snapshot, now);
    const dash = dashOf(share);
    if (arc.current && arc.current.getAttribute("stroke-dasharray") !== dash)
      arc.current.setAttribute("stroke-dasharray", dash);
    if (writeText(digits.current, text)) digits.current.classList.toggle("longTime", text.length > 5);
  };
  useLayoutEffect(() => {
    paint(clock());
  });
  useSecondListener(timer, clock, paint);
  return <Ring label={label} arc={arc} digits={digits} />;
}

// Today's figures count the running segment too. They render again only when they change: when
// today's focused time reaches its next whole minute, or at midnight.
function TodayFigures({ personal, timer, clock = Date.now }) {
  const [, setShown] = useState(0);
  const now = clock();
  const day = addDays(0, now);
  const today = focusReport(personal, day, now);
  const total = today.rows.reduce((sum, row) => sum + row.ms, 0);
  // The running segment adds whole seconds, counted from its start.
  const counting = isRunning(timer) && !isBreak(timer);
  const second = counting ? now - ((((now - timer.since) % 1000) + 1000) % 1000) : now;
  const next = Math.min(dayRange(day).end, counting ? second + 60000 - (total % 60000) : Infinity);
  useSecondListener(timer, clock, (t) => {
    if (t >= next) setShown(t);
  });
  return (
    <>
      <span>
        Сегодня <strong>{today.minutes + " мин"}</strong>
      </span>
      <span>
        Сессий <strong>{today.count}</strong>
      </span>
    </>
  );
}

const Figure = memo(KestFigure);

export default function FocusPanel({ workspace, update, clock }) {
  const focus = useFocus();
  const [report, setReport] = useState(false);
  const [editing, setEditing] = useState(false);
  const personal = workspace.personal;
  const snapshot = focusSnapshot(workspace);
  const timer = snapshot.timer;
  // The rest of the panel renders when the timer changes, not on each second.
  const now = (clock ?? Date.now)();
  const intervals = intervalsOf(personal);
  const watch = timer ? timer.mode === "watch" : intervals.mode === "watch";
  const cycle = personal.cycle ?? 0;
  const rest = isBreak(timer);
  const session = cycle + (rest ? 0 : 1);
  const elapsed = elapsedNow(personal, now);
  const limit = timer?.limit ?? intervals.work * 60;
  const label = timer ? timerStateText(timer) : watch ? "Секундомер" : "Время работы";
  const design = workspace.design ?? {};
  const alerts = alertsOf(design);
  const reaction = rest ? "rest" : timer?.ready ? "happy" : isRunning(timer) ? "focus" : undefined;
  const texts = panelTexts(snapshot, personal, intervals, elapsed, session, watch);
  return (
    <div className="focusPanel">
      <div className="row focusModes">
        <div className="row segmented" role="group" aria-label="Режим">
          <button
            type="button"
            aria-pressed={!watch}
            disabled={!!timer}
            onClick={() => update(setTimerMode(personal, "work"))}
          >
            Таймер
          </button>
          <button
            type="button"
            aria-pressed={watch}
            disabled={!!timer}
            onClick={() => update(setTimerMode(personal, "watch"))}
          >
            Секундомер
          </button>
        </div>
        <span className="fill" />
        {focus.inside ? (
          <button type="button" title="Поверх других окон" onClick={() => focus.mini()}>
            Мини-таймер
          </button>
        ) : null}
        <button type="button" onClick={() => setEditing(true)}>
          Настроить интервалы
        </button>
      </div>
      <div className="row focusMain">
        <div className="focusDial">
          <LiveDial
            personal={personal}
            timer={timer}
            watch={watch}
            limit={limit}
            label={label}
            snapshot={snapshot}
            clock={clock}
          />
          <div className="row cycleDots" title={"Цикл · " + intervals.every}>
            {Array.from({ length: intervals.every }, (_, i) => {
              const doneDot = i < cycle || (rest && cycle === 0);
              const active = !rest && i === session - 1;
              return <span key={i} className={"dot" + (doneDot ? " done" : "") + (active ? " active" : "")} />;
            })}
          </div>
        </div>
        <div className="focusInfo">
          {alerts.showPet ? <Figure look={personal.kest} reaction={reaction} motion={alerts.animation} /> : null}
          <small>{texts.small}</small>
          <h2>{texts.heading}</h2>
          <p>{texts.text}</p>
          <FocusButtons snapshot={snapshot} send={(action) => (action === "open" ? focus.open() : focus.act(action))} />
        </div>
      </div>
      <div className="row focusToday">
        <TodayFigures personal={personal} timer={timer} clock={clock} />
        <button type="button" aria-expanded={report} onClick={() => setReport(!report)}>
          Статистика
        </button>
      </div>
      {report ? <FocusReport workspace={workspace} clock={clock} /> : null}
      {editing ? (
        <IntervalsDialog
          personal={personal}
          close={() => setEditing(false)}
          save={(fields) => {
            update(saveIntervals(personal, fields));
            setEditing(false);
          }}
        />
      ) : null}
    </div>
  );
}

export { FocusReport } from "../../components/FocusReport.jsx";
