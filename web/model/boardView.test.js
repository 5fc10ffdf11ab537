import { describe, expect, test } from "vitest";
import { boardStepTarget, duplicateTask, laneContents, laneStepTarget } from "./board.js";
import { filterChips, rangeProblem, saveView, viewCopyName, viewNameTaken } from "./search.js";
import { at, board, deepFreeze, details, task, workspace } from "./testkit.js";

const names = (lanes) => lanes.map((list) => list.map((t) => t.name));

describe("lane contents", () => {
  const b = deepFreeze(
    board({
      items: [
        task({ name: "В", col: 0, p: 1 }),
        task({ name: "А", col: 0, p: 3 }),
        task({ name: "Б", col: 0, p: 2, bin: "trash" }),
        task({ name: "Д", col: 2, details: details({ percent: 10 }) }),
        task({ name: "Гусь", col: 2 }),
      ],
    }),
  );
  const now = at(2030, 3, 1);

  test.each([
    ["no sort keeps items order", { query: "", tag: "", level: "" }, [["В", "А"], [], ["Д", "Гусь"]]],
    ["a name sort sorts every lane", { query: "", tag: "", level: "", sort: "az" }, [["А", "В"], [], ["Гусь", "Д"]]],
    [
      "the progress sort leaves the done lane alone",
      { query: "", tag: "", level: "", sort: "progress" },
      [["В", "А"], [], ["Д", "Гусь"]],
    ],
    ["a priority filter", { query: "", tag: "", level: "3" }, [["А"], [], []]],
    ["a query", { query: "гусь", tag: "", level: "" }, [[], [], ["Гусь"]]],
  ])("%s", (_, filter, expected) => expect(names(laneContents(b, filter, now))).toEqual(expected));
});

describe("card and step moves", () => {
  test("a duplicated card is a deep copy named with · Копия right after its source", () => {
    const source = task({ id: "s", name: "Отчёт", details: details({ labels: [{ name: "Работа", color: "" }] }) });
    const b = deepFreeze(board({ items: [source, task({ id: "n" })] }));
    const next = duplicateTask(b, "s");
    expect(next.items.map((t) => t.id).filter((id) => id !== "s" && id !== "n")).toHaveLength(1);
    expect(next.items[1]).toMatchObject({ name: "Отчёт · Копия", col: 0 });
    expect(next.items[1].details).toEqual(source.details);
    expect(next.items[1].details).not.toBe(source.details);
    expect(next.items[2].id).toBe("n");
    expect(duplicateTask(b, "missing")).toBe(b);
  });

  test("board steps stay inside the favourites group or the others", () => {
    const ws = workspace([
      board({ id: "1", fav: true }),
      board({ id: "2" }),
      board({ id: "3", bin: "trash" }),
      board({ id: "4" }),
      board({ id: "5", fav: true }),
    ]);
    expect([
      boardStepTarget(ws, 0, -1),
      boardStepTarget(ws, 0, 1),
      boardStepTarget(ws, 1, -1),
      boardStepTarget(ws, 1, 1),
      boardStepTarget(ws, 3, 1),
    ]).toEqual([-1, 4, -1, 3, -1]);
  });

  test("lane steps skip binned lanes and stop at the ends", () => {
    const b = board();
    const binned = { ...b, cols: b.cols.map((l, i) => (i === 1 ? { ...l, bin: "archive" } : l)) };
    expect([
      laneStepTarget(binned, 0, 1),
      laneStepTarget(binned, 2, -1),
      laneStepTarget(binned, 2, 1),
      laneStepTarget(binned, 0, -1),
    ]).toEqual([2, 0, -1, -1]);
  });
});

describe("filter chips and saved view names", () => {
  test.each([
    [{ stage: "active" }, ["Незавершённые"]],
    [{ column: "Идеи", level: "0" }, ["Колонка · Идеи", "Без приоритета"]],
    [{ deadline: "range", to: "2030-03-05" }, ["по 2030-03-05"]],
    [{ deadline: "range", from: "2030-03-01", to: "2030-03-05" }, ["с 2030-03-01 по 2030-03-05"]],
    [{ deadline: "week" }, ["Ближайшие 7 дней"]],
    [{ tag: "Работа", more: ["Дом"], tagMode: "all" }, ["Работа + Дом"]],
    [{ tag: "Работа", more: ["Дом"] }, ["Работа / Дом"]],
    [
      { files: "no", comments: "yes", reminder: "no", checklist: "open" },
      ["Без вложений", "С комментариями", "Без напоминания", "Чек-лист · Есть незавершённые"],
    ],
    [{ query: "x", tag: "", level: "" }, []],
  ])("chips of %j", (filter, chips) => expect(filterChips(filter)).toEqual(chips));

  test.each([
    [{ deadline: "range" }, "Задайте хотя бы одну границу периода."],
    [{ deadline: "range", to: "2030-01-01" }, ""],
    [{ deadline: "range", from: "2030-02-01", to: "2030-01-01" }, "Дата начала позже даты окончания."],
    [{ deadline: "late" }, ""],
  ])("range check of %j", (filter, message) => expect(rangeProblem(filter)).toBe(message));

  test("names are unique ignoring case and ё", () => {
    const views = [{ id: "a", name: "Важные ёлки" }];
    expect(viewNameTaken(views, "  важные елки ")).toBe(true);
    expect(viewNameTaken(views, "важные елки", "a")).toBe(false);
  });

  test("copies are named · Копия, then · Копия 2; long names are cut to 75", () => {
    let views = [{ id: "a", name: "Неделя" }];
    const first = viewCopyName(views, "Неделя");
    views = saveView(views, { id: "b", name: first });
    expect([first, viewCopyName(views, "Неделя")]).toEqual(["Неделя · Копия", "Неделя · Копия 2"]);
    const long = "я".repeat(90);
    expect(viewCopyName([{ id: "l", name: long }], long)).toBe("я".repeat(75) + " · Копия");
    expect(saveView(views, { id: "a", name: "Новое" }).map((v) => v.name)).toEqual(["Новое", "Неделя · Копия"]);
  });
});

describe("the search text cache", () => {
  test("follows the record: a changed task is searched by its new text", async () => {
    const { matchesFilter, taskText } = await import("./search.js");
    const lane = { name: "Идеи", stage: "todo" };
    const first = task({ name: "Ёлка" });
    const filter = { query: "елка идеи", tag: "", level: "" };
    expect(matchesFilter(first, filter, false, 0, lane, "Дом")).toBe(true);
    expect(taskText(first)).toContain("елка");
    const renamed = { ...first, name: "Сосна" };
    expect(matchesFilter(renamed, filter, false, 0, lane, "Дом")).toBe(false);
    expect(matchesFilter(renamed, { ...filter, query: "сосна дом" }, false, 0, lane, "Дом")).toBe(true);
  });
});

describe("hit lines", () => {
  test("a word found only in a comment names the field and shows the text around it", async () => {
    const { highlight, matchingField, queryWords } = await import("./search.js");
    const t = task({
      name: "Отчёт",
      desc: "Квартал",
      details: details({ comments: [{ text: "Позвонить в банк насчёт выписки по счёту", at: "" }] }),
    });
    const words = queryWords("выписки");
    const field = matchingField(t, words);
    expect(field).toEqual({ label: "Комментарий", text: "Позвонить в банк насчёт выписки по счёту" });
    expect(highlight(field.text, words)).toEqual({
      cut: false,
      before: "Позвонить в банк насчёт ",
      match: "выписки",
      after: " по счёту",
    });
    expect(matchingField(t, [])).toEqual({ label: "", text: "Квартал" });
  });

  test("a long text is cut 34 characters before the earliest word", async () => {
    const { highlight } = await import("./search.js");
    const text = "а".repeat(50) + "Ёж и уж";
    const h = highlight(text, ["уж", "еж"]);
    expect(h).toEqual({ cut: true, before: "а".repeat(34), match: "Ёж", after: " и уж" });
  });
});

describe("analytics categories", () => {
  test.each([
    [{ stage: "done", late: false, due: "2030-03-01" }, "done"],
    [{ stage: "doing", late: true, due: "2030-02-01" }, "late"],
    [{ stage: "todo", late: false, due: "2030-03-01 18:00" }, "today"],
    [{ stage: "todo", late: false, due: "2030-03-07" }, "week"],
    [{ stage: "todo", late: false, due: "2030-03-08" }, "later"],
    [{ stage: "todo", late: false, due: "" }, "empty"],
  ])("%j is in %s", async (row, category) => {
    const { dueCategory, inCategory } = await import("./stats.js");
    expect(dueCategory(row, "2030-03-01")).toBe(category);
    expect(inCategory(row, category, "2030-03-01")).toBe(true);
    expect(inCategory(row, "all", "2030-03-01")).toBe(true);
  });

  test("download names", async () => {
    const { reportFileName } = await import("./stats.js");
    expect(reportFileName("2030-03-01", true, "csv")).toBe("Sorvik-2030-03-01-all.csv");
    expect(reportFileName("2030-03-01", false, "html")).toBe("Sorvik-2030-03-01-board.html");
  });
});

describe("rule texts and saving", () => {
  test.each([
    [
      { event: "checked", condition: "", action: "move", value: "done" },
      "Завершены все чек-листы → Переместить по статусу · Готово",
    ],
    [
      { event: "created", condition: "Ошибка", action: "priority", value: "3" },
      "Создана задача · Ошибка → Изменить приоритет · Высокий",
    ],
    [{ event: "done", condition: "", action: "deadline", value: "0" }, "Переход в «Готово» → Назначить срок · сегодня"],
    [
      { event: "todo", condition: "", action: "deadline", value: "7" },
      "Переход в «К выполнению» → Назначить срок · через 7 дн.",
    ],
    [
      { event: "doing", condition: "", action: "label", value: "Срочно" },
      "Переход в «В работе» → Добавить метку · Срочно",
    ],
    [{ event: "doing", condition: "", action: "mute", value: "" }, "Переход в «В работе» → Снять напоминание"],
  ])("%j reads %s", async (rule, text) => {
    const { ruleText } = await import("./rules.js");
    expect(ruleText(rule)).toBe(text);
  });

  test("a deadline of 007 is stored as 7; a blank name or a label action without a value saves nothing", async () => {
    const { cleanRule } = await import("./rules.js");
    expect(cleanRule({ name: " Срок ", condition: " x ", action: "deadline", value: "007" })).toMatchObject({
      name: "Срок",
      condition: "x",
      value: "7",
    });
    expect(cleanRule({ name: "  ", action: "move", value: "done" })).toBeNull();
    expect(cleanRule({ name: "Метка", action: "label", value: "  " })).toBeNull();
    expect(cleanRule({ name: "Срок", action: "deadline", value: "3651" })).toBeNull();
  });

  test("template names clash within a kind, ignoring case, but not with themselves", async () => {
    const { templateClash } = await import("./rules.js");
    const list = [
      { id: "1", kind: "card", name: "Отчёт" },
      { id: "2", kind: "board", name: "Спринт" },
    ];
    expect(templateClash(list, "card", " отчёт ")?.id).toBe("1");
    expect(templateClash(list, "card", "Отчёт", "1")).toBeNull();
    expect(templateClash(list, "board", "отчёт")).toBeNull();
  });
});
