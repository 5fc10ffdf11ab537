// The habits page: the week strip with the day's progress, the habits with their quick marks,
// the chosen habit's month with its streak and history, and the settings dialog.
import { useMemo, useRef, useState } from "react";
import { useClock, usePage, usePageParams, useWorkspace } from "../../components/pageContext.jsx";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { MarkDialog, QuickMark } from "../../components/habitMarks.jsx";
import { longDate } from "../../model/counters.js";
import { addDays, minuteDate, shiftDay } from "../../model/dates.js";
import { WEEKDAY_SHORT, monthTitle } from "../../model/dateTexts.js";
import { weekDays } from "../../model/day.js";
import {
  HABIT_EXAMPLES,
  HABIT_KINDS,
  currentPlan,
  dayStatus,
  daySummary,
  exampleTarget,
  habitColorStyle,
  habitGroups,
  habitMonth,
  habitReminderTime,
  habitStats,
  isDue,
  isPaused,
  isYesNo,
  listedHabits,
  markAndReschedule,
  markText,
  monthMarks,
  openPause,
  planFor,
  saveHabit,
  scheduleText,
  streakText,
  targetText,
  togglePause,
} from "../../model/habits.js";
import { HabitSettings } from "./HabitSettings.jsx";
import "../../components/daily.css";
import "./habits.css";

const clock = () => Date.now();

const SHORT = WEEKDAY_SHORT;
const shiftMonth = (month, n) => {
  const y = Number(month.slice(0, 4));
  const m = Number(month.slice(5, 7)) - 1 + n;
  const year = y + Math.floor(m / 12);
  return `${String(year).padStart(4, "0")}-${String((((m % 12) + 12) % 12) + 1).padStart(2, "0")}-01`;
};

export default function HabitsPage() {
  const { workspace, commit } = useWorkspace();
  const { now } = useClock();
  const { page, setPage } = usePage();
  const { params } = usePageParams();
  const moment = minuteDate(now)?.getTime() ?? 0;
  const today = addDays(0, moment);
  const habits = useMemo(() => workspace.personal.habits ?? [], [workspace.personal.habits]);
  const [selected, setSelected] = useState("");
  const day = selected || today;
  const [group, setGroup] = useState("");
  const [planned, setPlanned] = useState(false);
  const [chosen, setChosen] = useState(params.habit || "");
  // Until a month is chosen the details show the shown day's, which moves on at midnight.
  const [chosenMonth, setMonth] = useState("");
  const month = chosenMonth || day.slice(0, 7) + "-01";
  const [settings, setSettings] = useState(null);
  const [marking, setMarking] = useState(null);
  const details = useRef(null);
  const query = page.filter?.query ?? "";

  const groups = habitGroups(habits);
  const listed = listedHabits(habits, { group, planned, query, day });
  const summary = daySummary(listed, day);
  const current = listed.find((h) => h.id === chosen) ?? listed[0] ?? null;
  const chooseDay = (d) => {
    setSelected(d === today ? "" : d);
    setMonth(d.slice(0, 7) + "-01");
  };
  const mark = (habit, date, value) => commit(markAndReschedule(workspace, habit, date, today, value, clock()));
  const clearQuery = () => setPage((p) => ({ ...p, filter: { ...p.filter, query: "" } }));

  const settingsDialog = settings ? (
    <HabitSettings
      workspace={workspace}
      habit={settings.habit}
      example={settings.example}
      today={today}
      close={() => setSettings(null)}
      commit={(next, id) => {
        commit(next);
        setChosen(id);
        setSettings(null);
      }}
    />
  ) : null;

  if (!habits.length) {
    return (
      <section className="page habitsPage" data-page="habits" aria-label="Привычки">
        <HabitWelcome open={(example) => setSettings({ habit: null, example })} />
        {settingsDialog}
      </section>
    );
  }

  return (
    <section className="page habitsPage" data-page="habits" aria-label="Привычки">
      <HabitTools
        day={day}
        today={today}
        chooseDay={chooseDay}
        groups={groups}
        group={group}
        setGroup={setGroup}
        planned={planned}
        setPlanned={setPlanned}
        create={() => setSettings({ habit: null })}
      />
      <HabitWeek day={day} today={today} listed={listed} summary={summary} chooseDay={chooseDay} />
      {!listed.length ? (
        <div className="habitNone">
          <p>Нет подходящих привычек</p>
          <button
            type="button"
            onClick={() => {
              setSelected("");
              setGroup("");
              setPlanned(false);
              clearQuery();
            }}
          >
            Сбросить фильтры
          </button>
        </div>
      ) : (
        <div className="habitBody">
          <div className="habitList">
            {listed.map((habit) => (
              <HabitRow
                key={habit.id}
                workspace={workspace}
                habit={habit}
                day={day}
                today={today}
                chosen={current?.id === habit.id}
                choose={() => {
                  setChosen(habit.id);
                  requestAnimationFrame(() => details.current?.scrollIntoView?.({ block: "nearest" }));
                }}
                mark={(m) => mark(habit, day, m)}
                openDialog={() => setMarking({ id: habit.id, date: day })}
                settings={() => setSettings({ habit })}
              />
            ))}
          </div>
          {current ? (
            <HabitDetails
              workspace={workspace}
              habit={current}
              today={today}
              month={month}
              setMonth={setMonth}
              commit={commit}
              detailsRef={details}
              edit={() => setSettings({ habit: current })}
              mark={(date) => setMarking({ id: current.id, date })}
            />
          ) : null}
        </div>
      )}
      {settingsDialog}
      {marking
        ? (() => {
            const habit = habits.find((h) => h.id === marking.id);
            return habit ? (
              <MarkDialog
                habit={habit}
                date={marking.date}
                close={() => setMarking(null)}
                save={(m) => {
                  commit(markAndReschedule(workspace, habit, marking.date, today, m, clock()));
                  setMarking(null);
                }}
              />
            ) : null;
          })()
        : null}
    </section>
  );
}

function HabitDetails({ workspace, habit, today, month, setMonth, commit, detailsRef, edit, mark }) {
  const stats = habitStats(habit, today, month);
  const marks = monthMarks(habit, month);
  return (
    <div className="habitDetails" ref={detailsRef} style={habitColorStyle(habit.color)}>
      <div className="row">
        <h3 className="fill" title={habit.name}>
          {habit.name}
        </h3>
        <button
          type="button"
          onClick={() => {
            const time = habitReminderTime(workspace, habit);
            commit(saveHabit(workspace, togglePause(habit, today, time), time, clock()));
          }}
        >
          {openPause(habit) ? "Возобновить" : "Пауза"}
        </button>
        <button type="button" onClick={() => edit()}>
          Настроить привычку
        </button>
      </div>
      <div className="row streaks">
        <div>
          <span className="dim">Серия</span>
          <strong>{streakText(stats.streak)}</strong>
        </div>
        <div>
          <span className="dim">Рекорд</span>
          <strong>{streakText(stats.best)}</strong>
        </div>
      </div>
      <div className="row">
        <IconButton name="left" label="Предыдущий месяц" action={() => setMonth(shiftMonth(month, -1))} />
        <strong className="fill monthName">{monthTitle(month)}</strong>
        <IconButton name="right" label="Следующий месяц" action={() => setMonth(shiftMonth(month, 1))} />
      </div>
      <div className="habitCalendar">
        {SHORT.map((w) => (
          <span key={w} className="weekday">
            {w}
          </span>
        ))}
        {habitMonth(month).map((d) => {
          if (!d.startsWith(month.slice(0, 7))) return <span key={d} />;
          const status = dayStatus(habit, d);
          const text = status === "off" ? "Вне плана" : markText(habit, habit.log[d]) || "Нет отметки";
          return (
            <button
              key={d}
              type="button"
              className={"calDay " + status + (d === today ? " today" : "")}
              disabled={status === "off" || d > today}
              title={longDate(d) + " · " + text}
              aria-label={longDate(d) + " · " + text}
              onClick={() => mark(d)}
            >
              {Number(d.slice(8))}
            </button>
          );
        })}
      </div>
      <p className="dim hint">Нажмите на дату, чтобы добавить или исправить отметку.</p>
      <div className="row monthStats">
        <span>{"Выполнено " + stats.done}</span>
        <span>{"Не выполнено " + stats.miss}</span>
        <span>{"Пропуски " + stats.skips}</span>
        {!isYesNo(habit.kind) && stats.count ? (
          <span>
            {"Всего " +
              stats.total.toLocaleString("ru-RU", { maximumFractionDigits: 2 }) +
              (habit.unit ? " " + habit.unit : "")}
          </span>
        ) : null}
      </div>
      <h4>История за месяц</h4>
      <div className="habitHistory">
        {marks.map(([d, m]) => (
          <button key={d} type="button" className="row" disabled={!isDue(habit, d)} onClick={() => mark(d)}>
            <span>{d.slice(8) + "." + d.slice(5, 7)}</span>
            <span className="fill">{markText(habit, m)}</span>
            {m.note ? <span className="dim">{m.note}</span> : null}
          </button>
        ))}
        {marks.length ? null : <p className="dim">Пока нет отметок</p>}
      </div>
    </div>
  );
}

function HabitWelcome({ open }) {
  return (
    <div className="habitWelcome">
      <h2>Что хотите отслеживать?</h2>
      <p className="dim">Выберите пример или создайте свою привычку.</p>
      <button type="button" className="primary" onClick={() => open()}>
        Новая привычка
      </button>
      <div className="habitExamples">
        {HABIT_EXAMPLES.map((example) => (
          <button
            key={example.name}
            type="button"
            className="habitExample"
            style={habitColorStyle(example.color)}
            onClick={() => open(example)}
          >
            <Icon name={HABIT_KINDS[example.kind].icon} />
            <strong>{example.name}</strong>
            <span className="dim">{exampleTarget(example)}</span>
          </button>
        ))}
      </div>
    </div>
  );
}

function HabitWeek({ day, today, listed, summary, chooseDay }) {
  return (
    <div className="habitWeek">
      <div className="row">
        <strong className="fill">{day === today ? "Сегодня" : longDate(day)}</strong>
        <span>{summary.text}</span>
      </div>
      <div className="dayTrack">
        <span
          className="bar"
          style={{ width: (summary.planned ? Math.round((summary.done * 100) / summary.planned) : 0) + "%" }}
        />
      </div>
      <div className="row weekStrip">
        {weekDays(day).map((d, i) => (
          <button
            key={d}
            type="button"
            aria-pressed={d === day}
            aria-label={longDate(d)}
            aria-current={d === today ? "date" : undefined}
            onClick={() => chooseDay(d)}
          >
            <span>{SHORT[i]}</span>
            <strong>{Number(d.slice(8))}</strong>
            <span className="dots" aria-hidden="true">
              {listed
                .filter((h) => dayStatus(h, d) === "done")
                .map((h) => (
                  <i key={h.id} style={habitColorStyle(h.color)} />
                ))}
            </span>
          </button>
        ))}
      </div>
    </div>
  );
}

function HabitRow({ workspace, habit, day, today, chosen, choose, mark, openDialog, settings }) {
  const plan = planFor(habit, day) ?? currentPlan(habit);
  const due = isDue(habit, day);
  const line = [
    habit.group,
    targetText(habit, plan),
    scheduleText(plan),
    openPause(habit) ? "На паузе" : habitReminderTime(workspace, habit),
  ]
    .filter(Boolean)
    .join(" · ");
  return (
    <div className={"row habitRow" + (chosen ? " chosen" : "")} style={habitColorStyle(habit.color)}>
      <button type="button" className="habitName fill" title="Показать календарь и историю" onClick={choose}>
        <Icon name={HABIT_KINDS[habit.kind].icon} />
        <span className="fill">
          <strong>{habit.name}</strong>
          <span className="dim">{line}</span>
        </span>
      </button>
      {due && day <= today ? (
        <QuickMark habit={habit} date={day} mark={mark} openDialog={openDialog} />
      ) : (
        <span className="dim state">{due ? "Запланировано" : isPaused(habit, day) ? "Пауза" : "Вне плана"}</span>
      )}
      <IconButton name="gear" label={"Настроить · " + habit.name} action={settings} />
    </div>
  );
}

function HabitTools({ day, today, chooseDay, groups, group, setGroup, planned, setPlanned, create }) {
  return (
    <div className="row habitTools">
      <IconButton name="left" label="Предыдущая неделя" action={() => chooseDay(shiftDay(day, -7))} />
      <strong>{longDate(day)}</strong>
      <IconButton name="right" label="Следующая неделя" action={() => chooseDay(shiftDay(day, 7))} />
      <button type="button" onClick={() => chooseDay(today)}>
        Сегодня
      </button>
      {groups.length ? (
        <select aria-label="Группа" value={group} onChange={(e) => setGroup(e.target.value)}>
          <option value="">Все группы</option>
          {groups.map((g) => (
            <option key={g} value={g}>
              {g}
            </option>
          ))}
        </select>
      ) : null}
      <button type="button" aria-pressed={planned} onClick={() => setPlanned(!planned)}>
        По плану
      </button>
      <span className="fill" />
      <button type="button" className="primary" onClick={create}>
        <Icon name="plus" />
        Новая привычка
      </button>
    </div>
  );
}
