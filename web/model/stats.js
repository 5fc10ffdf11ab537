// Task statistics of one board or all boards under a filter, and its CSV and HTML exports.
import { addDays, nowMinute, shiftDay, timeOf } from "./dates.js";
import { fullDay, numericDayMonth as dayMonth } from "./dateTexts.js";
import { PRIORITY_NAMES, STAGE_NAMES, checklistCount, taskDetails, taskProgress } from "./records.js";
import { taskList } from "./board.js";
import { isOverdue } from "./search.js";
import { dueText } from "./history.js";

export { dayMonth, fullDay };
export const percentOf = (a, b) => (b ? Math.round((a * 100) / b) : 0);

export function summarize(rows) {
  const summary = {
    count: rows.length,
    todo: 0,
    doing: 0,
    done: 0,
    late: 0,
    checked: 0,
    steps: 0,
    percent: 0,
    closed: 0,
  };
  let progress = 0;
  for (const row of rows) {
    if (row.stage in STAGE_NAMES) summary[row.stage] += 1;
    if (row.late) summary.late += 1;
    summary.checked += row.done;
    summary.steps += row.total;
    progress += row.percent;
  }
  summary.percent = rows.length ? Math.round(progress / rows.length) : 0;
  summary.closed = percentOf(summary.done, rows.length);
  return summary;
}

// The due moment a finish is measured against: a day alone counts until 23:59.
function dueMoment(due) {
  if (!due) return "";
  return due.length > 10 ? `${due.slice(0, 10)}T${due.slice(11)}` : `${due}T23:59`;
}

export function taskStatistics(workspace, all, filter, days, now) {
  const today = addDays(0, now);
  const minute = timeOf(new Date(now));
  const from = shiftDay(today, -(days - 1));
  const since = workspace.design.trackingSince || nowMinute(now);
  const sinceDay = since.slice(0, 10);
  const size = days > 31 ? 7 : 1;
  const buckets = [];
  for (let offset = 0; offset < days; offset += size) {
    const start = shiftDay(from, offset);
    const end = shiftDay(from, Math.min(offset + size, days) - 1);
    buckets.push({ from: start, to: end, created: 0, finished: 0, reopened: 0, known: end >= sinceDay });
  }
  const bucketOf = (day) => buckets.find((b) => b.from <= day && day <= b.to);
  const rows = taskList(workspace, all, filter, now, false).map(({ task, board, finished }) => {
    const b = workspace.boards[board];
    const lane = b.cols[task.col];
    const details = taskDetails(task);
    const { total, done } = checklistCount(details.lists);
    const history = details.history ?? [];
    let created = "";
    let finishedAt = "";
    let onTime;
    for (const milestone of history) {
      if (milestone.kind === "created") created = milestone.at;
      else if (milestone.kind === "finished") {
        finishedAt = milestone.at;
        onTime = milestone.due ? milestone.at <= dueMoment(milestone.due) : undefined;
      } else if (milestone.kind === "reopened") {
        finishedAt = "";
        onTime = undefined;
      }
      if (milestone.kind in { created: 1, finished: 1, reopened: 1 }) {
        const bucket = bucketOf(milestone.at.slice(0, 10));
        if (bucket) bucket[milestone.kind] += 1;
      }
    }
    return {
      task,
      board,
      boardName: b.name,
      column: lane.name,
      stage: lane.stage,
      percent: taskProgress(details, finished),
      done,
      total,
      late: isOverdue(task, finished, today, minute),
      due: dueText(task),
      created,
      finished: finished ? finishedAt : "",
      onTime: finished && finishedAt ? onTime : undefined,
      history,
    };
  });
  if (!filter?.sort) {
    rows.sort(
      (a, b) =>
        Number(b.late) - Number(a.late) ||
        Number(a.stage === "done") - Number(b.stage === "done") ||
        Number(!a.due) - Number(!b.due) ||
        (a.due < b.due ? -1 : a.due > b.due ? 1 : 0),
    );
  }
  const inPeriod = (row) => row.finished && row.finished.slice(0, 10) >= from && row.finished.slice(0, 10) <= today;
  const measuredRows = rows.filter((row) => row.onTime !== undefined && inPeriod(row));
  const current = workspace.boards[workspace.current];
  const groups = all
    ? workspace.boards.flatMap((b, index) =>
        b.bin ? [] : [{ name: b.name, index, summary: summarize(rows.filter((r) => r.board === index)) }],
      )
    : (current?.cols ?? []).flatMap((lane, index) =>
        lane.bin
          ? []
          : [
              {
                name: lane.name,
                index,
                summary: summarize(rows.filter((r) => r.board === workspace.current && r.task.col === index)),
              },
            ],
      );
  return {
    rows,
    groups,
    buckets,
    activity: buckets.reduce((sum, b) => sum + b.created + b.finished + b.reopened, 0),
    punctual: measuredRows.filter((row) => row.onTime).length,
    measured: measuredRows.length,
    today,
    since,
    from,
    days,
    at: nowMinute(now),
    scope: all ? "Все доски" : (current?.name ?? ""),
    all,
    summary: summarize(rows),
  };
}

function csvCell(value) {
  let text = String(value ?? "");
  // A formula may hide behind leading control characters, which spreadsheets skip.
  // eslint-disable-next-line no-control-regex -- the control characters are what it looks for
  if (/^[\s\x00-\x1f\x7f]*[=+@-]/.test(text)) text = "'" + text;
  return `"${text.replaceAll('"', '""')}"`;
}

const yesNo = (value) => (value ? "Да" : "Нет");

export function statisticsCsv(stats) {
  const header = [
    "Доска",
    "Задача",
    "Колонка",
    "Статус",
    "Приоритет",
    "Срок",
    "Просрочено",
    "Прогресс (%)",
    "Пункты выполнены",
    "Всего пунктов",
    "Метки",
    "Создана",
    "Завершена",
    "Завершена в срок",
    "Срез на",
  ];
  const lines = [
    header,
    ...stats.rows.map((row) => [
      row.boardName,
      row.task.name,
      row.column,
      STAGE_NAMES[row.stage] ?? row.stage,
      PRIORITY_NAMES[row.task.p] ?? "",
      row.due,
      yesNo(row.late),
      row.percent,
      row.done,
      row.total,
      taskDetails(row.task)
        .labels.map((label) => label.name)
        .join(", "),
      row.created.replace("T", " "),
      row.finished.replace("T", " "),
      row.onTime === undefined ? "" : yesNo(row.onTime),
      stats.at,
    ]),
  ];
  return "\uFEFF" + lines.map((cells) => cells.map(csvCell).join(";") + "\r\n").join("");
}

const ESCAPES = { "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;" };
const escapeHtml = (text) => String(text ?? "").replace(/[&<>"']/g, (c) => ESCAPES[c]);

const bar = (percent) => `<span class="bar"><i style="width:${percent}%"></i></span>`;

function summaryRow(group) {
  const s = group.summary;
  const progress = s.count ? `${s.percent}% ${bar(s.percent)}` : "—";
  return `<tr><td>${escapeHtml(group.name)}</td><td>${s.todo}</td><td>${s.doing}</td><td>${s.done}</td><td>${s.late}</td><td>${progress}</td></tr>`;
}

const STYLE = `body{font:14px/1.5 "Segoe UI","Noto Sans","DejaVu Sans",sans-serif,"Noto Color Emoji";color:#23243b;margin:0}
main{max-width:980px;margin:0 auto;padding:24px}
header{color:#5d49b7;border-bottom:2px solid #7356df;font-weight:600;letter-spacing:.08em}
.tiles{display:flex;gap:12px;flex-wrap:wrap}.tile{background:#f2effe;border-radius:12px;padding:12px 16px}
table{border-collapse:collapse;width:100%}td,th{text-align:left;padding:4px 8px;border-bottom:1px solid #e8e7f0}
.bar{display:inline-block;width:80px;height:6px;background:#e8e7f0;border-radius:3px;vertical-align:middle}
.bar i{display:block;height:6px;background:#7455d8;border-radius:3px}
.chart{display:flex;align-items:flex-end;gap:6px;height:120px}.chart div{display:flex;align-items:flex-end;gap:1px;height:100%}
.created{background:#7356df;width:8px}.finished{background:#148970;width:8px}.late{color:#b03639}
@media print{main{padding:0}body{font-size:11px}tr{break-inside:avoid}*{-webkit-print-color-adjust:exact;print-color-adjust:exact}}`;

export function statisticsHtml(stats, description) {
  const s = stats.summary;
  const tile = (name, value) => `<div class="tile"><div>${name}</div><b>${value}</b></div>`;
  const known = stats.buckets.filter((b) => b.known);
  const peak = Math.max(1, ...stats.buckets.flatMap((b) => [b.created, b.finished]));
  const totals = stats.buckets.reduce(
    (t, b) => ({
      created: t.created + b.created,
      finished: t.finished + b.finished,
      reopened: t.reopened + b.reopened,
    }),
    { created: 0, finished: 0, reopened: 0 },
  );
  const punctual = stats.measured
    ? `В срок · ${stats.punctual} из ${stats.measured} (${percentOf(stats.punctual, stats.measured)}%)`
    : "В срок · нет данных";
  const period = (b) => (b.from === b.to ? dayMonth(b.from) : `${dayMonth(b.from)} – ${dayMonth(b.to)}`);
  const taskRows = stats.rows
    .map((row) => {
      const due = row.due ? `<span${row.late ? ' class="late"' : ""}>${escapeHtml(row.due)}</span>` : "—";
      return (
        `<tr><td>${escapeHtml(row.task.name)}</td><td>${escapeHtml(row.boardName)} / ${escapeHtml(row.column)}</td>` +
        `<td>${escapeHtml(PRIORITY_NAMES[row.task.p] ?? "")}</td><td>${due}</td><td>${row.percent}% ${bar(row.percent)}</td></tr>`
      );
    })
    .join("");
  return `<!doctype html>
<html lang="ru"><head><meta charset="utf-8"><title>${escapeHtml("Sorvik · " + stats.scope)}</title><style>${STYLE}</style></head>
<body><main>
<header>SORVIK\u00a0/\u00a0ОТЧЁТ ПО ЗАДАЧАМ</header>
<h1>${escapeHtml(stats.scope)}</h1>
<p>На ${fullDay(stats.today)} в ${stats.at.slice(11)} · ${escapeHtml(description || "Без фильтров")}</p>
<div class="tiles">${tile("Всего", s.count)}${tile("В работе", s.doing)}${tile("Готово", s.done)}${tile("Просрочено", s.late)}${tile("Средний прогресс", s.count ? s.percent + "%" : "—")}</div>
<h2>${stats.all ? "Доски" : "Колонки"}</h2>
<table><tr><th>Название</th><th>К выполнению</th><th>В работе</th><th>Готово</th><th>Просрочено</th><th>Прогресс</th></tr>${stats.groups.map(summaryRow).join("")}</table>
<p>Выполнено пунктов чек-листов · ${s.checked} из ${s.steps}. Средний прогресс учитывает все задачи с равным весом. Готовая задача даёт 100%.</p>
<h2>Динамика · ${fullDay(stats.from)} — ${fullDay(stats.today)}</h2>
<p>Учёт с ${fullDay(stats.since.slice(0, 10))} в ${stats.since.slice(11)}. Архив и корзина исключены. Повторные завершения учитываются отдельно.</p>
<p>${punctual}. Учтены готовые задачи с известным сроком на момент последнего завершения за период.</p>
<p>Создано · ${totals.created} Завершено · ${totals.finished} Открыто повторно · ${totals.reopened}</p>
<div class="chart">${known.map((b) => `<div title="${dayMonth(b.from)}"><i class="created" style="height:${percentOf(b.created, peak)}%"></i><i class="finished" style="height:${percentOf(b.finished, peak)}%"></i></div>`).join("")}</div>
<table><tr><th>Период</th><th>Создано</th><th>Завершено</th><th>Открыто повторно</th></tr>${known.map((b) => `<tr><td>${period(b)}</td><td>${b.created}</td><td>${b.finished}</td><td>${b.reopened}</td></tr>`).join("")}</table>
<h2>Задачи · ${stats.rows.length}</h2>
<table><tr><th>Задача</th><th>Доска / колонка</th><th>Приоритет</th><th>Срок</th><th>Прогресс</th></tr>${taskRows}</table>
</main></body></html>
`;
}

export const CATEGORY_NAMES = {
  all: "Все задачи",
  todo: "К выполнению",
  doing: "В работе",
  done: "Готово",
  late: "Просрочено",
  today: "Срок сегодня",
  week: "Срок в ближайшие 7 дней",
  later: "Срок позже",
  empty: "Нет срока",
};

// The due category of a report row: done, late, today, week (up to six days on), later, empty.
export function dueCategory(row, today) {
  if (row.stage === "done") return "done";
  if (row.late) return "late";
  const day = row.due ? row.due.slice(0, 10) : "";
  if (!day) return "empty";
  if (day === today) return "today";
  if (day <= shiftDay(today, 6)) return "week";
  return "later";
}

export function inCategory(row, category, today) {
  if (category === "all") return true;
  if (category === "todo" || category === "doing") return row.stage === category;
  if (category === "done") return row.stage === "done";
  return dueCategory(row, today) === category;
}

// The name of an analytics download.
export const reportFileName = (today, all, type) => "Sorvik-" + today + (all ? "-all" : "-board") + "." + type;
