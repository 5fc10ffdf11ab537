// @vitest-environment happy-dom
import { afterEach, describe, expect, test, vi } from "vitest";
import FocusPage from "./FocusPage.jsx";
import { FocusContext } from "./controller.jsx";
import { byText, cleanup, click, render, settle } from "../../components/testkit.jsx";
import { board, task, workspace } from "../../model/testkit.js";
import { inPage } from "../page.testkit.jsx";

afterEach(cleanup);

const NOW = "2025-03-14T12:00";
const items = [
  task({ id: "none", name: "Без срока" }),
  task({ id: "later", name: "Потом", due: "2025-03-20" }),
  task({ id: "late", name: "Просрочено", due: "2025-03-10" }),
  task({ id: "today", name: "Сегодня", due: "2025-03-14" }),
  task({ id: "done", name: "Готово", col: 2 }),
  task({ id: "chosen", name: "Выбранная" }),
];
const ws = (personal = {}) =>
  workspace([board({ id: "b1", name: "Работа", items })], {
    personal: {
      start: "focus",
      days: {},
      notes: [],
      inbox: [],
      focus: { board: "b1", task: "chosen" },
      sessions: [],
      kest: null,
      ...personal,
    },
  });

async function page(w, query = "") {
  const focus = { act: vi.fn(), start: vi.fn(), mini: vi.fn(), open: vi.fn(), inside: false };
  const commit = vi.fn();
  const go = vi.fn();
  const view = await render(
    <FocusContext.Provider value={focus}>
      {inPage(<FocusPage />, { workspace: w, page: { filter: { query } }, now: NOW, commit, open: vi.fn(), go })}
    </FocusContext.Provider>,
  );
  await settle();
  return { ...view, focus, commit, go };
}

describe("the focus page", () => {
  test("lists unfinished tasks by today, overdue, later and none, without the chosen one", async () => {
    const { container } = await page(ws());
    const names = [...container.querySelectorAll(".focusTasks .taskOpen .clip:first-child")].map((n) => n.textContent);
    expect(names).toEqual(["Сегодня", "Просрочено", "Потом", "Без срока"]);
    expect(container.querySelector(".focusListHead h3").textContent).toBe("Доступные задачи · 4");
    expect(container.querySelector(".focusChosen").textContent).toContain("Выбранная");
  });

  test("without a timer a row starts or chooses; the chosen row offers Убрать", async () => {
    const { container, focus, commit } = await page(ws());
    await click(container.querySelector("button[title='Запустить фокус · Потом']"));
    expect(focus.start).toHaveBeenCalledWith({ board: "b1", task: "later" }, true);
    await click(container.querySelector("button[title='Выбрать без запуска таймера']"));
    expect(commit.mock.calls[0][0].personal.focus).toEqual({ board: "b1", task: "today" });
    await click(byText(container, ".focusChosen button", "Убрать"));
    expect(commit.mock.calls[1][0].personal.focus).toBeNull();
  });

  test("with a running timer the chosen task goes to the timer and nothing can be chosen", async () => {
    const timer = { run: "r", mode: "work", limit: 1500, since: 1, elapsed: 0 };
    const { container, focus } = await page(ws({ timer }));
    await click(byText(container, ".focusChosen button", "К таймеру"));
    expect(focus.open).toHaveBeenCalled();
    expect(container.querySelector("button[title='Выбрать без запуска таймера']")).toBeNull();
  });

  test("a missing chosen task can be cleared; a query with no hits says so", async () => {
    const gone = await page(ws({ focus: { board: "b1", task: "gone" } }));
    expect(gone.container.querySelector(".focusGone").textContent).toContain("Задача скрыта или удалена");
    await cleanup();
    const none = await page(ws(), "нетакой");
    expect(none.container.querySelector(".empty").textContent).toBe("По вашему запросу задач нет.");
    expect(none.container.querySelector(".focusListHead h3").textContent).toBe("Результаты поиска · 0");
  });
});
