// My day: the plan of one chosen day from the tasks of all boards, its main tasks, suggestions,
// schedule and the optional blocks, in the two columns the user arranges.
import { memo, useMemo, useState } from "react";
import { ProgressBar } from "../../components/ProgressBar.jsx";
import {
  useClock,
  useDialogs,
  useNavigate,
  usePage,
  usePageParams,
  useShell,
  useWorkspace,
} from "../../components/pageContext.jsx";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { PinnedCounters } from "../../components/counterParts.jsx";
import { HabitWidget, MarkDialog } from "../../components/habitMarks.jsx";
import { quickShow } from "../../api/commands.js";
import { insideShell } from "../../api/window.js";
import { setPersonal } from "../../model/changes.js";
import { KestFigure, PondScene } from "../../components/Kest.jsx";
import { alertsOf } from "../../model/look.js";
import { DayClock, useFocus } from "../focus/controller.jsx";
import { addDays, minuteDate, shiftDay } from "../../model/dates.js";
import {
  allTasksByKey,
  blockOf,
  dayHeading,
  dayModel,
  dayProgress,
  dayEvents,
  daySchedule,
  dayTitle,
  doneLanes,
  finishFromDay,
  ideaGroups,
  layoutOf,
  moveInDay,
  moveBlock,
  moveInDayBy,
  moveToTomorrow,
  setDayLayout,
  setPlanned,
  toggleImportant,
  weekDays,
} from "../../model/day.js";
import { markAndReschedule } from "../../model/habits.js";
import { taskKey, taskRef } from "../../model/refs.js";
import { dateContext } from "../../model/search.js";
import { FinanceBlock, FocusMinutesToday, PlanEntry, SearchResults, Suggestion } from "./DayRows.jsx";
import { FinishDialog, MeetingDialog, Picker, ReviewDialog } from "./DayDialogs.jsx";
import { WEEKDAY_SHORT, longDate } from "../../model/dateTexts.js";
import { LayoutEditor } from "./LayoutEditor.jsx";
import { useBlockDrag } from "./blockDrag.js";
import "./today.css";
import { useLatest } from "../../components/useLatest.js";
import { WindowedRows } from "../../components/WindowedRows.jsx";

const SHORT = WEEKDAY_SHORT;
const clock = () => Date.now();
const NO_EVENTS = [];

function DayHeader({ day, today, progress, days, chooseDay, openLayout, mascot, openMascot }) {
  const isToday = day === today;
  return (
    <header className="dayWelcome">
      <div className="dayPond">
        <PondScene />
        {mascot ? (
          <button
            type="button"
            className="dayKest personalPet"
            aria-label="Мой кестёнок"
            title="Мой кестёнок"
            onClick={openMascot}
          >
            <KestFigure look={mascot.look} reaction={mascot.reaction} motion={mascot.motion} />
          </button>
        ) : null}
      </div>
      <div className="row dayNav">
        <IconButton name="left" label="Предыдущий день" action={() => chooseDay(shiftDay(day, -1))} />
        <strong className="dayName">{dayTitle(day, today)}</strong>
        <IconButton name="right" label="Следующий день" action={() => chooseDay(shiftDay(day, 1))} />
        {isToday ? null : (
          <button type="button" onClick={() => chooseDay(today)}>
            Сегодня
          </button>
        )}
        <span className="fill" />
        <IconButton name="gear" label="Настроить блоки" action={openLayout} />
      </div>
      <h2>{dayHeading(progress, isToday)}</h2>
      <div className="row weekStrip" role="group" aria-label="Дни недели">
        {weekDays(day).map((d, i) => (
          <button
            key={d}
            type="button"
            aria-label={longDate(d)}
            aria-pressed={d === day}
            aria-current={d === today ? "date" : undefined}
            className={days[d]?.length ? "planned" : undefined}
            onClick={() => chooseDay(d)}
          >
            <span>{SHORT[i]}</span>
            <strong>{Number(d.slice(8))}</strong>
          </button>
        ))}
      </div>
      {progress.total ? (
        <ProgressBar percent={progress.percent} label="Прогресс дня" className="dayTrack" fillClass="bar" />
      ) : null}
    </header>
  );
}

// The main list or the rest of the plan; rows are dragged only within their own list.
const PlanList = memo(function PlanList({
  boards,
  list,
  main,
  byId,
  mainCount,
  timer,
  focus,
  isToday,
  context,
  open,
  day,
  act,
}) {
  const [dragged, setDragged] = useState(null);
  const drag = useMemo(
    () => ({
      start: setDragged,
      end: () => setDragged(null),
      accepts: (m) => !!dragged && dragged.main === m,
      drop: (m, index) => {
        if (dragged && dragged.main === m && dragged.index !== index) act("drag", dragged.ref, index - dragged.index);
        setDragged(null);
      },
    }),
    [dragged, act],
  );
  if (!list.length) return null;
  const entryRow = (index) => {
    const entry = list[index];
    const row = byId.get(taskKey(entry));
    const timerHere = !!timer && !!focus && focus.board === entry.board && focus.task === entry.task && !timer.ready;
    return (
      <PlanEntry
        key={entry.board + "/" + entry.task}
        boardName={row ? boards[row.board].name : ""}
        entry={entry}
        row={row}
        main={main}
        index={index}
        count={list.length}
        star={mainCount < 3}
        timerHere={timerHere}
        isToday={isToday}
        context={context}
        open={open}
        day={day}
        act={act}
        drag={drag}
      />
    );
  };
  return <WindowedRows className="dayRows" count={list.length} row={entryRow} pitch={44} gap={6} />;
});

const ScheduleBlock = memo(function ScheduleBlock({ schedule, open, day, meeting, calendar }) {
  const scheduleRow = (i) => {
    const item = schedule[i];
    return (
      <button
        key={i}
        type="button"
        className="row scheduleItem"
        style={{ "--source": item.color }}
        onClick={() =>
          item.task
            ? open({
                kind: "task",
                item: item.task.task,
                col: item.task.task.col,
                boardIndex: item.task.board,
                planDay: day,
              })
            : meeting(item)
        }
      >
        <span className="time">{item.time || "Весь день"}</span>
        <span className="fill">{item.title}</span>
        <span className="source">{item.source}</span>
      </button>
    );
  };
  return (
    <>
      {schedule.length ? (
        <WindowedRows className="dayRows" count={schedule.length} row={scheduleRow} pitch={38} gap={6} />
      ) : (
        <p className="dim">На этот день нет встреч и задач со временем.</p>
      )}
      <button type="button" className="link" onClick={calendar}>
        Открыть календарь
      </button>
    </>
  );
});

const IdeasBlock = memo(function IdeasBlock({ groups, boards, context, open, day, isToday, plan, picker }) {
  if (!groups.length) return <p className="dim">Все доступные задачи уже в плане.</p>;
  return groups.map((group) => (
    <div key={group.key} className="ideaGroup">
      <h4>{group.title}</h4>
      {group.rows.map((row) => (
        <Suggestion
          key={row.task.id + "/" + row.board}
          boards={boards}
          row={row}
          context={context}
          open={open}
          day={day}
          isToday={isToday}
          choose={plan}
        />
      ))}
      {group.more ? (
        <button type="button" className="link" onClick={picker}>
          Все задачи
        </button>
      ) : null}
    </div>
  ));
});

function QuickBlock({ inbox, go, edit }) {
  return (
    <div className="row quickBlock">
      <button type="button" onClick={() => (insideShell ? quickShow().catch(() => {}) : edit(null))}>
        <Icon name="bolt" />
        Записать
      </button>
      <button type="button" className="link" onClick={() => go("inbox")}>
        {"Входящие · " + inbox}
      </button>
    </div>
  );
}

function ReviewBlock({ progress, personal, day, review }) {
  return (
    <>
      <p>
        <strong>Выполнено</strong> {progress.done} из {progress.total}
      </p>
      <p>
        <strong>Фокус</strong> <FocusMinutesToday personal={personal} day={day} />
      </p>
      <button type="button" className="link" onClick={review}>
        Подвести итоги
      </button>
    </>
  );
}

function DayColumns({
  workspace,
  model,
  progress,
  byId,
  context,
  day,
  today,
  moment,
  actions,
  open,
  go,
  edit,
  setDialog,
  layout,
  events,
}) {
  const { personal } = workspace;
  const isToday = day === today;
  const picker = (main) => (main ? actions.pickMain : actions.pick);
  // What the blocks draw is kept while the change is elsewhere (a habit's mark keeps the plan,
  // the schedule and the suggestions).
  const schedule = useMemo(
    () => daySchedule({ boards: workspace.boards }, day, model.timed, events),
    [workspace.boards, day, model.timed, events],
  );
  const groups = useMemo(() => ideaGroups(model.groups, isToday), [model.groups, isToday]);
  const listProps = {
    boards: workspace.boards,
    byId,
    mainCount: model.main.length,
    timer: personal.timer,
    focus: personal.focus,
    isToday,
    context,
    open,
    day,
    act: actions.act,
  };
  const blocks = {
    important: () => (
      <>
        <PlanList {...listProps} list={model.main} main />
        {model.main.length < 3 ? (
          <button type="button" className="link" onClick={picker(true)}>
            {model.main.length ? "Добавить ещё" : "Выбрать задачу"}
          </button>
        ) : null}
      </>
    ),
    plan: () => (
      <>
        <PlanList {...listProps} list={model.rest} main={false} />
        {!model.rest.length && !model.main.length ? <p className="dim">Начните с одной задачи с любой доски.</p> : null}
        <button type="button" className="link" onClick={picker(false)}>
          {progress.total || model.main.length ? "Добавить из досок" : "Выбрать первую задачу"}
        </button>
      </>
    ),
    ideas: () => (
      <IdeasBlock
        groups={groups}
        boards={workspace.boards}
        context={context}
        open={open}
        day={day}
        isToday={isToday}
        plan={actions.plan}
        picker={picker(false)}
      />
    ),
    schedule: () => (
      <ScheduleBlock schedule={schedule} open={open} day={day} meeting={actions.meeting} calendar={actions.calendar} />
    ),
    timer: () => <DayClock workspace={workspace} />,
    counters: () => <PinnedCounters counters={personal.counters ?? []} day={day} now={moment} open={actions.counter} />,
    habits: () => (
      <HabitWidget
        habits={personal.habits ?? []}
        day={day}
        today={today}
        mark={actions.markHabit}
        openDialog={actions.openHabit}
        openPage={actions.habitsPage}
      />
    ),
    finance: () => <FinanceBlock personal={personal} day={day} go={go} />,
    quick: () => <QuickBlock inbox={personal.inbox?.length ?? 0} go={go} edit={edit} />,
    review: () => (
      <ReviewBlock progress={progress} personal={personal} day={day} review={() => setDialog({ kind: "review" })} />
    ),
  };
  const tools = {
    important: <span className="count">{model.main.length} / 3</span>,
    plan: <span className="count">{model.rest.length}</span>,
    ideas: (
      <button type="button" className="link" onClick={picker(false)}>
        Найти задачу
      </button>
    ),
    timer: (
      <button type="button" className="link" onClick={() => go("focus")}>
        Открыть фокус
      </button>
    ),
  };
  const drag = useBlockDrag(actions.moveBlock);
  const highlight = (id) =>
    (id === "plan" && (model.rest.length > 0 || !model.main.length)) || (id === "important" && model.main.length > 0);
  return <BlockGrid layout={layout} drag={drag} blocks={blocks} tools={tools} highlight={highlight} />;
}

// The two columns of blocks, each block dragged by its title row. While a block is dragged both
// columns are shown, an empty one as a drop place.
function BlockGrid({ layout, drag, blocks, tools, highlight }) {
  const dragging = !!drag.moving;
  const shown = { left: layout.left.filter(blockOf), right: layout.right.filter(blockOf) };
  const column = (side) => {
    const ids = shown[side];
    return ids.map((id, index) => (
      <section
        key={id}
        className={
          "dayBlock day-" + id + (highlight(id) ? " dayHighlight" : "") + drag.mark(side, id, index, ids.length)
        }
        aria-label={blockOf(id).name}
        data-day-block={id}
      >
        <div
          className="row blockHead"
          tabIndex={0}
          aria-label={"Переместить · " + blockOf(id).name}
          title="Перетащите блок за заголовок"
          {...drag.handle(id)}
        >
          <Icon name="grip" />
          <Icon name={blockOf(id).icon} />
          <h3 className="fill">{blockOf(id).name}</h3>
          {tools[id] ?? null}
        </div>
        <div className="blockBody">{blocks[id]()}</div>
      </section>
    ));
  };
  const columnOf = (side, kind) =>
    shown[side].length || dragging ? (
      <div className={"dayColumn " + kind + (drag.active(side) ? " activeColumn" : "")} {...drag.column(side)}>
        {column(side)}
        {shown[side].length ? null : <p className="dim emptyColumn">Перетащите блок сюда</p>}
      </div>
    ) : null;
  return (
    <div className={"dayGrid" + (!dragging && (!shown.left.length || !shown.right.length) ? " singleDay" : "")}>
      {columnOf("left", "main")}
      {columnOf("right", "side")}
    </div>
  );
}

// The page's handlers, stable while the day stays: they read the latest workspace when they run.
function useDayActions({ latest, commit, day, today, go, setPage, setDialog, focus }) {
  return useMemo(() => {
    const change = (fn) => commit(setPersonal(latest.current, fn(latest.current.personal)));
    const hasTimer = () =>
      [...layoutOf(latest.current.personal).left, ...layoutOf(latest.current.personal).right].includes("timer");
    const act = (name, ref, extra) => {
      const ws = latest.current;
      if (name === "unplan") change((p) => setPlanned(p, day, ref, false));
      else if (name === "move") change((p) => moveInDay(p, day, ref, extra));
      else if (name === "drag") change((p) => moveInDayBy(p, day, ref, extra));
      else if (name === "star") change((p) => toggleImportant(p, day, ref));
      else if (name === "tomorrow") change((p) => moveToTomorrow(p, day, ref));
      else if (name === "openFocus") go("focus");
      else if (name === "focus") focus.start(ref, !hasTimer());
      else if (name === "finish") {
        const lanes = doneLanes(ws, ref);
        if (lanes.length === 1) commit(finishFromDay(ws, ref, lanes[0].index));
        else setDialog({ kind: "finish", ref, lanes });
      }
    };
    return {
      act,
      plan: (row) => change((p) => setPlanned(p, day, taskRef(latest.current, row), true)),
      markHabit: (habit, mark) => commit(markAndReschedule(latest.current, habit, day, today, mark, clock())),
      openHabit: (habit) => setDialog({ kind: "mark", id: habit.id }),
      habitsPage: () => go("habits"),
      // `index` counts the blocks shown; an id the page does not know keeps its stored place.
      moveBlock: (block, side, index) => {
        const layout = layoutOf(latest.current.personal);
        const shown = layout[side].filter(blockOf);
        const at = index < shown.length ? layout[side].indexOf(shown[index]) : layout[side].length;
        const next = moveBlock(layout, block, side, at);
        if (next !== layout) change((p) => setDayLayout(p, next));
      },
      counter: (id) => {
        go("counters", id ? { counter: id } : undefined);
      },
      pick: () => setDialog({ kind: "picker", main: false }),
      pickMain: () => setDialog({ kind: "picker", main: true }),
      meeting: (item) => setDialog({ kind: "meeting", item }),
      calendar: () => {
        setPage((p) => ({ ...p, calendarDay: day }));
        go("calendar");
      },
    };
  }, [latest, commit, day, today, go, setPage, setDialog, focus]);
}

// The feed manager changes its rows in place: its version, raised on every change, is what tells
// the page to read them again.
const feedEvents = (feeds, _version, day) => (feeds ? dayEvents(feeds.rows, day) : NO_EVENTS);

export default function MyDay() {
  const { workspace, commit } = useWorkspace();
  const { now } = useClock();
  const { page, setPage } = usePage();
  const { open, edit } = useDialogs();
  const { feeds, feedsVersion } = useShell();
  const { params, setParams } = usePageParams();
  const go = useNavigate();
  const moment = minuteDate(now)?.getTime() ?? 0;
  const today = addDays(0, moment);
  const day = params.day || today;
  const isToday = day === today;
  const { personal } = workspace;
  const [dialog, setDialog] = useState(null);
  // The workspace the handlers change: the latest one, so the memoised rows never act on an older copy.
  const latest = useLatest(workspace);
  // The task index reads only the boards: a habit's mark or a plan change keeps it.
  const byId = useMemo(() => allTasksByKey({ boards: workspace.boards, current: 0 }), [workspace.boards]);
  const model = useMemo(
    () => dayModel({ personal: { days: personal.days, important: personal.important } }, day, byId),
    [personal.days, personal.important, day, byId],
  );
  const progress = dayProgress(model);
  const context = useMemo(() => dateContext(moment), [moment]);
  const layout = layoutOf(personal);
  const query = page.filter?.query ?? "";

  const events = useMemo(() => feedEvents(feeds, feedsVersion, day), [feeds, feedsVersion, day]);
  const focus = useFocus();
  const actions = useDayActions({ latest, commit, day, today, go, setPage, setDialog, focus });

  const alerts = alertsOf(workspace.design);
  const mascot = alerts.showPet
    ? {
        look: personal.kest,
        motion: alerts.animation,
        reaction: progress.percent === 100 ? "happy" : personal.timer ? "focus" : undefined,
      }
    : null;
  const chooseDay = (next) => setParams({ day: next === today ? "" : next });
  const markHabit = dialog?.kind === "mark" ? (personal.habits ?? []).find((h) => h.id === dialog.id) : null;
  const close = () => setDialog(null);
  return (
    <section className="page myDay" data-page="today" aria-label="Мой день">
      <DayHeader
        day={day}
        today={today}
        progress={progress}
        days={personal.days}
        chooseDay={chooseDay}
        openLayout={() => setDialog({ kind: "layout" })}
        mascot={mascot}
        openMascot={() => open({ kind: "settings", tab: "kest" })}
      />
      {query.trim() ? (
        <SearchResults
          workspace={workspace}
          filter={page.filter}
          moment={moment}
          context={context}
          open={open}
          day={day}
          isToday={isToday}
          plan={actions.plan}
          personal={personal}
        />
      ) : (
        <DayColumns
          workspace={workspace}
          model={model}
          progress={progress}
          byId={byId}
          context={context}
          day={day}
          today={today}
          moment={moment}
          actions={actions}
          open={open}
          go={go}
          edit={edit}
          setDialog={setDialog}
          layout={layout}
          events={events}
        />
      )}
      {dialog?.kind === "layout" ? (
        <LayoutEditor
          layout={layout}
          close={close}
          save={(next) => {
            commit(setPersonal(workspace, setDayLayout(personal, next)));
            close();
          }}
        />
      ) : null}
      {dialog?.kind === "picker" ? (
        <Picker
          workspace={workspace}
          byId={byId}
          day={day}
          main={dialog.main}
          context={context}
          close={close}
          choose={(row) => {
            if (!dialog.main) return actions.plan(row);
            commit(setPersonal(workspace, toggleImportant(personal, day, taskRef(workspace, row))));
            close();
          }}
        />
      ) : null}
      {dialog?.kind === "finish" ? (
        <FinishDialog
          lanes={dialog.lanes}
          close={close}
          finish={(choice) => {
            commit(finishFromDay(workspace, dialog.ref, choice));
            close();
          }}
        />
      ) : null}
      {dialog?.kind === "review" ? (
        <ReviewDialog
          day={day}
          isToday={isToday}
          model={model}
          personal={personal}
          close={close}
          tomorrow={(row) => actions.act("tomorrow", taskRef(workspace, row))}
          unplan={(row) => actions.act("unplan", taskRef(workspace, row))}
        />
      ) : null}
      {dialog?.kind === "meeting" ? <MeetingDialog day={day} item={dialog.item} close={close} /> : null}
      {markHabit ? (
        <MarkDialog
          habit={markHabit}
          date={day}
          close={close}
          save={(mark) => {
            commit(markAndReschedule(workspace, markHabit, day, today, mark, clock()));
            close();
          }}
        />
      ) : null}
    </section>
  );
}
