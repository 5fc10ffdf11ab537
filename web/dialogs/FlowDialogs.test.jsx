// @vitest-environment happy-dom
import { afterEach, describe, expect, test } from "vitest";
import { act, useLayoutEffect, useState } from "react";
import Dialogs from "./Dialogs.jsx";
import { board, task, workspace } from "../model/testkit.js";
import { byText, cleanup, click, render, settle } from "../components/testkit.jsx";

afterEach(cleanup);

function Host({ start, panel: first, report }) {
  const [ws, setWs] = useState(start);
  const [panel, setPanel] = useState(first);
  useLayoutEffect(() => {
    report({ ws, panel });
  });
  if (!panel) return null;
  return (
    <Dialogs
      panel={panel}
      close={() => setPanel(null)}
      open={setPanel}
      workspace={ws}
      commit={setWs}
      now={new Date(2030, 2, 1, 12).getTime()}
    />
  );
}

async function route(start, panel) {
  const spy = {};
  const view = await render(<Host start={start} panel={panel} report={(state) => Object.assign(spy, state)} />);
  await settle();
  return { spy, c: view.container };
}

const input = (el, value) =>
  act(async () => {
    const setter = Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), "value").set;
    setter.call(el, value);
    el.dispatchEvent(new Event(el.tagName === "SELECT" ? "change" : "input", { bubbles: true }));
  });
const field = (c, label) =>
  [...c.querySelectorAll("label.field")]
    .find((l) => l.querySelector("span")?.textContent === label)
    ?.querySelector("input, select");
const submit = (c) =>
  act(async () =>
    c.querySelector("dialog form").dispatchEvent(new Event("submit", { bubbles: true, cancelable: true })),
  );
const design = (fields) => ({ ...workspace([]).design, ...fields });

describe("templates", () => {
  test("a card template named like another (other case) needs the replace box and keeps the old id and place", async () => {
    const card = task({ id: "c", name: "Отчёт" });
    const old = { id: "old", name: "ОТЧЁТ", kind: "card", board: board({ items: [task()] }) };
    const other = { id: "x", name: "Другой", kind: "card", board: board({ items: [task()] }) };
    const ws = workspace([board({ items: [card] })], { design: design({ templates: [old, other] }) });
    const { spy, c } = await route(ws, { kind: "makeTemplate", index: 0, card });
    expect(c.querySelector("dialog h2").textContent).toBe("Шаблон карточки");
    expect(field(c, "Название").value).toBe("Отчёт");
    const save = byText(c, "dialog button", "Заменить шаблон");
    expect(save.disabled).toBe(true);
    await act(async () =>
      byText(c, "label.check", "Заменить существующий шаблон с этим названием").querySelector("input").click(),
    );
    expect(save.disabled).toBe(false);
    await submit(c);
    const list = spy.ws.design.templates;
    expect(list.map((t) => t.id)).toEqual(["old", "x"]);
    expect(list[0].name).toBe("Отчёт");
    expect(list[0].board.items[0].name).toBe("Отчёт");
    expect(spy.panel).toEqual({ kind: "templates", type: "card" });
  });

  test("the list shows its tabs with counts and the empty text", async () => {
    const ws = workspace([board({ items: [] })], {
      design: design({ templates: [{ id: "b", name: "Спринт", kind: "board", board: board({ items: [task()] }) }] }),
    });
    const { c } = await route(ws, { kind: "templates" });
    expect([...c.querySelectorAll("[role=tab]")].map((t) => t.textContent)).toEqual(["Карточки · 0", "Доски · 1"]);
    expect(c.textContent).toContain(
      "Пока нет шаблонов. Выберите источник ниже или нажмите «Сохранить как шаблон» в меню карточки.",
    );
    expect(c.textContent).toContain("На доске нет открытых задач.");
    expect(byText(c, "dialog button", "Сохранить как шаблон").disabled).toBe(true);
    await click(byText(c, "[role=tab]", "Доски · 1"));
    expect(c.querySelector(".templateRow small").textContent).toBe("Колонок · 3   /   Задач · 1");
  });

  test("a board from a template is appended and made current", async () => {
    const template = {
      id: "b",
      name: "Спринт",
      kind: "board",
      board: board({ items: [task({ name: "Планирование" })] }),
    };
    const ws = workspace([board()], { design: design({ templates: [template] }) });
    const { spy, c } = await route(ws, { kind: "useTemplate", template });
    expect(c.querySelector("dialog h2").textContent).toBe("Доска из шаблона");
    await input(field(c, "Название"), "Спринт 12");
    await submit(c);
    expect(spy.ws.boards.map((b) => b.name)).toEqual(["Доска", "Спринт 12"]);
    expect(spy.ws.current).toBe(1);
  });
});

describe("automation", () => {
  test("a rule on a binned board still shows it, marked · скрыта; a deadline of 007 is stored as 7", async () => {
    const rule = {
      id: "r",
      name: "Срок",
      enabled: true,
      board: 1,
      event: "created",
      condition: "",
      action: "deadline",
      value: "007",
    };
    const ws = workspace([board({ id: "a", name: "Открытая" }), board({ id: "b", name: "Старая", bin: "archive" })], {
      design: design({ rules: [rule] }),
    });
    const { spy, c } = await route(ws, { kind: "editRule", rule });
    expect([...field(c, "Доска").options].map((o) => o.textContent)).toEqual([
      "Все доски",
      "Открытая",
      "Старая · скрыта",
    ]);
    await submit(c);
    expect(spy.ws.design.rules[0].value).toBe("7");
    expect(spy.panel).toEqual({ kind: "rules" });
    expect(c.querySelector(".ruleRow").textContent).toContain("Старая · доска скрыта");
    await act(async () => c.querySelector('[aria-label="Включить · Срок"]').click());
    expect(spy.ws.design.rules[0].enabled).toBe(false);
    expect(c.querySelector(".ruleRow").textContent).toContain("Старая · выключено");
  });

  test("changing the action resets its value and a move without an open lane warns", async () => {
    const b = board();
    const ws = workspace([{ ...b, cols: b.cols.map((l) => (l.stage === "done" ? { ...l, bin: "trash" } : l)) }]);
    const { c } = await route(ws, { kind: "editRule" });
    expect(c.querySelector("dialog h2").textContent).toBe("Новое правило");
    expect(c.textContent).toContain(
      "На этой доске нет открытой колонки с выбранным статусом. Перемещение будет пропущено.",
    );
    await input(field(c, "Действие"), "priority");
    expect(field(c, "Приоритет").value).toBe("3");
    await input(field(c, "Действие"), "deadline");
    expect(field(c, "Дней от события · 0 означает сегодня").value).toBe("1");
  });

  test.each([
    ["a name of blanks", { name: "   " }, "Название"],
    ["a label action without the label's name", { name: "Метить", action: "label" }, "Название метки"],
  ])("saving with %s says so at the field and saves nothing", async (_case, fields, label) => {
    const { spy, c } = await route(workspace([board()]), { kind: "editRule" });
    if (fields.action) await input(field(c, "Действие"), fields.action);
    await input(field(c, "Название"), fields.name);
    await submit(c);
    const said = document.querySelector(".sorvikProblem");
    expect(said?.textContent).toBe("Заполните это поле.");
    expect(document.activeElement).toBe(field(c, label));
    expect(spy.ws.design.rules ?? []).toEqual([]);
    expect(c.querySelector("dialog h2").textContent).toBe("Новое правило");
    await input(field(c, label), "Готово");
    expect(document.querySelector(".sorvikProblem")).toBeNull();
  });

  test("deleting a rule asks and returns to the list", async () => {
    const rule = {
      id: "r",
      name: "Готово",
      enabled: true,
      board: -1,
      event: "checked",
      condition: "",
      action: "move",
      value: "done",
    };
    const { spy, c } = await route(workspace([board()], { design: design({ rules: [rule] }) }), {
      kind: "removeFlow",
      entry: rule,
    });
    expect(c.querySelector("dialog h2").textContent).toBe("Удалить правило?");
    expect(c.textContent).toContain("«Готово» будет удалено. Созданные доски и карточки сохранятся.");
    await submit(c);
    expect(spy.ws.design.rules).toEqual([]);
    expect(spy.panel).toEqual({ kind: "rules" });
    expect(c.textContent).toContain("Когда все пункты отмечены");
  });
});

describe("the theme gallery", () => {
  test("choices preview at once; applying writes theme, accent and the light flag", async () => {
    const previews = [];
    function Gallery({ report }) {
      const [ws, setWs] = useState(workspace([board()]));
      const [panel, setPanel] = useState({ kind: "themes" });
      useLayoutEffect(() => {
        report({ ws, panel });
      });
      return panel ? (
        <Dialogs
          panel={panel}
          close={() => setPanel(null)}
          open={setPanel}
          workspace={ws}
          commit={setWs}
          previewLook={(l) => previews.push(l)}
        />
      ) : null;
    }
    const spy = {};
    const { container: c } = await render(<Gallery report={(state) => Object.assign(spy, state)} />);
    expect(c.querySelectorAll(".themeChoice")).toHaveLength(7);
    await act(async () => c.querySelector('input[value="linen"]').click());
    await act(async () => c.querySelector('input[aria-label="Изумрудный"]').click());
    expect(previews).toEqual([
      { theme: "linen", key: "#8062ee" },
      { theme: "linen", key: "#09876e" },
    ]);
    await submit(c);
    expect(spy.ws.design).toMatchObject({ theme: "linen", key: "#09876e", light: true });
    expect(spy.panel).toBeNull();
    expect(previews.at(-1)).toBeNull();
  });
});
