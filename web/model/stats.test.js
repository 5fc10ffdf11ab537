import { describe, expect, test } from "vitest";
import { dayMonth, fullDay, percentOf, statisticsCsv, statisticsHtml, summarize, taskStatistics } from "./stats.js";
import { at, board, deepFreeze, details, task, workspace } from "./testkit.js";

const m = (at, kind, due = "") => ({ at, kind, column: "", stage: "todo", percent: 0, done: 0, total: 0, due });
const NOW = at(2025, 3, 14, 18);

function statsFor(items, days = 30, fields = {}) {
  const ws = deepFreeze(
    workspace([board({ items })], {
      design: { ...workspace([]).design, trackingSince: "2025-02-20T09:15" },
      ...fields,
    }),
  );
  return taskStatistics(ws, false, null, days, NOW);
}

describe("taskStatistics", () => {
  test("30 days give daily buckets, 90 days weekly ones with a short last bucket", () => {
    const daily = statsFor([]);
    expect(daily.buckets).toHaveLength(30);
    expect(daily.buckets[0]).toMatchObject({ from: "2025-02-13", to: "2025-02-13", known: false });
    expect(daily.buckets.at(-1).to).toBe("2025-03-14");
    const weekly = statsFor([], 90);
    expect(weekly.buckets).toHaveLength(13);
    expect(weekly.buckets.at(-1)).toMatchObject({ from: "2025-03-09", to: "2025-03-14" });
  });

  test("finished, reopened and finished again: two finishes, one reopening, on time from the last finish", () => {
    const t = task({
      col: 2,
      due: "2025-03-10",
      details: details({
        history: [
          m("2025-03-01T10:00", "created"),
          m("2025-03-05T10:00", "finished", "2025-03-04"),
          m("2025-03-06T10:00", "reopened"),
          m("2025-03-10T23:59", "finished", "2025-03-10"),
        ],
      }),
    });
    const stats = statsFor([t]);
    const sum = (key) => stats.buckets.reduce((s, b) => s + b[key], 0);
    expect([sum("created"), sum("finished"), sum("reopened")]).toEqual([1, 2, 1]);
    expect(stats.activity).toBe(4);
    expect(stats.rows[0]).toMatchObject({ created: "2025-03-01T10:00", finished: "2025-03-10T23:59", onTime: true });
    expect([stats.punctual, stats.measured]).toEqual([1, 1]);
  });

  test.each([
    ["finished on the due day at 23:59", "2025-03-10T23:59", "2025-03-10", true],
    ["finished the next day at 00:00", "2025-03-11T00:00", "2025-03-10", false],
    ["finished before the due time", "2025-03-10T08:00", "2025-03-10 09:00", true],
    ["finished after the due time", "2025-03-10T09:01", "2025-03-10 09:00", false],
    ["no due day then", "2025-03-10T09:01", "", undefined],
  ])("on time: %s", (_, finishedAt, due, expected) => {
    const stats = statsFor([task({ col: 2, details: details({ history: [m(finishedAt, "finished", due)] }) })]);
    expect(stats.rows[0].onTime).toBe(expected);
  });

  test("rows: overdue first, then unfinished, then dated, then by due text; groups per lane", () => {
    const rows = statsFor([
      task({ name: "готово", col: 2, due: "2025-03-01" }),
      task({ name: "без срока" }),
      task({ name: "позже", due: "2025-03-20" }),
      task({ name: "скоро", due: "2025-03-15" }),
      task({ name: "просрочено", due: "2025-03-13", col: 1 }),
    ]);
    expect(rows.rows.map((r) => r.task.name)).toEqual(["просрочено", "скоро", "позже", "без срока", "готово"]);
    expect(rows.groups.map((g) => [g.name, g.summary.count])).toEqual([
      ["К выполнению", 3],
      ["В работе", 1],
      ["Готово", 1],
    ]);
    expect(rows.summary).toMatchObject({ count: 5, todo: 3, doing: 1, done: 1, late: 1, percent: 20, closed: 20 });
    expect(rows.scope).toBe("Доска");
    expect(rows.since).toBe("2025-02-20T09:15");
  });

  test("small helpers", () => {
    expect([dayMonth("2025-03-05"), fullDay("2025-03-05"), fullDay(""), percentOf(1, 3), percentOf(1, 0)]).toEqual([
      "05.03",
      "05.03.2025",
      "",
      33,
      0,
    ]);
    expect(summarize([])).toMatchObject({ count: 0, percent: 0, closed: 0 });
  });
});

describe("exports", () => {
  const stats = statsFor([
    task({
      name: "=СУММ(A1)",
      tag: "Звук",
      col: 2,
      details: details({
        labels: [
          { name: "Звук", color: "" },
          { name: "Дом", color: "" },
        ],
        history: [m("2025-03-10T12:00", "finished", "2025-03-11")],
      }),
    }),
    task({ name: 'Сказать "да" <b>', due: "2025-03-13" }),
  ]);

  test("the CSV starts with a byte order mark, quotes every cell and guards formulas", () => {
    const csv = statisticsCsv(stats);
    expect(csv.startsWith('\uFEFF"Доска";"Задача";')).toBe(true);
    const lines = csv.slice(1).split("\r\n");
    expect(lines).toHaveLength(4);
    expect(lines[3]).toBe("");
    expect(lines[2]).toContain('"\'=СУММ(A1)"');
    expect(lines[2]).toContain('"Звук, Дом"');
    expect(lines[2]).toContain('"2025-03-10 12:00";"Да";"2025-03-14T18:00"');
    expect(lines[1]).toContain('"Сказать ""да"" <b>"');
    expect(lines[1]).toContain('"Да";"0"');
  });

  test("the HTML report is escaped and keeps only known buckets", () => {
    const html = statisticsHtml(stats, "Метка · <Звук>");
    expect(html).toContain('<html lang="ru">');
    expect(html).toContain("Сказать &quot;да&quot; &lt;b&gt;");
    expect(html).toContain("Метка · &lt;Звук&gt;");
    expect(html).toContain("SORVIK\u00a0/\u00a0ОТЧЁТ ПО ЗАДАЧАМ");
    expect(html).toContain("В срок · 1 из 1 (100%)");
    expect(html).toContain("Учёт с 20.02.2025 в 09:15.");
    expect((html.match(/<tr><td>\d\d\.\d\d<\/td>/g) ?? []).length).toBe(23);
    expect(statisticsHtml(statsFor([]), "")).toContain("Без фильтров");
  });
});
