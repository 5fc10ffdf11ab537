// The analytics page: counts, dynamics, progress and due groups of the tasks under the filter,
// a drill-down list and the two downloads.
import { useMemo, useRef, useState } from "react";
import { useClock, useDialogs, usePage, useWorkspace } from "../../components/pageContext.jsx";
import "./analytics.css";
import { Icon } from "../../components/Icon.jsx";
import { FocusReport } from "../../components/FocusReport.jsx";
import { setCurrent } from "../../model/changes.js";
import { filterChips } from "../../model/search.js";
import { minuteDate, shiftDay } from "../../model/dates.js";
import { PRIORITY_NAMES } from "../../model/records.js";
import { useNow } from "../../components/useNow.js";
import {
  CATEGORY_NAMES,
  dayMonth,
  dueCategory,
  fullDay,
  inCategory,
  percentOf,
  reportFileName,
  statisticsCsv,
  statisticsHtml,
  taskStatistics,
} from "../../model/stats.js";

const SLICE = 60;
const COLOURS = {
  todo: "var(--lav)",
  doing: "var(--cyan)",
  done: "var(--green)",
  late: "var(--red)",
  all: "var(--sub)",
};
const STAGE_ICONS = { todo: "todo", doing: "doing", done: "done" };

function offerDownload(text, type, name) {
  const url = URL.createObjectURL(new Blob([text], { type }));
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

// The created and finished tasks per day or week of the period; hovering a bucket tells its counts.
function DynamicsCard({ stats, period, setPeriod }) {
  const [hover, setHover] = useState("");
  const totals = stats.buckets.reduce(
    (t, b) => ({
      created: t.created + b.created,
      finished: t.finished + b.finished,
      reopened: t.reopened + b.reopened,
    }),
    { created: 0, finished: 0, reopened: 0 },
  );
  const peak = Math.max(1, ...stats.buckets.flatMap((b) => [b.created, b.finished]));
  const tickEvery = period === 7 ? 1 : period === 90 ? 3 : 6;
  const bucketLabel = (b) =>
    dayMonth(b.from) +
    (b.to !== b.from ? " – " + dayMonth(b.to) : "") +
    " · " +
    (b.known
      ? "Создано " + b.created + " · Завершено " + b.finished + " · Открыто повторно " + b.reopened
      : "До начала учёта");
  const statusLine =
    hover ||
    dayMonth(stats.from) +
      " – " +
      dayMonth(stats.today) +
      " · " +
      (period === 90 ? "По неделям" : "По дням") +
      " · Учёт с " +
      fullDay(stats.since.slice(0, 10)) +
      " " +
      stats.since.slice(11);
  return (
    <div className="card dynamics">
      <h3>Динамика</h3>
      <div className="row">
        {[7, 30, 90].map((days) => (
          <button key={days} type="button" aria-pressed={period === days} onClick={() => setPeriod(days)}>
            {days + " дн."}
          </button>
        ))}
      </div>
      <div className="row legend">
        <span>{"Создано " + totals.created}</span>
        <span>{"Завершено " + totals.finished}</span>
        <span title="Задачи, возвращённые из статуса «Готово»">{"Повторно открыто · " + totals.reopened}</span>
      </div>
      {totals.created + totals.finished === 0 ? (
        <p className="dim">За этот период задачи не создавали и не завершали</p>
      ) : null}
      <div className="chart">
        {stats.buckets.map((b, i) => {
          const label = bucketLabel(b);
          return (
            <div
              key={b.from}
              className={"bucket" + (b.known ? "" : " untracked")}
              tabIndex={0}
              aria-label={label}
              onMouseEnter={() => setHover(label)}
              onMouseLeave={() => setHover("")}
              onFocus={() => setHover(label)}
              onBlur={() => setHover("")}
            >
              <i className="created" style={{ height: percentOf(b.created, peak) + "%" }}>
                {period === 7 && b.created ? b.created : null}
              </i>
              <i className="finished" style={{ height: percentOf(b.finished, peak) + "%" }}>
                {period === 7 && b.finished ? b.finished : null}
              </i>
              <small className="tick">{i % tickEvery === 0 ? dayMonth(b.from) : ""}</small>
            </div>
          );
        })}
      </div>
      {stats.measured > 0 ? (
        <p title="Готовые задачи с известным сроком на момент последнего завершения за период">
          {"Завершено в срок · " +
            stats.punctual +
            " из " +
            stats.measured +
            " (" +
            percentOf(stats.punctual, stats.measured) +
            "%)"}
        </p>
      ) : null}
      <p className="dim" role="status" aria-live="polite">
        {statusLine}
      </p>
    </div>
  );
}

function ProgressCard({ stats, all, chooseBoard }) {
  const s = stats.summary;
  return (
    <div className="card progress">
      <div className="row">
        <h3 className="fill">{all ? "Прогресс досок" : "Прогресс по колонкам"}</h3>
        <strong title="Средний прогресс всех задач">{s.count ? s.percent + "%" : "—"}</strong>
      </div>
      <p className="dim">Среднее по задачам · «Готово» даёт 100%</p>
      {stats.groups.map((g) => {
        const gs = g.summary;
        const content = (
          <>
            <span className="fill">{g.name}</span>
            <span className="track">
              <i style={{ width: (gs.count ? gs.percent : 0) + "%" }} />
            </span>
            <span>{gs.count ? gs.percent + "%" : "—"}</span>
            <span className="dim">{gs.done + "/" + gs.count}</span>
          </>
        );
        const title = g.name + " · Готово " + gs.done + " из " + gs.count;
        return all ? (
          <button key={g.index} type="button" className="row group" title={title} onClick={() => chooseBoard(g.index)}>
            {content}
          </button>
        ) : (
          <div key={g.index} className="row group" title={title}>
            {content}
          </div>
        );
      })}
    </div>
  );
}

// The board choice and the two downloads of the figures under the filter.
function AnalyticsTools({ workspace, all, stats, filter, chooseBoard }) {
  const today = stats.today;
  const description = [filter.query ? "«" + filter.query + "»" : "", ...filterChips(filter)]
    .filter(Boolean)
    .join(" · ");
  const boards = workspace.boards.map((b, index) => ({ b, index })).filter(({ b }) => !b.bin);
  return (
    <div className="row tools">
      <label className="field">
        <span>Доска для аналитики</span>
        <select value={all ? "-1" : String(workspace.current)} onChange={(e) => chooseBoard(Number(e.target.value))}>
          <option value="-1">Все доски</option>
          {boards.map(({ b, index }) => (
            <option key={b.id} value={index}>
              {b.name}
            </option>
          ))}
        </select>
      </label>
      <span className="fill dim">{"На " + fullDay(today)}</span>
      <button
        type="button"
        title="Выгрузить таблицу задач по выбранным фильтрам"
        onClick={() => offerDownload(statisticsCsv(stats), "text/csv;charset=utf-8", reportFileName(today, all, "csv"))}
      >
        Задачи CSV
      </button>
      <button
        type="button"
        className="primary"
        title="Скачать отчёт с графиками для просмотра и печати"
        onClick={() =>
          offerDownload(
            statisticsHtml(stats, description),
            "text/html;charset=utf-8",
            reportFileName(today, all, "html"),
          )
        }
      >
        Отчёт HTML
      </button>
    </div>
  );
}

function CountTiles({ s, choose }) {
  return (
    <div className="row tiles">
      {["all", "doing", "done", "late"].map((key) => (
        <button key={key} type="button" className={"tile " + key} onClick={() => choose(key)}>
          <span>{CATEGORY_NAMES[key]}</span>
          <span style={{ color: COLOURS[key] }}>
            <Icon name={key === "late" ? "clock" : key === "all" ? "list" : STAGE_ICONS[key]} />
          </span>
          <strong className={key === "late" && s.late ? "red" : undefined}>{key === "all" ? s.count : s[key]}</strong>
        </button>
      ))}
    </div>
  );
}

function StatusesCard({ s, choose }) {
  const doneShare = s.count ? (s.done / s.count) * 100 : 0;
  const doingShare = s.count ? ((s.done + s.doing) / s.count) * 100 : 0;
  const ring = s.count
    ? `conic-gradient(var(--green) 0 ${doneShare}%, var(--cyan) 0 ${doingShare}%, var(--lav) 0 100%)`
    : undefined;
  return (
    <div className="card statuses">
      <h3>Статусы задач</h3>
      <div className="ring" style={ring ? { background: ring } : undefined}>
        <span>
          <strong>{s.count ? s.closed + "%" : "—"}</strong>
          <small>готово</small>
        </span>
      </div>
      {["todo", "doing", "done"].map((stage) => (
        <button key={stage} type="button" onClick={() => choose(stage)}>
          <i className="dot" style={{ background: COLOURS[stage] }} />
          {CATEGORY_NAMES[stage]}
          <span>{s[stage]}</span>
        </button>
      ))}
      <p>
        Пункты чек-листов <span>{s.steps ? s.checked + " из " + s.steps : "Нет пунктов"}</span>
      </p>
    </div>
  );
}

function DuesCard({ stats, choose }) {
  const s = stats.summary;
  const today = stats.today;
  const open_ = s.count - s.done;
  const dueCounts = { late: 0, today: 0, week: 0, later: 0, empty: 0 };
  for (const row of stats.rows) {
    const c = dueCategory(row, today);
    if (c in dueCounts) dueCounts[c] += 1;
  }
  return (
    <div className="card dues">
      <h3>Сроки открытых задач</h3>
      <p>{"Осталось выполнить · " + open_}</p>
      {[
        ["late", "Просрочено", "red"],
        ["today", "Сегодня", "gold"],
        ["week", dayMonth(shiftDay(today, 1)) + " – " + dayMonth(shiftDay(today, 6)), "cyan"],
        ["later", "Позже", "lav"],
        ["empty", "Без срока", "dim"],
      ].map(([key, name, colour]) => (
        <button key={key} type="button" className={"row dueRow " + colour} onClick={() => choose(key)}>
          <span className="fill">{name}</span>
          <span className="track">
            <i style={{ width: percentOf(dueCounts[key], open_) + "%" }} />
          </span>
          <span>{dueCounts[key]}</span>
        </button>
      ))}
    </div>
  );
}

function DetailRow({ row, open }) {
  return (
    <button
      type="button"
      className="row detail"
      onClick={() => open({ kind: "task", item: row.task, col: row.task.col, boardIndex: row.board })}
    >
      <span style={{ color: COLOURS[row.stage] }}>
        <Icon name={STAGE_ICONS[row.stage] ?? "todo"} />
      </span>
      <span className="fill">
        <strong>{row.task.name}</strong>
        <small>{[row.boardName, row.column, PRIORITY_NAMES[row.task.p]].join(" · ")}</small>
      </span>
      <span className={row.late ? "red" : "dim"}>
        {row.due ? fullDay(row.due.slice(0, 10)) + row.due.slice(10) : "Без срока"}
      </span>
      <span className="track">
        <i style={{ width: row.percent + "%", background: COLOURS[row.stage] }} />
      </span>
      <span>{row.percent + "%"}</span>
    </button>
  );
}

// The drill-down: the tasks of the chosen category, a slice at a time.
function DetailsCard({ stats, category, choose, shown, setShown, open, listRef }) {
  const today = stats.today;
  const rows = stats.rows.filter((row) => inCategory(row, category, today));
  const heading =
    category === "week"
      ? "Срок с " + dayMonth(shiftDay(today, 1)) + " по " + dayMonth(shiftDay(today, 6))
      : CATEGORY_NAMES[category];
  return (
    <div className="card details" ref={listRef}>
      <div className="row">
        <h3 className="fill">{heading + " · " + rows.length}</h3>
        {category !== "all" ? (
          <button type="button" onClick={() => choose("all")}>
            Все задачи
          </button>
        ) : null}
      </div>
      {!rows.length ? <p className="dim">По выбранным условиям задач нет.</p> : null}
      {rows.slice(0, shown).map((row) => (
        <DetailRow key={row.board + ":" + row.task.id} row={row} open={open} />
      ))}
      {rows.length > shown ? (
        <button type="button" className="more" onClick={() => setShown(shown + SLICE)}>
          Показать ещё
        </button>
      ) : null}
    </div>
  );
}

export function Analytics({ workspace, all, filter, now, scope, open }) {
  const [period, setPeriod] = useState(7);
  const [category, setCategory] = useState("all");
  const [shown, setShown] = useState(SLICE);
  const listRef = useRef(null);
  const stats = useMemo(
    () => taskStatistics(workspace, all, filter, period, now),
    [workspace, all, filter, period, now],
  );
  const choose = (next) => {
    setCategory(next);
    setShown(SLICE);
    listRef.current?.scrollIntoView?.({ behavior: "smooth" });
  };
  const chooseBoard = (index) => {
    setCategory("all");
    setShown(SLICE);
    scope(index);
  };

  return (
    <section className="page analytics" data-page="analytics" aria-label="Аналитика">
      <AnalyticsTools workspace={workspace} all={all} stats={stats} filter={filter} chooseBoard={chooseBoard} />
      <FocusReport workspace={workspace} all={all} />
      <CountTiles s={stats.summary} choose={choose} />
      <StatusesCard s={stats.summary} choose={choose} />
      <DynamicsCard stats={stats} period={period} setPeriod={setPeriod} />
      <ProgressCard stats={stats} all={all} chooseBoard={chooseBoard} />
      <DuesCard stats={stats} choose={choose} />
      <DetailsCard
        stats={stats}
        category={category}
        choose={choose}
        shown={shown}
        setShown={setShown}
        open={open}
        listRef={listRef}
      />
      <p className="dim note">
        Сводка и файлы учитывают текущие фильтры по всем открытым задачам, включая готовые. Архив и корзина исключены.
        Период относится к динамике. Каждое завершение после повторного открытия считается отдельным событием.
      </p>
    </section>
  );
}

export default function AnalyticsPage() {
  const { workspace, commit } = useWorkspace();
  const { now } = useClock();
  const { page, setPage } = usePage();
  const { open } = useDialogs();
  const shown = useNow();
  const moment = minuteDate(now)?.getTime() ?? shown;
  const scope = (index) => {
    if (index < 0) setPage((p) => ({ ...p, allAnalytics: true }));
    else {
      setPage((p) => ({ ...p, allAnalytics: false }));
      if (workspace.current !== index) commit(setCurrent(workspace, index), true);
    }
  };
  return (
    <Analytics
      workspace={workspace}
      all={page.allAnalytics}
      filter={page.filter}
      now={moment}
      scope={scope}
      open={open}
    />
  );
}
