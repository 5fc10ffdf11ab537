// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import { act } from "react";
import { ContextMenu } from "./ContextMenu.jsx";
import { board, task, workspace } from "../model/testkit.js";
import { cleanup, click, render } from "../components/testkit.jsx";

afterEach(cleanup);

function sample(fields = {}) {
  return board({
    items: [
      task({ id: "a", name: "Альфа", col: 0, p: 1 }),
      task({ id: "b", name: "Бета", col: 0, p: 3 }),
      task({ id: "c", name: "Вега", col: 1 }),
    ],
    ...fields,
  });
}

describe("context menus", () => {
  async function menuOf(popup, ws) {
    const calls = { open: vi.fn(), commit: vi.fn(), dismiss: vi.fn() };
    const view = await render(<ContextMenu popup={{ x: 10, y: 10, ...popup }} workspace={ws} {...calls} />);
    const items = () => [...view.container.querySelectorAll(".contextMenu button")];
    const item = (label) => items().find((b) => b.textContent === label);
    return { ...calls, view, items, item };
  }

  test("the board menu: its items, and Выше disabled on the first board of its group", async () => {
    const ws = workspace([board({ id: "1", name: "Первая" }), board({ id: "2", name: "Вторая" })]);
    const m = await menuOf({ kind: "board", i: 0 }, ws);
    expect(m.items().map((b) => b.textContent)).toEqual([
      "Настройки доски",
      "В избранное",
      "Добавить колонку",
      "Сохранить как шаблон",
      "Правила автоматизации",
      "Дублировать доску",
      "Свернуть все колонки",
      "Выше",
      "Ниже",
      "В архив",
      "В корзину",
    ]);
    expect(m.view.container.querySelector(".contextMenu").getAttribute("aria-label")).toBe("Действия · Первая");
    expect(m.item("Выше").disabled).toBe(true);
    expect(m.item("Ниже").disabled).toBe(false);
    await click(m.item("В корзину"));
    expect(m.dismiss).toHaveBeenCalled();
    expect(m.open).toHaveBeenCalledWith({ kind: "remove", board: true, index: 0, bin: "trash" });
  });

  test("the lane menu disables Вправо on the last unbinned lane and moves lanes", async () => {
    const b = sample();
    const ws = workspace([{ ...b, cols: b.cols.map((l, i) => (i === 2 ? { ...l, bin: "archive" } : l)) }]);
    const m = await menuOf({ kind: "column", i: 1 }, ws);
    expect(m.item("Вправо").disabled).toBe(true);
    await click(m.item("Влево"));
    expect(m.commit.mock.calls[0][0].boards[0].cols.map((l) => l.name)).toEqual(["В работе", "К выполнению", "Готово"]);
  });

  test("the card menu duplicates the card right after it and bins at once", async () => {
    const ws = workspace([sample()]);
    const m = await menuOf({ kind: "task", item: ws.boards[0].items[0] }, ws);
    await click(m.item("Дублировать задачу"));
    expect(m.commit.mock.calls[0][0].boards[0].items.map((t) => t.name)).toEqual([
      "Альфа",
      "Альфа · Копия",
      "Бета",
      "Вега",
    ]);
    await click(m.item("В архив"));
    expect(m.commit.mock.calls[1][0].boards[0].items[0].bin).toBe("archive");
  });

  test("the view menu lists the sorts with the chosen one pressed; arrows wrap; Escape returns to the trigger", async () => {
    const trigger = document.createElement("button");
    document.body.append(trigger);
    const setSort = vi.fn();
    const m = await menuOf(
      { kind: "view", trigger, sort: "az", setSort, saveLabel: "Сохранить представление", save: vi.fn() },
      workspace([sample()]),
    );
    const labels = m.items().map((b) => b.textContent);
    expect(labels.slice(0, 3)).toEqual(["Оформление карточек", "Сохранить представление", "Вручную"]);
    expect(labels).toHaveLength(10);
    expect(m.item("Название · А–Я").getAttribute("aria-checked")).toBe("true");
    const menu = m.view.container.querySelector(".contextMenu");
    expect(document.activeElement).toBe(m.items()[0]);
    await act(async () => menu.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowUp", bubbles: true })));
    expect(document.activeElement.textContent).toBe("Прогресс · по убыванию");
    await act(async () => menu.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect(m.dismiss).toHaveBeenCalled();
    expect(document.activeElement).toBe(trigger);
  });
});
