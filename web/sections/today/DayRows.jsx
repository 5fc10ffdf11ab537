// The rows of my day: a task's line, a suggestion, a plan entry with its buttons, the search
// results, the money block and the day's focus minutes.
import { memo, useMemo } from "react";
import { useSecondTick } from "../focus/controller.jsx";
import { focusReport } from "../../model/focus.js";
import { Icon, IconButton } from "../../components/Icon.jsx";
import { taskList } from "../../model/board.js";
import { financeOf, moneyText, periodSummary } from "../../model/finance.js";
import { dayLabel } from "../../model/search.js";

// The focused minutes of the day, followed by " мин"; they follow a running timer each second.
// The day's focus minutes followed by `unit`.
export function FocusMinutesToday({ personal, day, clock, unit = " мин" }) {
  const now = useSecondTick(personal.timer, clock);
  return focusReport(personal, day, now).minutes + unit;
}

function TaskLine({ boardName, row, context, open, day }) {
  const { task } = row;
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
      <span className={"line" + (late ? " pastDue" : "")}>{boardName + when}</span>
    </button>
  );
}

export function Suggestion({ boards, row, context, open, day, isToday, planned, main, choose }) {
  const text = main ? "В главное" : isToday ? "В мой день" : "В план";
  return (
    <div className="row daySuggestion">
      <TaskLine boardName={boards[row.board].name} row={row} context={context} open={open} day={day} />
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

// One entry of the main list or the rest of the plan. `act(name, ref, extra)` runs its buttons.
export const PlanEntry = memo(function PlanEntry(props) {
  const { boardName, entry, row, main, index, count, star, timerHere, isToday, context, open, day, act, drag } = props;
  if (!row) {
    return (
      <div className="row dayTask gone">
        <span className="fill dim">Задача скрыта или удалена</span>
        <button type="button" onClick={() => act("unplan", entry)}>
          Убрать из плана
        </button>
      </div>
    );
  }
  const name = row.task.name;
  return (
    <div
      className={"row dayTask" + (row.finished ? " finished" : "")}
      draggable
      onDragStart={() => drag.start({ ref: entry, main, index })}
      onDragEnd={() => drag.end()}
      onDragOver={(e) => {
        if (drag.accepts(main)) e.preventDefault();
      }}
      onDrop={(e) => {
        e.preventDefault();
        drag.drop(main, index);
      }}
    >
      {row.finished ? (
        <span className="doneMark" title="Выполнено">
          <Icon name="done" />
        </span>
      ) : (
        <IconButton
          name="todo"
          className="finishTask"
          label={"Завершить · " + name}
          action={() => act("finish", entry)}
        />
      )}
      <TaskLine boardName={boardName} row={row} context={context} open={open} day={day} />
      {count > 1 ? (
        <>
          <IconButton name="up" label={"Выше · " + name} action={() => act("move", entry, -1)} />
          <IconButton name="down" label={"Ниже · " + name} action={() => act("move", entry, 1)} />
        </>
      ) : null}
      {main || star ? (
        <IconButton
          name="star"
          className={main ? "starred" : ""}
          label={(main ? "Убрать из главного" : "В главное") + " · " + name}
          action={() => act("star", entry)}
        />
      ) : null}
      {row.finished ? null : (
        <>
          <IconButton
            name="target"
            label={(timerHere ? "Текущий фокус" : "Начать фокус") + " · " + name}
            action={() => act(timerHere ? "openFocus" : "focus", entry)}
          />
          <button type="button" onClick={() => act("tomorrow", entry)}>
            {isToday ? "На завтра" : "На следующий день"}
          </button>
        </>
      )}
      <IconButton name="close" label={"Убрать из плана · " + name} action={() => act("unplan", entry)} />
    </div>
  );
});

export function SearchResults({ workspace, filter, moment, context, open, day, isToday, plan, personal }) {
  const rows = useMemo(() => taskList(workspace, true, filter, moment), [workspace, filter, moment]);
  const planned = new Set((personal.days[day] ?? []).map((r) => r.board + "/" + r.task));
  return (
    <section className="daySearch" aria-label="Результаты поиска">
      <h3>{"Результаты поиска · " + rows.length}</h3>
      {rows.map((row) => {
        const board = workspace.boards[row.board];
        return row.finished ? (
          <div key={board.id + row.task.id} className="row">
            <TaskLine boardName={workspace.boards[row.board].name} row={row} context={context} open={open} day={day} />
            <span className="dim">Готово</span>
          </div>
        ) : (
          <Suggestion
            key={board.id + row.task.id}
            boards={workspace.boards}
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

// Money of the day: the overall budget left or the month's expenses, and the next bills.
export function FinanceBlock({ personal, day, go }) {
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
