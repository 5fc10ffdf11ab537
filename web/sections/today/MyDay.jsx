// My day: the plan of one chosen day from the tasks of all boards, its main tasks, suggestions,
// schedule and the optional blocks, in the two columns the user arranges.
import { useMemo, useState } from "react";
import { DayDialog } from "../../components/confirm.jsx";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { PinnedCounters } from "../../components/counterParts.jsx";
import { HabitWidget, MarkDialog } from "../../components/habitMarks.jsx";
import { setPersonal, startTaskFocus } from "../../model/changes.js";
import { addDays, minuteDate, shiftDay } from "../../model/dates.js";
import {
  allTasksByKey,
  blockOf,
  dayHeading,
  dayModel,
  dayProgress,
  daySchedule,
  dayTitle,
  doneLanes,
  finishFromDay,
  ideaGroups,
  layoutOf,
  moveInDay,
  moveInDayBy,
  moveToTomorrow,
  pickerRows,
  setDayLayout,
  setPlanned,
  toggleImportant,
  weekDays,
} from "../../model/day.js";
import { clockText, focusReport } from "../../model/focus.js";
import { quickShow } from "../../api/commands.js";
import { insideShell } from "../../api/window.js";
import { financeOf, moneyText, periodSummary } from "../../model/finance.js";
import { markAndReschedule } from "../../model/habits.js";
import { taskRef } from "../../model/refs.js";
import { dateContext, dayLabel } from "../../model/search.js";
import { taskList } from "../../model/board.js";
import { LayoutEditor } from "./LayoutEditor.jsx";
import "./today.css";

const SHORT = ["Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"];
const PAGE = 30;

let fullDate;
const fullDay = (day) => {
  fullDate ??= new Intl.DateTimeFormat("ru-RU", { day: "numeric", month: "long", year: "numeric" });
  return fullDate.format(minuteDate(day + "T12:00")).replace(/\s*г\.$/, "");
};

function TaskLine({ workspace, row, context, open, day }) {
  const { task } = row;
  const board = workspace.boards[row.board];
  const late = !row.finished && task.due && task.due < context.today;
  const when = task.due
    ? " · " + dayLabel(task.due, context) + (task.details?.time ? " " + task.details.time : "")
    : "";
  return (
    <button
      type="button"
      className="taskOpen fill"
      onClick={() => open({ kind: "task", item: task, col: task.col, boardIndex: row.board, planDay: day })}
    >
      <strong>{task.name}</strong>
      <span className={"line" + (late ? " pastDue" : "")}>{board.name + when}</span>
    </button>
  );
}

function Suggestion({ workspace, row, context, open, day, isToday, planned, main, choose }) {
  const text = main ? "В главное" : isToday ? "В мой день" : "В план";
  return (
    <div className="row daySuggestion">
      <TaskLine workspace={workspace} row={row} context={context} open={open} day={day} />
      {planned && !main ? (
        <span className="dim">В плане</span>
      ) : (
        <button type="button" title={text + " · " + row.task.name} onClick={() => choose(row)}>
          {text}
        </button>
      )}
    </div>
  );
}

export default function MyDay({ workspace, commit, go, now, page, setPage, open }) {
  const moment = minuteDate(now)?.getTime() ?? Date.now();
  const today = addDays(0, moment);
  const day = page.chosenDay || today;
  const isToday = day === today;
  const { personal } = workspace;
  const [dialog, setDialog] = useState(null);
  const [dragged, setDragged] = useState(null);
  const byId = useMemo(() => allTasksByKey(workspace), [workspace]);
  const model = useMemo(() => dayModel(workspace, day, byId), [workspace, day, byId]);
  const progress = dayProgress(model);
  const context = dateContext(moment);
  const layout = layoutOf(personal);
  const query = page.filter?.query ?? "";

  const change = (personalNext) => commit(setPersonal(workspace, personalNext));
  const chooseDay = (next) => setPage((p) => ({ ...p, chosenDay: next === today ? "" : next }));
  const refOf = (row) => taskRef(workspace, row);
  const plan = (row) => change(setPlanned(personal, day, refOf(row), true));
  const finish = (ref) => {
    const lanes = doneLanes(workspace, ref);
    if (lanes.length === 1) commit(finishFromDay(workspace, ref, lanes[0].index));
    else setDialog({ kind: "finish", ref, lanes });
  };
  const focus = (ref) => {
    commit(startTaskFocus(workspace, ref, Date.now()));
    if (![...layout.left, ...layout.right].includes("timer")) go("focus");
  };
  const markHabit = (habit, mark) => commit(markAndReschedule(workspace, habit, day, today, mark, Date.now()));

  const entries = (list, main) =>
    list.map((ref, index) => {
      const key = ref.board + "/" + ref.task;
      const row = byId.get(JSON.stringify([ref.board, ref.task]));
      if (!row) {
        return (
          <div key={key} className="row dayTask gone">
            <span className="fill dim">Задача скрыта или удалена</span>
            <button type="button" onClick={() => change(setPlanned(personal, day, ref, false))}>
              Убрать из плана
            </button>
          </div>
        );
      }
      const name = row.task.name;
      const timerHere =
        personal.timer &&
        personal.focus &&
        personal.focus.board === ref.board &&
        personal.focus.task === ref.task &&
        !personal.timer.ready;
      return (
        <div
          key={key}
          className={"row dayTask" + (row.finished ? " finished" : "") + (dragged?.key === key ? " dragging" : "")}
          draggable
          onDragStart={() => setDragged({ key, ref, main, index })}
          onDragEnd={() => setDragged(null)}
          onDragOver={(e) => {
            if (dragged && dragged.main === main) e.preventDefault();
          }}
          onDrop={(e) => {
            e.preventDefault();
            if (dragged && dragged.main === main && dragged.index !== index)
              change(moveInDayBy(personal, day, dragged.ref, index - dragged.index));
            setDragged(null);
          }}
        >
          {row.finished ? (
            <span className="doneMark" title="Выполнено">
              <Icon name="done" />
            </span>
          ) : (
            <IconButton name="todo" className="finishTask" label={"Завершить · " + name} action={() => finish(ref)} />
          )}
          <TaskLine workspace={workspace} row={row} context={context} open={open} day={day} />
          {list.length > 1 ? (
            <>
              <IconButton name="up" label={"Выше · " + name} action={() => change(moveInDay(personal, day, ref, -1))} />
              <IconButton
                name="down"
                label={"Ниже · " + name}
                action={() => change(moveInDay(personal, day, ref, 1))}
              />
            </>
          ) : null}
          {main || model.main.length < 3 ? (
            <IconButton
              name="star"
              className={main ? "starred" : ""}
              label={(main ? "Убрать из главного" : "В главное") + " · " + name}
              action={() => change(toggleImportant(personal, day, ref))}
            />
          ) : null}
          {row.finished ? null : (
            <>
              <IconButton
                name="target"
                label={(timerHere ? "Текущий фокус" : "Начать фокус") + " · " + name}
                action={() => (timerHere ? go("focus") : focus(ref))}
              />
              <button type="button" onClick={() => change(moveToTomorrow(personal, day, ref))}>
                {isToday ? "На завтра" : "На следующий день"}
              </button>
            </>
          )}
          <IconButton
            name="close"
            label={"Убрать из плана · " + name}
            action={() => change(setPlanned(personal, day, ref, false))}
          />
        </div>
      );
    });

  const schedule = daySchedule(workspace, day, model.timed, []);
  const focusMinutes = focusReport(personal, day, Date.now()).minutes;
  const blocks = {
    important: () => (
      <>
        {entries(model.main, true)}
        {model.main.length < 3 ? (
          <button type="button" className="link" onClick={() => setDialog({ kind: "picker", main: true })}>
            {model.main.length ? "Добавить ещё" : "Выбрать задачу"}
          </button>
        ) : null}
      </>
    ),
    plan: () => (
      <>
        {entries(model.rest, false)}
        {!model.rest.length && !model.main.length ? <p className="dim">Начните с одной задачи с любой доски.</p> : null}
        <button type="button" className="link" onClick={() => setDialog({ kind: "picker", main: false })}>
          {progress.total || model.main.length ? "Добавить из досок" : "Выбрать первую задачу"}
        </button>
      </>
    ),
    ideas: () => {
      const groups = ideaGroups(model.groups, isToday);
      if (!groups.length) return <p className="dim">Все доступные задачи уже в плане.</p>;
      return groups.map((group) => (
        <div key={group.key} className="ideaGroup">
          <h4>{group.title}</h4>
          {group.rows.map((row) => (
            <Suggestion
              key={row.task.id + row.board}
              workspace={workspace}
              row={row}
              context={context}
              open={open}
              day={day}
              isToday={isToday}
              choose={plan}
            />
          ))}
          {group.more ? (
            <button type="button" className="link" onClick={() => setDialog({ kind: "picker", main: false })}>
              Все задачи
            </button>
          ) : null}
        </div>
      ));
    },
    schedule: () => (
      <>
        {schedule.length ? (
          schedule.map((item, i) => (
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
                  : setDialog({ kind: "meeting", item })
              }
            >
              <span className="time">{item.time || "Весь день"}</span>
              <span className="fill">{item.title}</span>
              <span className="source">{item.source}</span>
            </button>
          ))
        ) : (
          <p className="dim">На этот день нет встреч и задач со временем.</p>
        )}
        <button
          type="button"
          className="link"
          onClick={() => {
            setPage((p) => ({ ...p, calendarDay: day }));
            go("calendar");
          }}
        >
          Открыть календарь
        </button>
      </>
    ),
    timer: () => (
      <p className="dayClock">{personal.timer ? clockText(personal.timer, Date.now()) : "Таймер не запущен"}</p>
    ),
    counters: () => (
      <PinnedCounters
        counters={personal.counters ?? []}
        day={day}
        now={moment}
        open={(id) => {
          go("counters");
          if (id) setPage((p) => ({ ...p, counter: id, counterVisit: p.counterVisit + 1 }));
        }}
      />
    ),
    habits: () => (
      <HabitWidget
        habits={personal.habits ?? []}
        day={day}
        today={today}
        mark={markHabit}
        openDialog={(habit) => setDialog({ kind: "mark", id: habit.id })}
        openPage={() => go("habits")}
      />
    ),
    finance: () => <FinanceBlock personal={personal} day={day} go={go} />,
    quick: () => (
      <div className="row quickBlock">
        <button type="button" onClick={() => (insideShell ? quickShow().catch(() => {}) : go("inbox"))}>
          <Icon name="bolt" />
          Записать
        </button>
        <button type="button" className="link" onClick={() => go("inbox")}>
          {"Входящие · " + (personal.inbox?.length ?? 0)}
        </button>
      </div>
    ),
    review: () => (
      <>
        <p>
          <strong>Выполнено</strong> {progress.done} из {progress.total}
        </p>
        <p>
          <strong>Фокус</strong> {focusMinutes} мин
        </p>
        <button type="button" className="link" onClick={() => setDialog({ kind: "review" })}>
          Подвести итоги
        </button>
      </>
    ),
  };

  const blockTools = (id) => {
    if (id === "important") return <span className="count">{model.main.length} / 3</span>;
    if (id === "plan") return <span className="count">{model.rest.length}</span>;
    if (id === "ideas")
      return (
        <button type="button" className="link" onClick={() => setDialog({ kind: "picker", main: false })}>
          Найти задачу
        </button>
      );
    if (id === "timer")
      return (
        <button type="button" className="link" onClick={() => go("focus")}>
          Открыть фокус
        </button>
      );
    return null;
  };
  const highlight = (id) =>
    (id === "plan" && (model.rest.length > 0 || !model.main.length)) || (id === "important" && model.main.length > 0);
  const column = (side) =>
    layout[side].map((id) => {
      const block = blockOf(id);
      if (!block) return null;
      return (
        <section
          key={id}
          className={"dayBlock day-" + id + (highlight(id) ? " dayHighlight" : "")}
          aria-label={block.name}
        >
          <div
            className="row blockHead"
            tabIndex={0}
            aria-label={"Переместить · " + block.name}
            title="Перетащите блок за заголовок"
          >
            <Icon name="grip" />
            <Icon name={block.icon} />
            <h3 className="fill">{block.name}</h3>
            {blockTools(id)}
          </div>
          <div className="blockBody">{blocks[id]()}</div>
        </section>
      );
    });
  const single = !layout.left.length || !layout.right.length;

  const markDialogHabit = dialog?.kind === "mark" ? (personal.habits ?? []).find((h) => h.id === dialog.id) : null;
  return (
    <section className="page myDay" aria-label="Мой день">
      <header className="dayWelcome">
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
          <IconButton name="gear" label="Настроить блоки" action={() => setDialog({ kind: "layout" })} />
        </div>
        <h2>{dayHeading(progress, isToday)}</h2>
        <div className="row weekStrip" role="group" aria-label="Дни недели">
          {weekDays(day).map((d, i) => (
            <button
              key={d}
              type="button"
              aria-label={fullDay(d)}
              aria-pressed={d === day}
              aria-current={d === today ? "date" : undefined}
              className={(personal.days[d]?.length ? "planned" : "") || undefined}
              onClick={() => chooseDay(d)}
            >
              <span>{SHORT[i]}</span>
              <strong>{Number(d.slice(8))}</strong>
            </button>
          ))}
        </div>
        {progress.total ? (
          <div
            className="dayTrack"
            role="progressbar"
            aria-label="Прогресс дня"
            aria-valuemin={0}
            aria-valuemax={100}
            aria-valuenow={progress.percent}
          >
            <span className="bar" style={{ width: progress.percent + "%" }} />
          </div>
        ) : null}
      </header>
      {query.trim() ? (
        <SearchResults
          workspace={workspace}
          filter={page.filter}
          moment={moment}
          context={context}
          open={open}
          day={day}
          isToday={isToday}
          plan={plan}
          personal={personal}
        />
      ) : (
        <div className={"dayGrid" + (single ? " singleDay" : "")}>
          {layout.left.length ? <div className="dayColumn main">{column("left")}</div> : null}
          {layout.right.length ? <div className="dayColumn side">{column("right")}</div> : null}
        </div>
      )}
      {dialog?.kind === "layout" ? (
        <LayoutEditor
          layout={layout}
          close={() => setDialog(null)}
          save={(next) => {
            change(setDayLayout(personal, next));
            setDialog(null);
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
          isToday={isToday}
          close={() => setDialog(null)}
          choose={(row) => {
            if (dialog.main) {
              change(toggleImportant(personal, day, refOf(row)));
              setDialog(null);
            } else plan(row);
          }}
        />
      ) : null}
      {dialog?.kind === "finish" ? (
        <DayDialog title="Завершить задачу" close={() => setDialog(null)}>
          {dialog.lanes.length ? (
            <>
              <p>Выберите колонку со статусом «Готово».</p>
              <div className="row">
                {dialog.lanes.map((lane) => (
                  <button
                    key={lane.index}
                    type="button"
                    onClick={() => {
                      commit(finishFromDay(workspace, dialog.ref, lane.index));
                      setDialog(null);
                    }}
                  >
                    {lane.name}
                  </button>
                ))}
              </div>
            </>
          ) : (
            <>
              <p>На доске нет открытой колонки со статусом «Готово».</p>
              <button
                type="button"
                className="primary"
                onClick={() => {
                  commit(finishFromDay(workspace, dialog.ref, "create"));
                  setDialog(null);
                }}
              >
                Создать «Готово» и завершить
              </button>
            </>
          )}
          <div className="row actions">
            <button type="button" onClick={() => setDialog(null)}>
              Отмена
            </button>
          </div>
        </DayDialog>
      ) : null}
      {dialog?.kind === "review" ? (
        <DayDialog title="Итоги дня" close={() => setDialog(null)}>
          <p className="dim">{fullDay(day) + " · " + focusMinutes + " мин фокуса"}</p>
          <h3>{"Выполнено · " + model.done.length}</h3>
          {model.done.map((row) => (
            <p key={row.task.id}>{row.task.name}</p>
          ))}
          <h3>{"Осталось · " + model.remaining.length}</h3>
          {model.remaining.map((row) => {
            const ref = refOf(row);
            return (
              <div key={row.task.id} className="row">
                <span className="fill">{row.task.name}</span>
                <button type="button" onClick={() => change(moveToTomorrow(personal, day, ref))}>
                  {isToday ? "На завтра" : "На следующий день"}
                </button>
                <button type="button" onClick={() => change(setPlanned(personal, day, ref, false))}>
                  Убрать из плана
                </button>
              </div>
            );
          })}
        </DayDialog>
      ) : null}
      {dialog?.kind === "meeting" ? (
        <DayDialog title="Встреча" close={() => setDialog(null)}>
          <h3>{dialog.item.title}</h3>
          <p>
            {fullDay(day) +
              " ·" +
              (dialog.item.event?.end
                ? ` ${dialog.item.time} – ${dialog.item.event.end}`
                : dialog.item.time
                  ? " " + dialog.item.time
                  : " Весь день")}
          </p>
          {dialog.item.event?.place ? <p>{dialog.item.event.place}</p> : null}
          {dialog.item.event?.description ? <p className="dayDescription">{dialog.item.event.description}</p> : null}
          <p className="dim">{dialog.item.source + " · Только чтение"}</p>
        </DayDialog>
      ) : null}
      {markDialogHabit ? (
        <MarkDialog
          habit={markDialogHabit}
          date={day}
          close={() => setDialog(null)}
          save={(mark) => {
            commit(markAndReschedule(workspace, markDialogHabit, day, today, mark, Date.now()));
            setDialog(null);
          }}
        />
      ) : null}
    </section>
  );
}

function SearchResults({ workspace, filter, moment, context, open, day, isToday, plan, personal }) {
  const rows = useMemo(() => taskList(workspace, true, filter, moment), [workspace, filter, moment]);
  const planned = new Set((personal.days[day] ?? []).map((r) => r.board + "/" + r.task));
  return (
    <section className="daySearch" aria-label="Результаты поиска">
      <h3>{"Результаты поиска · " + rows.length}</h3>
      {rows.map((row) => {
        const board = workspace.boards[row.board];
        return row.finished ? (
          <div key={board.id + row.task.id} className="row">
            <TaskLine workspace={workspace} row={row} context={context} open={open} day={day} />
            <span className="dim">Готово</span>
          </div>
        ) : (
          <Suggestion
            key={board.id + row.task.id}
            workspace={workspace}
            row={row}
            context={context}
            open={open}
            day={day}
            isToday={isToday}
            planned={planned.has(board.id + "/" + row.task.id)}
            choose={plan}
          />
        );
      })}
    </section>
  );
}

function Picker({ workspace, byId, day, main, context, close, choose }) {
  const [query, setQuery] = useState("");
  const [shown, setShown] = useState(PAGE);
  const rows = useMemo(() => pickerRows(workspace, byId, day, main, query), [workspace, byId, day, main, query]);
  const total = workspace.personal.days[day]?.length ?? 0;
  return (
    <DayDialog title={main ? "Выбрать главное" : "Добавить в план"} close={close} className="taskPicker">
      <input
        type="search"
        aria-label="Поиск по доскам"
        placeholder="Название задачи, доска или метка…"
        value={query}
        autoFocus
        onChange={(e) => {
          setQuery(e.target.value);
          setShown(PAGE);
        }}
      />
      <div className="pickerRows">
        {rows.slice(0, shown).map(({ key, row, planned }) => {
          const board = workspace.boards[row.board];
          const line =
            [board.name, board.cols[row.task.col]?.name].filter(Boolean).join(" · ") +
            (planned ? " · В плане" : "") +
            (row.task.due ? " · " + dayLabel(row.task.due, context) : "");
          return (
            <button key={key} type="button" className="row pickerRow" onClick={() => choose(row)}>
              <span className="fill">
                <strong>{row.task.name}</strong>
                <span className="line">{line}</span>
              </span>
              <Icon name={main ? "star" : "plus"} />
            </button>
          );
        })}
        {rows.length ? null : (
          <p className="dim">{query.trim() ? "Нет подходящих задач." : "Нет других незавершённых задач."}</p>
        )}
        {rows.length > shown ? (
          <button type="button" onClick={() => setShown(shown + PAGE)}>
            Показать ещё
          </button>
        ) : null}
      </div>
      <div className="row actions">
        <span className="fill dim">{fullDay(day) + " · В плане " + total}</span>
        <button type="button" className="primary" onClick={close}>
          Готово
        </button>
      </div>
    </DayDialog>
  );
}

// Money of the day: the overall budget left or the month's expenses, and the next bills.
function FinanceBlock({ personal, day, go }) {
  if (!personal.finance)
    return (
      <button type="button" className="link" onClick={() => go("finance")}>
        Настроить бюджет
      </button>
    );
  const finance = financeOf(personal);
  const account = finance.accounts.find((a) => a.id === finance.main) ?? finance.accounts[0];
  const currency = account?.currency ?? "RUB";
  const summary = periodSummary(finance, currency, day);
  const overall = summary.limits.find((b) => !b.category);
  const bills = finance.plans
    .filter((p) => p.kind === "bill" && !p.paused && p.due && p.due >= day)
    .sort((a, b) => (a.due < b.due ? -1 : 1))
    .slice(0, 3);
  const money = (k, c = currency) => moneyText(k, c, finance.hidden);
  return (
    <>
      <p>
        {overall
          ? "Осталось по бюджету · " + money(overall.amount - overall.used)
          : "Расходы за месяц · " + money(summary.expense)}
      </p>
      {overall && !finance.hidden ? (
        <div className="dayTrack">
          <span
            className="bar"
            style={{ width: Math.min(100, Math.floor((overall.used * 100) / Math.max(1, overall.amount))) + "%" }}
          />
        </div>
      ) : null}
      {bills.map((bill) => {
        const billCurrency = finance.accounts.find((a) => a.id === bill.account)?.currency ?? currency;
        return (
          <p key={bill.id} className="row">
            <span>{bill.due}</span>
            <span className="fill">{bill.name}</span>
            <span>{money(bill.amount, billCurrency)}</span>
          </p>
        );
      })}
      <button type="button" className="link" onClick={() => go("finance")}>
        Открыть финансы
      </button>
    </>
  );
}
