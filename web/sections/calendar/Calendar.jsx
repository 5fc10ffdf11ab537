// The calendar page: the tasks of the boards by due day on a month grid, beside the events of
// the subscribed calendars, with the selected day's agenda and dragging a task to another day.
import { useMemo, useState } from "react";
import { useClock, useDialogs, useNavigate, usePage, useShell, useWorkspace } from "../../components/pageContext.jsx";
import { useNow } from "../../components/useNow.js";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { CalendarButton } from "../../components/CalendarFeeds.jsx";
import { confirmAction } from "../../components/confirm.jsx";
import { minuteDate, monthGrid } from "../../model/dates.js";
import { firstOpenLane } from "../../model/board.js";
import { boardSymbol, uiOf } from "../../model/look.js";
import { dateContext, deadlineClass } from "../../model/search.js";
import { groupMeetings, meetingLink, providerName } from "../../model/calendars.js";
import {
  WEEKDAY_HEAD,
  cellItems,
  chipColor,
  dayMonth,
  isWeekend,
  longDate,
  monthTitle,
  moveTaskToDay,
  shiftMonth,
  tasksByDay,
  weekdayName,
} from "../../model/planner.js";
import { openNoteLink } from "../../api/commands.js";
import "./calendar.css";

const joinDot = (...parts) => parts.filter(Boolean).join(" · ");

export default function Calendar() {
  const { workspace, commit } = useWorkspace();
  const { now } = useClock();
  const { page, setPage } = usePage();
  const { open } = useDialogs();
  const { feeds, inside } = useShell();
  const go = useNavigate();
  const nowMs = useNow(minuteDate(now)?.getTime());
  const today = now.slice(0, 10);
  const day = page.calendarDay || today;
  const filter = page.filter;
  const all = page.allCalendar !== false;
  const [tab, setTab] = useState("day");
  const [dragging, setDragging] = useState(null);
  const [dropDay, setDropDay] = useState("");
  // Today is kept as no chosen day, so that the page moves on at midnight.
  const pick = (d) => setPage((p) => ({ ...p, calendarDay: d === today ? "" : d }));
  const grid = useMemo(() => monthGrid(day), [day]);
  const month = day.slice(0, 7);
  const byDay = useMemo(() => tasksByDay(workspace, all, filter, nowMs), [workspace, all, filter, nowMs]);
  const events = feeds ? groupMeetings(feeds.rows, month, filter.query) : new Map();
  const board = workspace.boards[workspace.current];
  const lane = board && !board.bin ? firstOpenLane(board) : -1;
  const ui = uiOf(workspace.design);
  const showDone = !filter.stage || filter.stage === "done";

  const drop = (target) => {
    if (dragging) {
      const next = moveTaskToDay(workspace, dragging, target);
      if (next !== workspace) commit(next);
    }
    setDragging(null);
    setDropDay("");
    pick(target);
  };
  const assign = (row) => {
    const next = moveTaskToDay(workspace, row, day);
    if (next !== workspace) commit(next);
  };
  const newTask = (d) => open({ kind: "task", col: lane, day: d });
  const openTask = (row) => open({ kind: "task", item: row.task, col: row.task.col, boardIndex: row.board });
  const dragProps = (row) => ({
    draggable: true,
    onDragStart: (event) => {
      event.dataTransfer.setData("text/plain", row.task.name);
      event.dataTransfer.effectAllowed = "move";
      setDragging(row);
    },
    onDragEnd: () => {
      setDragging(null);
      setDropDay("");
    },
  });
  const setStage = (checked) =>
    setPage((p) => {
      const { stage: _old, ...rest } = p.filter;
      return { ...p, filter: checked ? rest : { ...rest, stage: "active" } };
    });
  const setScope = (value) => {
    if (value < 0) setPage((p) => ({ ...p, allCalendar: true }));
    else {
      setPage((p) => ({ ...p, allCalendar: false }));
      go("calendar", { board: value });
    }
  };

  const cx = {
    workspace,
    day,
    today,
    month,
    dropDay,
    dragging,
    setDropDay,
    drop,
    pick,
    lane,
    newTask,
    openTask,
    dragProps,
    nowMs,
  };
  const dayTasks = byDay.get(day) ?? [];
  const dayEvents = events.get(day) ?? [];
  const undated = byDay.get("") ?? [];

  return (
    <section
      className={"page calendarPage" + (ui.weekends ? "" : " plainWeek")}
      data-page="calendar"
      aria-label="Календарь"
    >
      <CalendarTools
        day={day}
        today={today}
        pick={pick}
        feeds={inside ? feeds : null}
        showDone={showDone}
        setStage={setStage}
        boards={workspace.boards}
        scope={all ? -1 : workspace.current}
        setScope={setScope}
      />
      <div className="calendarBody">
        <div
          className="monthGrid"
          role="grid"
          aria-label={monthTitle(day)}
          style={{ gridTemplateRows: `32px repeat(${grid.length / 7}, minmax(94px, auto))` }}
        >
          {WEEKDAY_HEAD.map((name) => (
            <div key={name} className="weekday" role="columnheader">
              {name}
            </div>
          ))}
          {grid.map((d) => (
            <DayCell key={d} d={d} tasks={byDay.get(d) ?? []} dayEv={events.get(d) ?? []} cx={cx} />
          ))}
        </div>
        <Agenda
          day={day}
          today={today}
          tab={tab}
          setTab={setTab}
          dayTasks={dayTasks}
          dayEvents={dayEvents}
          undated={undated}
          cx={cx}
          assign={assign}
        />
      </div>
    </section>
  );
}

function CalendarTools({ day, today, pick, feeds, showDone, setStage, boards, scope, setScope }) {
  return (
    <div className="row calendarTools">
      <IconButton name="left" label="Предыдущий месяц" action={() => pick(shiftMonth(day, -1))} />
      <h2 className="monthTitle">{monthTitle(day)}</h2>
      <IconButton name="right" label="Следующий месяц" action={() => pick(shiftMonth(day, 1))} />
      <button type="button" onClick={() => pick(today)}>
        Сегодня
      </button>
      {feeds ? <CalendarButton feeds={feeds} /> : null}
      <label className="check">
        <input type="checkbox" checked={showDone} onChange={(event) => setStage(event.target.checked)} />
        Готовые
      </label>
      <select aria-label="Доски календаря" value={scope} onChange={(event) => setScope(Number(event.target.value))}>
        <option value={-1}>Все доски</option>
        {boards.map((b, i) =>
          b.bin ? null : (
            <option key={b.id} value={i}>
              {b.name}
            </option>
          ),
        )}
      </select>
    </div>
  );
}

// The selected day's events and tasks, or the tasks without a due day.
function Agenda({ day, today, tab, setTab, dayTasks, dayEvents, undated, cx, assign }) {
  const { lane, newTask } = cx;
  const context = dateContext(cx.nowMs);
  const rows = tab === "day" ? dayTasks : undated;
  return (
    <aside className="agenda" aria-label="Повестка дня">
      <div className="row agendaHead">
        <h3>{dayMonth(day)}</h3>
        {lane >= 0 ? <IconButton name="plus" label="Создать на выбранную дату" action={() => newTask(day)} /> : null}
      </div>
      <p className="weekdayLine">{weekdayName(day) + (day === today ? " · Сегодня" : "")}</p>
      <div className="tabs" role="tablist">
        <button type="button" role="tab" aria-selected={tab === "day"} onClick={() => setTab("day")}>
          На день {dayTasks.length + dayEvents.length}
        </button>
        <button type="button" role="tab" aria-selected={tab === "undated"} onClick={() => setTab("undated")}>
          Без срока {undated.length}
        </button>
      </div>
      {tab === "day" ? dayEvents.map((meeting, i) => <AgendaEvent key={meeting.uid + i} meeting={meeting} />) : null}
      {rows.map((row) => (
        <AgendaTask
          key={row.task.id}
          row={row}
          undated={tab === "undated"}
          day={day}
          context={context}
          cx={cx}
          assign={assign}
        />
      ))}
      {(tab === "day" ? dayTasks.length + dayEvents.length : undated.length) === 0 ? (
        <p className="agendaEmpty">{tab === "day" ? "На этот день задач нет" : "Все задачи со сроком"}</p>
      ) : null}
      {tab === "day" && lane >= 0 ? (
        <button type="button" className="addTask" onClick={() => newTask(day)}>
          <Icon name="plus" />
          Добавить задачу
        </button>
      ) : null}
      <p className="hint">Перетащите задачу на другой день, чтобы изменить срок.</p>
    </aside>
  );
}

function AgendaTask({ row, undated, day, context, cx, assign }) {
  const { workspace, openTask, dragProps, nowMs } = cx;
  const b = workspace.boards[row.board];
  const late = deadlineClass(row.task, row.finished, nowMs, context) === "late";
  const time = row.task.details?.time;
  return (
    <div className="agendaTask" {...dragProps(row)}>
      <button type="button" className="fill" onClick={() => openTask(row)}>
        <small>
          {row.finished ? (
            "Готово"
          ) : (
            <>
              {row.task.details?.reminder ? <Icon name="bell" /> : null}
              {undated ? "Без срока" : time || "Весь день"}
              {late ? " · Просрочено" : ""}
            </>
          )}
        </small>
        <b>{row.task.name}</b>
        <small>
          <Icon name={boardSymbol(b.symbol)} />
          {b.name} · {b.cols[row.task.col]?.name}
        </small>
      </button>
      {undated ? (
        <button type="button" onClick={() => assign(row)}>
          {"Назначить на " + dayMonth(day).toLowerCase()}
        </button>
      ) : null}
    </div>
  );
}

function DayCell({ d, tasks, dayEv, cx }) {
  const {
    workspace,
    day,
    today,
    month,
    dropDay,
    dragging,
    setDropDay,
    drop,
    pick,
    lane,
    newTask,
    openTask,
    dragProps,
    nowMs,
  } = cx;
  const cell = cellItems(tasks, dayEv);
  const count = tasks.length + dayEv.length;
  const classes = [
    "day",
    count === 1 ? "singleEvent" : "",
    d === day ? "selectedDay" : "",
    d === today ? "today" : "",
    d.slice(0, 7) !== month ? "outside" : "",
    isWeekend(d) ? "weekend" : "",
    dropDay === d ? "dropDay" : "",
  ]
    .filter(Boolean)
    .join(" ");
  return (
    <div
      className={classes}
      role="gridcell"
      onClick={() => pick(d)}
      onDragOver={(event) => {
        if (!dragging) return;
        event.preventDefault();
        if (dropDay !== d) setDropDay(d);
      }}
      onDrop={(event) => {
        event.preventDefault();
        drop(d);
      }}
    >
      <div className="row dayHead">
        <button
          type="button"
          className="dayNumber"
          aria-label={longDate(d) + (dayEv.length ? " · Событий " + dayEv.length : "")}
          onClick={(event) => {
            event.stopPropagation();
            pick(d);
          }}
        >
          {Number(d.slice(8))}
        </button>
        {count ? (
          <span className="dayCount" title={"Событий за день · " + count}>
            {count}
          </span>
        ) : null}
        {lane >= 0 ? (
          <button
            type="button"
            className="dayAdd"
            aria-label={"Добавить задачу на " + longDate(d)}
            title={"Добавить задачу на " + longDate(d)}
            onClick={(event) => {
              event.stopPropagation();
              newTask(d);
            }}
          />
        ) : null}
      </div>
      {cell.tasks.map((row) => {
        const time = row.task.details?.time ?? "";
        return (
          <button
            key={row.task.id}
            type="button"
            className={"chip taskChip" + (row.finished ? " doneChip" : "")}
            {...dragProps(row)}
            style={{ "--event": chipColor(workspace, row, nowMs) }}
            title={joinDot(workspace.boards[row.board].name, time, row.task.name)}
            onClick={(event) => {
              event.stopPropagation();
              pick(d);
              openTask(row);
            }}
          >
            {row.finished && count > 1 ? <Icon name="check" /> : null}
            {time ? <b>{time}</b> : null}
            {row.task.name}
          </button>
        );
      })}
      {cell.events.map((meeting, i) => (
        <button
          key={meeting.uid + i}
          type="button"
          className="chip externalChip"
          style={{ "--event": meeting.feed.color }}
          title={joinDot(meeting.feed.name, meeting.time, meeting.title, meeting.place)}
          onClick={(event) => {
            event.stopPropagation();
            pick(d);
          }}
        >
          {meeting.time ? <b>{meeting.time}</b> : null}
          {meeting.title}
        </button>
      ))}
      {cell.hidden > 0 ? (
        <button
          type="button"
          className="dayMore"
          title="Показать все события дня"
          aria-label={longDate(d) + " · Ещё событий " + cell.hidden}
          onClick={(event) => {
            event.stopPropagation();
            pick(d);
          }}
        >
          +{cell.hidden}
        </button>
      ) : null}
    </div>
  );
}

function AgendaEvent({ meeting }) {
  const link = meetingLink(meeting);
  const join = () => openNoteLink(link).catch((error) => confirmAction(String(error?.message ?? error), "Понятно"));
  return (
    <div className="agendaEvent" style={{ "--event": meeting.feed.color }}>
      <small>{meeting.time ? meeting.time + (meeting.end ? " – " + meeting.end : "") : "Весь день"}</small>
      <b>{meeting.title}</b>
      <small title={providerName(meeting.feed.provider) + " · Только чтение"}>{meeting.feed.name}</small>
      {meeting.place ? <small>{meeting.place}</small> : null}
      {link ? (
        <button type="button" onClick={join}>
          Подключиться
        </button>
      ) : null}
      {meeting.description ? (
        <details>
          <summary>Описание</summary>
          <p>{meeting.description}</p>
        </details>
      ) : null}
    </div>
  );
}
