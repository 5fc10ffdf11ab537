// The counters page: event counters as cards with filters, search and sorting, and the form
// that creates, changes or deletes a counter with its reminders.
import { useMemo, useState } from "react";
import { useClock, usePage, usePageParams, useWorkspace } from "../../components/pageContext.jsx";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { CounterProgress, useLiveNow } from "../../components/counterParts.jsx";
import { KestFigure } from "../../components/Kest.jsx";
import { minuteDate } from "../../model/dates.js";
import { alertsOf } from "../../model/look.js";
import {
  COUNTER_FILTERS,
  COUNTER_REPEATS,
  COUNTER_SORTS,
  alertText,
  counterExamples,
  counterFilter,
  counterMatches,
  counterReminderSettings,
  counterState,
  counterStyle,
  longDate,
  newCounter,
  saveCounter,
  sortCounters,
  targetText,
  togglePinned,
} from "../../model/counters.js";
import { CounterForm } from "./CounterForm.jsx";
import "../../components/daily.css";
import "./counters.css";

const clock = () => Date.now();

export default function CountersPage() {
  const { workspace, commit } = useWorkspace();
  const { now } = useClock();
  const { page, setPage } = usePage();
  const { params, visit: counterVisit } = usePageParams();
  const shown = minuteDate(now)?.getTime() ?? 0;
  const counters = useMemo(() => workspace.personal.counters ?? [], [workspace.personal.counters]);
  const moment = useLiveNow(
    shown,
    counters.some((c) => c.unit === "clock"),
  );
  const [filter, setFilter] = useState(0);
  const [sort, setSort] = useState("date");
  const [editing, setEditing] = useState(null);
  const query = page.filter?.query ?? "";
  const clearQuery = () => setPage((p) => ({ ...p, filter: { ...p.filter, query: "" } }));

  // A counter asked for by the main window (a reminder or my day) opens in the form, once per visit.
  const [visit, setVisit] = useState(null);
  if (visit !== counterVisit) {
    setVisit(counterVisit);
    const asked = counters.find((c) => c.id === params.counter);
    if (asked) setEditing({ counter: asked, settings: counterReminderSettings(workspace, asked), isNew: false });
  }

  const openNew = (counter) => setEditing({ counter, settings: { day: false, lead: 0, time: "09:00" }, isNew: true });
  const edit = (counter) =>
    setEditing({ counter, settings: counterReminderSettings(workspace, counter), isNew: false });
  const saved = (next) => {
    commit(next);
    setEditing(null);
    setFilter(0);
    clearQuery();
  };
  const form = editing ? (
    <CounterForm workspace={workspace} draft={editing} close={() => setEditing(null)} save={saved} now={moment} />
  ) : null;

  if (!counters.length) {
    return (
      <section className="page countersPage" data-page="counters" aria-label="Счётчики">
        <div className="counterWelcome">
          <h2>Что будем отсчитывать?</h2>
          <p className="dim">Выберите событие или создайте своё.</p>
          <button type="button" className="primary" onClick={() => openNew(newCounter(clock()))}>
            Новый счётчик
          </button>
          <div className="counterExamples">
            {counterExamples(shown).map((example) => {
              const state = counterState(example, shown);
              return (
                <button
                  key={example.name}
                  type="button"
                  className="counterExample"
                  style={counterStyle(example)}
                  onClick={() => openNew({ ...example })}
                >
                  <Icon name={example.icon} />
                  <strong>{example.name}</strong>
                  <span className="dim">
                    {example.repeat === "once" ? state.heading + " · " + state.value : COUNTER_REPEATS[example.repeat]}
                  </span>
                </button>
              );
            })}
          </div>
        </div>
        {form}
      </section>
    );
  }

  const rows = sortCounters(
    counters
      .map((counter) => ({ counter, state: counterState(counter, moment) }))
      .filter(({ counter, state }) => counterFilter(filter, counter, state) && counterMatches(counter, state, query)),
    sort,
  );
  // The mascot's name greets on the day while the mascot is shown; an empty name is "Сорвик".
  const alerts = alertsOf(workspace.design);
  const mascotName = alerts.showPet ? workspace.personal.kest?.name?.trim() || "Сорвик" : "";
  const mascot = alerts.showPet ? { look: workspace.personal.kest, motion: alerts.animation } : null;
  return (
    <section className="page countersPage" data-page="counters" aria-label="Счётчики">
      <div className="row counterTools">
        <div className="row filters" role="group" aria-label="Фильтр событий">
          {COUNTER_FILTERS.map((name, i) => (
            <button key={name} type="button" aria-pressed={filter === i} onClick={() => setFilter(i)}>
              {name}
            </button>
          ))}
        </div>
        <span className="fill" />
        <select aria-label="Сортировка" value={sort} onChange={(e) => setSort(e.target.value)}>
          {Object.entries(COUNTER_SORTS).map(([id, name]) => (
            <option key={id} value={id}>
              {name}
            </option>
          ))}
        </select>
        <button type="button" className="primary" onClick={() => openNew(newCounter(clock()))}>
          <Icon name="plus" />
          Новый счётчик
        </button>
      </div>
      {rows.length ? (
        <div className="counterCards">
          {rows.map(({ counter, state }) => (
            <CounterCard
              key={counter.id}
              workspace={workspace}
              counter={counter}
              state={state}
              edit={edit}
              commit={commit}
              mascotName={mascotName}
              mascot={mascot}
            />
          ))}
        </div>
      ) : (
        <div className="counterNone">
          <p>Здесь пока нет событий.</p>
          <button
            type="button"
            onClick={() => {
              setFilter(0);
              clearQuery();
            }}
          >
            Показать все
          </button>
        </div>
      )}
      {form}
    </section>
  );
}

function CounterCard({ workspace, counter, state, edit, commit, mascotName, mascot }) {
  const settings = counterReminderSettings(workspace, counter);
  const alerts = alertText(settings);
  return (
    <article className={"counterCard" + (state.celebrates ? " celebrates" : "")} style={counterStyle(counter)}>
      {counter.cover ? <img className="cover" src={counter.cover} alt="" /> : null}
      <div className="row cardHead">
        <Icon name={counter.icon} />
        <button type="button" className="fill counterName" onClick={() => edit(counter)}>
          {counter.name}
        </button>
        <IconButton
          name="star"
          className={counter.pinned ? "pinned" : ""}
          label={counter.pinned ? "Убрать из «Моего дня»" : "Закрепить в «Моём дне»"}
          aria-pressed={!!counter.pinned}
          action={() => commit(saveCounter(workspace, togglePinned(counter), null, clock()))}
        />
        <IconButton name="edit" label={"Изменить · " + counter.name} action={() => edit(counter)} />
      </div>
      <div className="face">
        <span className="heading">{state.heading}</span>
        <strong className="value">{state.value}</strong>
        <span className="dim">{targetText(counter, state)}</span>
      </div>
      {state.celebrates ? (
        <div className="row celebration">
          {mascot ? <KestFigure look={mascot.look} reaction="happy" motion={mascot.motion} /> : null}
          <p className="greeting">{mascotName ? mascotName + " поздравляет!" : "Сегодня тот самый день!"}</p>
        </div>
      ) : null}
      {counter.note ? <p className="note">{counter.note}</p> : null}
      {state.progress !== null ? <CounterProgress percent={state.progress} /> : null}
      {counter.repeat !== "once" || alerts ? (
        <div className="row cardFoot">
          {counter.repeat !== "once" ? <span>{COUNTER_REPEATS[counter.repeat]}</span> : null}
          {counter.repeat !== "once" && counter.mode === "since" ? (
            <span>{state.onDay ? "Сегодня" : longDate(state.day)}</span>
          ) : null}
          {alerts ? (
            <span>
              <Icon name="bell" />
              {alerts}
            </span>
          ) : null}
        </div>
      ) : null}
    </article>
  );
}
