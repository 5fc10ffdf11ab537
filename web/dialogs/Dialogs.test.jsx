// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from "vitest";
import { act, useLayoutEffect, useState } from "react";
import Dialogs from "./Dialogs.jsx";
import { board, details, task, workspace } from "../model/testkit.js";
import { byText, cleanup, click, render, settle } from "../components/testkit.jsx";

afterEach(cleanup);

const FILTER = { query: "", tag: "", level: "" };

// The router as the main window holds it: the workspace, the panel and the filter in state.
function Host({ start, panel: first, filter: initialFilter = FILTER, report }) {
  const [ws, setWs] = useState(start);
  const [panel, setPanel] = useState(first);
  const [filter, setFilter] = useState(initialFilter);
  useLayoutEffect(() => {
    report({ ws, filter, panel });
  });
  if (!panel) return null;
  return (
    <Dialogs
      panel={panel}
      close={() => setPanel(null)}
      open={setPanel}
      workspace={ws}
      commit={(next) => setWs(next)}
      filter={filter}
      setFilter={(f) => setFilter(f ?? FILTER)}
      now={new Date(2030, 2, 1, 12).getTime()}
    />
  );
}

async function route(start, panel, filter) {
  const spy = {};
  const view = await render(
    <Host start={start} panel={panel} filter={filter} report={(state) => Object.assign(spy, state)} />,
  );
  await settle();
  return { spy, c: view.container };
}

const input = async (el, value) =>
  act(async () => {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set;
    setter.call(el, value);
    el.dispatchEvent(new Event(el.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
  });
const fieldOf = (c, label) =>
  [...c.querySelectorAll("label.field")]
    .find((l) => l.querySelector("span")?.textContent === label)
    ?.querySelector("input, select");
const submitOf = (c) =>
  act(async () =>
    c.querySelector("dialog form").dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })),
  );

describe("removal and bins", () => {
  const three = () =>
    workspace(
      [
        board({ id: "1", name: "Первая", items: [task(), task({ bin: "trash" })] }),
        board({ id: "2", name: "Вторая" }),
        board({ id: "3", name: "Третья" }),
      ],
      { current: 1 },
    );

  test("moving the current board to the trash makes the first unbinned board current; Вернуть makes it current again", async () => {
    const ws = { ...three(), current: 0 };
    const { spy, c } = await route(ws, { kind: "remove", board: true, index: 0, bin: "trash" });
    const dialog = c.querySelector("dialog.popup.panel-remove");
    expect(dialog.querySelector("h2").textContent).toBe("Переместить доску?");
    expect(dialog.textContent).toContain("«Первая» · задач внутри 1");
    expect(dialog.textContent).toContain("Все задачи сохранятся. Вернуть доску можно через раздел «Корзина».");
    await submitOf(c);
    expect(spy.ws.boards[0].bin).toBe("trash");
    expect(spy.ws.current).toBe(1);
    expect(spy.panel).toBeNull();
    await cleanup();
    const again = await route(spy.ws, { kind: "trash" }, { ...FILTER, query: "x" });
    const row = [...again.c.querySelectorAll(".binList li")].find((li) => li.textContent.includes("Первая"));
    expect(row.textContent).toContain("Доска · задач 1");
    await click(byText(row, "button", "Вернуть"));
    expect(again.spy.ws.boards[0].bin).toBeUndefined();
    expect(again.spy.ws.current).toBe(0);
    expect(again.spy.filter).toEqual(FILTER);
  });

  test("a lane comes back expanded; a task restored into a collapsed lane expands it", async () => {
    const b = board({ items: [task({ id: "t", name: "Скрытая", col: 1, bin: "archive" })] });
    const ws = workspace([
      {
        ...b,
        cols: b.cols.map((l, i) =>
          i === 0 ? { ...l, bin: "archive", collapsed: true } : i === 1 ? { ...l, collapsed: true } : l,
        ),
      },
    ]);
    const { spy, c } = await route(ws, { kind: "archive" });
    expect(c.querySelector("h3").textContent).toBe("Колонки и задачи доски «Доска»");
    const rows = [...c.querySelectorAll(".binList li")];
    expect(rows.map((r) => r.querySelector("small").textContent)).toEqual(["Колонка · Доска", "Задача · В работе"]);
    await click(byText(rows[1], "button", "Вернуть"));
    expect(spy.ws.boards[0].items[0].bin).toBeUndefined();
    expect(spy.ws.boards[0].cols[1].collapsed).toBe(false);
    await cleanup();
    const lane = await route(ws, { kind: "archive" });
    await click(byText(lane.c.querySelectorAll(".binList li")[0], "button", "Вернуть"));
    expect(lane.spy.ws.boards[0].cols[0]).toMatchObject({ collapsed: false });
    expect(lane.spy.ws.boards[0].cols[0].bin).toBeUndefined();
  });

  test("an empty bin says so", async () => {
    const { c } = await route(workspace([board()]), { kind: "trash" });
    expect(c.querySelector("dialog h2").textContent).toBe("Корзина");
    expect(c.textContent).toContain("Здесь пока пусто");
  });
});

describe("board and lane settings", () => {
  test("a new board is appended, made current, with the trimmed name and the chosen symbol", async () => {
    const { spy, c } = await route(
      workspace([board()], { current: 0 }),
      { kind: "newBoard" },
      { ...FILTER, query: "q" },
    );
    expect(c.querySelector("dialog h2").textContent).toBe("Новая доска");
    expect(c.querySelectorAll(".symbolGrid input[type=radio]")).toHaveLength(36);
    await input(fieldOf(c, "Название"), "  Ремонт ");
    await act(async () => c.querySelector('.symbolGrid input[value="home"]').click());
    expect(c.querySelector(".chosenSymbol").textContent).toBe("Дом");
    await act(async () => byText(c, "label.check", "В избранном").querySelector("input").click());
    expect(byText(c, "dialog button", "Создать")).not.toBeNull();
    await submitOf(c);
    expect(spy.ws.boards).toHaveLength(2);
    expect(spy.ws.boards[1]).toMatchObject({ name: "Ремонт", symbol: "home", fav: true });
    expect(spy.ws.current).toBe(1);
    expect(spy.filter).toEqual(FILTER);
  });

  test("a blank name saves nothing and keeps the dialog", async () => {
    const { spy, c } = await route(workspace([board()]), { kind: "board", index: 0 });
    await input(fieldOf(c, "Название"), "   ");
    await submitOf(c);
    expect(spy.panel).not.toBeNull();
    expect(spy.ws.boards[0].name).toBe("Доска");
  });

  test("a new lane goes before the done lane by default, at `at` when given", async () => {
    for (const [panel, names] of [
      [{ kind: "column" }, ["К выполнению", "В работе", "Проверка", "Готово"]],
      [{ kind: "column", at: 1 }, ["К выполнению", "Проверка", "В работе", "Готово"]],
    ]) {
      const { spy, c } = await route(workspace([board()]), panel);
      expect(c.querySelector("dialog h2").textContent).toBe("Новая колонка");
      expect(fieldOf(c, "Статус задач").value).toBe("doing");
      await input(fieldOf(c, "Название"), "Проверка");
      await submitOf(c);
      expect(spy.ws.boards[0].cols.map((l) => l.name)).toEqual(names);
      await cleanup();
    }
  });
});

describe("filter dialog", () => {
  const labelled = () =>
    workspace([
      board({
        items: [
          task({ details: details({ labels: [{ name: "Работа", color: "" }] }) }),
          task({ details: details({ labels: [{ name: "Дом", color: "" }] }) }),
        ],
      }),
    ]);

  test("a range with only the end is valid; a start after the end is refused", async () => {
    const { spy, c } = await route(labelled(), { kind: "filter" });
    expect(c.querySelector("dialog h2").textContent).toBe("Фильтр задач");
    await input(fieldOf(c, "Срок"), "range");
    const apply = byText(c, "dialog button", "Применить");
    expect(c.querySelector("[role=alert]").textContent).toBe("Задайте хотя бы одну границу периода.");
    expect(apply.disabled).toBe(true);
    await input(fieldOf(c, "По дату включительно"), "2030-03-05");
    expect(c.querySelector("[role=alert]")).toBeNull();
    await input(fieldOf(c, "С даты"), "2030-03-09");
    expect(c.querySelector("[role=alert]").textContent).toBe("Дата начала позже даты окончания.");
    await input(fieldOf(c, "С даты"), "");
    await submitOf(c);
    expect(spy.filter).toMatchObject({ deadline: "range", to: "2030-03-05" });
  });

  test("two chosen labels show the match select; unchoosing one keeps the other as tag", async () => {
    const { spy, c } = await route(labelled(), { kind: "filter" });
    expect(c.querySelector(".labelChoice h3").textContent).toBe("Метки");
    await click(byText(c, ".labelChoice button", "Работа"));
    expect(fieldOf(c, "Совпадение меток")).toBeUndefined();
    await click(byText(c, ".labelChoice button", "Дом"));
    expect([...fieldOf(c, "Совпадение меток").options].map((o) => o.textContent)).toEqual([
      "Любая из выбранных",
      "Все выбранные",
    ]);
    await click(byText(c, ".labelChoice button", "Работа"));
    expect(fieldOf(c, "Совпадение меток")).toBeUndefined();
    await submitOf(c);
    expect(spy.filter.tag).toBe("Дом");
    expect(spy.filter.more).toBeUndefined();
  });

  test("the selects offer their names with the empty value first", async () => {
    const { c } = await route(labelled(), { kind: "filter" });
    const first = (label) => fieldOf(c, label).options[0].textContent;
    expect(["Статус", "Колонка", "Приоритет", "Срок", "Чек-лист", "Вложения", "Сортировка задач"].map(first)).toEqual([
      "Все статусы",
      "Все колонки",
      "Любой",
      "Любой срок",
      "Неважно",
      "Неважно",
      "Вручную",
    ]);
    expect(fieldOf(c, "Поиск").placeholder).toBe("Слова из карточки, доски или колонки");
  });
});

describe("saved views", () => {
  const withView = (views) => workspace([board()], { design: { ...workspace([]).design, views } });

  test("a taken name blocks saving; a new view is saved with the page's filter", async () => {
    const fresh = await route(
      withView([{ id: "v", name: "Важное", mode: "board", board: 0, filter: FILTER }]),
      { kind: "view", save: true },
      { ...FILTER, level: "3", query: "отчёт" },
    );
    const cc = fresh.c;
    expect(cc.querySelector("dialog h2").textContent).toBe("Сохранить представление");
    expect(cc.querySelector(".viewSummary").textContent).toBe("Доска · Доска«отчёт»  ·  Высокий");
    await input(fieldOf(cc, "Название"), " важное ");
    expect(cc.querySelector("[role=alert]").textContent).toBe("Это название уже занято.");
    expect(byText(cc, "dialog button", "Сохранить").disabled).toBe(true);
    await input(fieldOf(cc, "Название"), "Срочное ");
    await submitOf(cc);
    expect(fresh.spy.ws.design.views[1]).toMatchObject({
      name: "Срочное",
      mode: "board",
      board: 0,
      filter: { level: "3", query: "отчёт" },
    });
  });

  test("copying twice without renaming gives · Копия, then · Копия 2; deleting asks first", async () => {
    const view = { id: "v", name: "Неделя", mode: "search", board: -1, filter: FILTER };
    let r = await route(withView([view]), { kind: "view", view });
    expect(r.c.querySelector("dialog h2").textContent).toBe("Изменить представление");
    await click(byText(r.c, "dialog button", "Создать копию"));
    const once = r.spy.ws;
    await cleanup();
    r = await route(once, { kind: "view", view });
    await click(byText(r.c, "dialog button", "Создать копию"));
    expect(r.spy.ws.design.views.map((v) => v.name)).toEqual(["Неделя", "Неделя · Копия", "Неделя · Копия 2"]);
    await cleanup();
    r = await route(withView([view]), { kind: "view", view });
    await click(r.c.querySelector('[aria-label="Удалить представление"]'));
    expect(r.c.querySelector("dialog h2").textContent).toBe("Удалить представление?");
    expect(r.c.textContent).toContain("«Неделя» исчезнет из меню. Все задачи сохранятся.");
    await submitOf(r.c);
    expect(r.spy.ws.design.views).toEqual([]);
  });
});

describe("the router", () => {
  test("a kind without its own dialog still opens a frame that closes", async () => {
    const { spy, c } = await route(workspace([board()]), { kind: "rules" });
    await click(c.querySelector("dialog button[aria-label=Закрыть]"));
    expect(spy.panel).toBeNull();
  });

  test("Escape closes a form dialog", async () => {
    const { spy, c } = await route(workspace([board()]), { kind: "column", index: 0 });
    await act(async () =>
      c.querySelector("dialog input").dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })),
    );
    expect(spy.panel).toBeNull();
  });
});
