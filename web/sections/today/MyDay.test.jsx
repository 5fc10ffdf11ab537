// @vitest-environment happy-dom
// My day: planning from the suggestions, finishing into the done lane, the main tasks' star,
// the layout editor hiding and moving blocks, the search replacing the blocks, and a deleted task.
import { afterEach, expect, test, vi } from "vitest";
import { act } from "react";
import MyDay from "./MyDay.jsx";
import { byText, cleanup, click, settle } from "../../components/testkit.jsx";
import { mountPage } from "../daily.testkit.jsx";
import { board, task, workspace } from "../../model/testkit.js";

afterEach(cleanup);
const TODAY = "2025-03-14";
const sample = (personal = {}) =>
  workspace(
    [
      board({
        id: "b1",
        name: "Дом",
        items: [
          task({ id: "a", name: "Полить цветы", due: TODAY }),
          task({ id: "b", name: "Купить хлеб", due: "2025-03-10" }),
          task({ id: "c", name: "Позвонить маме" }),
        ],
      }),
    ],
    { personal: { ...workspace([]).personal, ...personal } },
  );
const blockIds = (side) =>
  [...document.querySelectorAll(`.dayColumn.${side} .dayBlock`)].map((b) => b.className.match(/day-(\w+)/)[1]);

test("a suggestion goes into the plan, is finished into the done lane, and the heading counts it", async () => {
  const { state } = await mountPage(MyDay, sample());
  await settle();
  expect(document.querySelector(".dayWelcome h2").textContent).toBe("Что сделаем сегодня?");
  expect([...document.querySelectorAll(".day-ideas h4")].map((h) => h.textContent)).toEqual([
    "Просрочено · 1",
    "Срок сегодня · 1",
    "Другие задачи · 1",
  ]);
  await click(document.querySelector('.daySuggestion button[title="В мой день · Полить цветы"]'));
  expect(state.workspace.personal.days[TODAY]).toEqual([{ board: "b1", task: "a" }]);
  expect(document.querySelector(".dayWelcome h2").textContent).toBe("Выполнено 0 из 1");
  await click(document.querySelector('[aria-label="Завершить · Полить цветы"]'));
  expect(state.workspace.boards[0].items.find((t) => t.id === "a").col).toBe(2);
  expect(document.querySelector(".dayWelcome h2").textContent).toBe("План выполнен 1 из 1");
  expect(document.querySelector(".dayTask.finished [title=Выполнено]")).not.toBeNull();
});

test("the star marks up to three main tasks; a deleted task shows its removal row", async () => {
  const refs = ["a", "b", "c", "gone"].map((t) => ({ board: "b1", task: t }));
  const { state } = await mountPage(
    MyDay,
    sample({ days: { [TODAY]: refs }, important: { [TODAY]: refs.slice(0, 2) } }),
  );
  await settle();
  expect(document.querySelector(".day-important .count").textContent).toBe("2 / 3");
  expect(byText(document, ".dayTask.gone span", "Задача скрыта или удалена")).not.toBeNull();
  await click(document.querySelector('[aria-label="В главное · Позвонить маме"]'));
  expect(state.workspace.personal.important[TODAY].map((r) => r.task)).toEqual(["a", "b", "c"]);
  expect(document.querySelector('.day-plan [aria-label^="В главное"]')).toBeNull();
  await click(byText(document, ".dayTask.gone button", "Убрать из плана"));
  expect(state.workspace.personal.days[TODAY].map((r) => r.task)).toEqual(["a", "b", "c"]);
});

test("the layout editor hides a block and moves another with the arrow keys; applying stores the layout", async () => {
  const { state } = await mountPage(MyDay, sample());
  await settle();
  expect(blockIds("main")).toEqual(["plan", "important", "ideas"]);
  await click(document.querySelector('[aria-label="Настроить блоки"]'));
  const editor = document.querySelector("dialog.layoutEditor");
  await click(editor.querySelector('[aria-label="Скрыть · Предложения"]'));
  const handle = editor.querySelector('[data-move-block="schedule"]');
  await act(async () => handle.dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowLeft", bubbles: true })));
  await act(async () =>
    editor
      .querySelector('[data-move-block="schedule"]')
      .dispatchEvent(new KeyboardEvent("keydown", { key: "ArrowUp", bubbles: true })),
  );
  expect(byText(editor, ".hiddenBlocks button", "Предложения")).not.toBeNull();
  await click(byText(editor, "button", "Применить"));
  expect(state.workspace.personal.layout.left).toEqual(["schedule", "plan", "important"]);
  expect(blockIds("main")).toEqual(["schedule", "plan", "important"]);
  expect(document.querySelector(".day-ideas")).toBeNull();
});

test("with a query the blocks give way to the search results and the layout is untouched", async () => {
  const { state } = await mountPage(MyDay, sample(), { page: { filter: { query: "хлеб", tag: "", level: "" } } });
  await settle();
  expect(document.querySelector(".daySearch h3").textContent).toBe("Результаты поиска · 1");
  expect(document.querySelector(".dayGrid")).toBeNull();
  expect(state.workspace.personal.layout).toBeUndefined();
});

test("another day: the title has its weekday, Сегодня returns, the picker adds to the plan and stays open", async () => {
  const open = vi.fn();
  const { state } = await mountPage(MyDay, sample(), { page: { chosenDay: "2026-01-02" }, open });
  await settle();
  expect(document.querySelector(".dayName").textContent).toBe("Пятница, 2 января 2026");
  expect(document.querySelector(".dayWelcome h2").textContent).toBe("Что запланируем?");
  await click(byText(document, ".day-plan button", "Выбрать первую задачу"));
  await click(byText(document, ".pickerRow strong", "Купить хлеб").closest("button"));
  expect(state.workspace.personal.days["2026-01-02"]).toEqual([{ board: "b1", task: "b" }]);
  expect(document.querySelector("dialog.taskPicker")).not.toBeNull();
  await click(byText(document, ".dayNav button", "Сегодня"));
  expect(state.page.chosenDay).toBe("");
});
