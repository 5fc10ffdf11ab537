// The focus page: the timer panel on top, the chosen task, and the unfinished tasks to focus on.
import { lazy, Suspense, useState } from "react";
import { useClock, useDialogs, useNavigate, usePage, useWorkspace } from "../../components/pageContext.jsx";
import { addDays, minuteDate } from "../../model/dates.js";
import { taskList } from "../../model/board.js";
import { chooseFocus, focusGroup } from "../../model/focus.js";
import { setPersonal } from "../../model/changes.js";
import { resolveTask, sameTask, taskRef } from "../../model/refs.js";
import { dateContext, dayLabel } from "../../model/search.js";
import { useFocus } from "./controller.jsx";
import "./focus.css";

const FocusPanel = lazy(() => import("./FocusPanel.jsx"));
const SLICE = 40;

function TaskRow({ workspace, row, chosen, timer, open, focus, choose, context }) {
  const board = workspace.boards[row.board];
  const lane = board.cols[row.task.col];
  const ref = taskRef(workspace, row);
  const name = row.task.name;
  const toTimer = chosen && timer && !timer.ready;
  return (
    <div className="row focusTask">
      <button
        type="button"
        className="fill taskOpen"
        onClick={() => open({ kind: "task", item: row.task, col: row.task.col, boardIndex: row.board })}
      >
        <span className="clip">{(row.finished ? "✓ " : "") + name}</span>
        <small className="clip">
          {board.name + " · " + lane.name + (row.task.due ? " · " + dayLabel(row.task.due, context) : "")}
        </small>
      </button>
      {toTimer ? (
        <button type="button" title="Перейти к таймеру" onClick={() => focus.open()}>
          К таймеру
        </button>
      ) : (
        <button type="button" title={"Запустить фокус · " + name} onClick={() => focus.start(ref, true)}>
          Начать
        </button>
      )}
      {!timer ? (
        chosen ? (
          <button type="button" title="Снять выбор" onClick={() => choose(null)}>
            Убрать
          </button>
        ) : (
          <button type="button" title="Выбрать без запуска таймера" onClick={() => choose(ref)}>
            Выбрать задачу
          </button>
        )
      ) : null}
    </div>
  );
}

export default function FocusPage() {
  const { workspace, commit } = useWorkspace();
  const { now } = useClock();
  const { page } = usePage();
  const { open } = useDialogs();
  const go = useNavigate();
  const focus = useFocus();
  const [shown, setShown] = useState(SLICE);
  const personal = workspace.personal;
  const timer = personal.timer;
  const query = page?.filter?.query ?? "";
  // The page's minute; its day decides the groups.
  const moment = (typeof now === "string" ? minuteDate(now)?.getTime() : now) ?? 0;
  const today = addDays(0, moment);
  const context = dateContext(moment);
  const chosen = resolveTask(workspace, personal.focus);
  const choose = (ref) => commit(setPersonal(workspace, chooseFocus(personal, ref)), true);
  const rows = taskList(workspace, true, { query }, moment)
    .filter((row) => !row.finished && !(chosen && sameTask(taskRef(workspace, row), personal.focus)))
    .map((row, i) => [focusGroup(row.task, today), i, row])
    .sort((a, b) => a[0] - b[0] || a[1] - b[1])
    .map(([, , row]) => row);
  const common = { workspace, timer, open, focus, choose, context };
  return (
    <section className="page focusPage" data-page="focus" aria-label="Фокус">
      <Suspense fallback={<p className="loading">Открываю таймер…</p>}>
        <FocusPanel workspace={workspace} update={(p) => commit(setPersonal(workspace, p), true)} />
      </Suspense>
      {chosen ? (
        <div className="focusChosen">
          <h3>В фокусе</h3>
          <TaskRow {...common} row={chosen} chosen />
        </div>
      ) : null}
      {personal.focus && !chosen && !query ? (
        <div className="row focusGone">
          <span className="fill">Задача скрыта или удалена</span>
          <button type="button" disabled={!!timer} onClick={() => choose(null)}>
            Убрать
          </button>
        </div>
      ) : null}
      <div className="row focusListHead">
        <h3 className="fill">{(query ? "Результаты поиска" : "Доступные задачи") + " · " + rows.length}</h3>
        <button type="button" onClick={() => go("calendar")}>
          Календарь
        </button>
      </div>
      {rows.length ? (
        <div className="focusTasks">
          {rows.slice(0, shown).map((row) => (
            <TaskRow key={row.task.id + row.board} {...common} row={row} chosen={false} />
          ))}
          {rows.length > shown ? (
            <button type="button" className="more" onClick={() => setShown(shown + SLICE)}>
              {"Показать ещё · " + (rows.length - shown)}
            </button>
          ) : null}
        </div>
      ) : (
        <p className="empty">
          {query ? "По вашему запросу задач нет." : "Нет незавершённых задач. Добавьте задачу на доске."}
        </p>
      )}
    </section>
  );
}
